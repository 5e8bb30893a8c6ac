// The entry that never throws, from C++: the same log and documents as the throwing entry, and
// an error text cut to the caller's buffer without splitting a character.
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "paramtrans/paramtrans.h"
#include "testSupport.h"

namespace fs = std::filesystem;
using testing_support::TempDirTest;
using testing_support::writeFile;

namespace {

class StatusEntryTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    fs::create_directory(dir() / "out");
  }

  // What the throwing entry raises for the user config at name.
  static std::string raisedText(const char* name) {
    try {
      transParamsToSettings(name, "in", "out");
    } catch (const std::exception& error) {
      return error.what();
    }
    ADD_FAILURE() << name << " raised nothing";
    return {};
  }
};

// The parse error's text names the last token read: here it holds a three-byte character,
// and a buffer that ends inside that character ends before it.
TEST_F(StatusEntryTest, TextIsCutBeforeACharacterThatDoesNotFitWhole) {
  const std::string character = "\xE4\xB8\xAD";
  writeFile(path("broken.json"), "{\"Version\": \"Paper\", \"" + character);
  const std::string full = raisedText("broken.json");
  const size_t at = full.find(character);
  ASSERT_NE(at, std::string::npos) << full;

  struct Case {
    size_t bufferSize;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {1, ""},
      {at + 1, full.substr(0, at)},
      {at + 2, full.substr(0, at)},
      {at + 3, full.substr(0, at)},
      {at + 4, full.substr(0, at + 3)},
      {full.size(), full.substr(0, full.size() - 1)},
      {full.size() + 1, full},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bufferSize);
    std::vector<char> buffer(c.bufferSize + 1, '#');
    EXPECT_EQ(
        transParamsToSettingsWithStatus("broken.json", "in", "out", buffer.data(), c.bufferSize),
        PARAMTRANS_STOPPED);
    EXPECT_EQ(std::string(buffer.data()), c.expected);
    EXPECT_EQ(buffer[c.bufferSize], '#') << "written past the buffer";
  }
}

// The parse error quotes the bytes it read, which here end inside a character (the lone lead
// byte 0xC3 of "\xC3\xA4"): the status text is valid UTF-8, that byte written as "\xC3", and a
// buffer too short for the four characters of it ends before them. Valid characters are
// copied as they are.
TEST_F(StatusEntryTest, TextIsValidUtf8WhereTheParseErrorCutsACharacter) {
  const struct {
    const char* name;
    std::string text;     // of the user config
    std::string lone;     // the bytes of the raised text that are not UTF-8
    std::string escaped;  // what the status text holds for them
  } cases[] = {
      {"a cut two-byte character", "{\"Version\": \xC3\xA4", "\xC3", "\\xC3"},
      {"a stray continuation byte", "{\"Version\": \xA4", "\xA4", "\\xA4"},
      {"an overlong form", "{\"Version\": \xC0\xAF", "\xC0", "\\xC0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(path("cut.json"), c.text);
    const std::string raised = raisedText("cut.json");
    const size_t at = raised.find(c.lone);
    ASSERT_NE(at, std::string::npos) << raised;
    const std::string expected = raised.substr(0, at) + c.escaped + raised.substr(at + 1);
    for (const size_t size : {expected.size() + 1, at + 4, at + 5}) {
      SCOPED_TRACE(size);
      std::vector<char> buffer(size, '#');
      EXPECT_EQ(transParamsToSettingsWithStatus("cut.json", "in", "out", buffer.data(), size),
                PARAMTRANS_STOPPED);
      EXPECT_EQ(std::string(buffer.data()),
                size < at + 5 ? raised.substr(0, at) : expected.substr(0, size - 1));
    }
  }
}

// Both entries log the same lines and write the same documents: a clean run and a stop.
TEST_F(StatusEntryTest, LogsAndWritesWhatTheThrowingEntryDoes) {
  writeFile(path("user.json"), R"({"Version": "Paper"})");
  writeFile(path("broken.json"), "{");
  for (const char* config : {"user.json", "broken.json", "missing.json"}) {
    SCOPED_TRACE(config);
    bool written = false;
    try {
      written = transParamsToSettings(config, "in", "out");
    } catch (const std::exception&) {
    }
    const std::vector<std::string> thrown = logEntries();
    const bool documents = fs::exists(dir() / "out" / "PCBOnlineSettings.json");
    clearLog();
    fs::remove_all(dir() / "out");
    fs::create_directory(dir() / "out");

    char text[256];
    const int status = transParamsToSettingsWithStatus(config, "in", "out", text, sizeof text);
    EXPECT_EQ(logEntries(), thrown);
    EXPECT_EQ(fs::exists(dir() / "out" / "PCBOnlineSettings.json"), documents);
    EXPECT_EQ(status, written                                ? PARAMTRANS_WRITTEN
                      : std::string(config) == "broken.json" ? PARAMTRANS_STOPPED
                                                             : PARAMTRANS_NOT_WRITTEN);
    clearLog();
    fs::remove_all(dir() / "out");
    fs::create_directory(dir() / "out");
  }
}

}  // namespace
