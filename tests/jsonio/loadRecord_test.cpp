// The reload guard: an unchanged file that was loaded through the same record is not read
// again; a different path text, a different time to the second or a failed last load read it.
#include "jsonio/reloadGuard.h"

#include <ctime>
#include <functional>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "files/nativePath.h"
#include "jsonio/jsonFile.h"
#include "testSupport.h"

using paramtrans::Json;
using paramtrans::jsonio::loadJsonFile;
using paramtrans::jsonio::LoadRecord;
using paramtrans::jsonio::loadWithLastWriteTimeChecking;

namespace fs = std::filesystem;
using testing_support::TempDirTest;
using testing_support::writeFile;

namespace {

// A target that counts how often the load operation reached it.
struct Document {
  Json value;
  int reads = 0;
};

bool readDocument(const std::string& path, Document& document) {
  ++document.reads;
  return loadJsonFile(path.c_str(), document.value);
}

const std::time_t kTime = 1700000000;  // a whole second

class LoadRecordTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    fs::create_directories("sub");
    write("sub/doc.json", "{\"v\": 1}", kTime);
  }

  static void write(const std::string& path, const std::string& content, std::time_t time) {
    writeFile(path, content);
    testing_support::setLastWriteTime(path, time);
  }

  bool load(const std::string& path) {
    return loadWithLastWriteTimeChecking(path, record, readDocument, document);
  }

  // The guard's messages since the last call.
  std::vector<std::string> newMessages() {
    std::vector<std::string> all = logMessages();
    std::vector<std::string> fresh(all.begin() + static_cast<long>(seen_), all.end());
    seen_ = all.size();
    return fresh;
  }

  LoadRecord record;
  Document document;

 private:
  size_t seen_ = 0;
};

using Lines = std::vector<std::string>;

}  // namespace

TEST_F(LoadRecordTest, ANewRecordIsEmpty) {
  const LoadRecord fresh;
  EXPECT_FALSE(fresh.loaded);
  EXPECT_EQ(fresh.path, "");
  EXPECT_EQ(fresh.lastWriteTime, "");
}

TEST_F(LoadRecordTest, FirstLoadReadsAndRemembersPathAndTime) {
  EXPECT_TRUE(load("sub/doc.json"));
  EXPECT_EQ(document.reads, 1);
  EXPECT_EQ(document.value, Json({{"v", 1}}));
  EXPECT_EQ(newMessages(), (Lines{"start load sub/doc.json", "load success"}));
  EXPECT_TRUE(record.loaded);
  EXPECT_EQ(record.path, "sub/doc.json");
  EXPECT_TRUE(
      std::regex_match(record.lastWriteTime, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)")))
      << record.lastWriteTime;
  EXPECT_EQ(record.lastWriteTime, formatLocalTime(kTime));
}

TEST_F(LoadRecordTest, UnchangedFileIsNotReadAgain) {
  ASSERT_TRUE(load("sub/doc.json"));
  newMessages();
  document.value = "changed by the caller";
  EXPECT_TRUE(load("sub/doc.json"));
  EXPECT_EQ(document.reads, 1);
  EXPECT_EQ(document.value, "changed by the caller");
  EXPECT_EQ(newMessages(), (Lines{"start load sub/doc.json", "file is alerady loaded"}));
  EXPECT_TRUE(record.loaded);
}

// After one successful load of "sub/doc.json", what makes the next load read the file.
TEST_F(LoadRecordTest, EachConditionOfTheSkip) {
  struct Case {
    const char* name;
    std::function<void()> change;
    std::string path;
    bool readAgain;
  };
  const Case cases[] = {
      {"rewritten within the same second", [] { write("sub/doc.json", "{\"v\": 2}", kTime); },
       "sub/doc.json", false},
      {"one second later", [] { write("sub/doc.json", "{\"v\": 2}", kTime + 1); }, "sub/doc.json",
       true},
      {"one second earlier", [] { write("sub/doc.json", "{\"v\": 2}", kTime - 1); }, "sub/doc.json",
       true},
      {"a leading ./", [] {}, "./sub/doc.json", true},
      {"a doubled separator", [] {}, "sub//doc.json", true},
      {"a backslash separator", [] {}, "sub\\doc.json", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    record = LoadRecord{};
    document = Document{};
    write("sub/doc.json", "{\"v\": 1}", kTime);
    ASSERT_TRUE(load("sub/doc.json"));
    c.change();
    newMessages();

    EXPECT_TRUE(load(c.path));
    EXPECT_EQ(document.reads, c.readAgain ? 2 : 1);
    EXPECT_EQ(newMessages(), (Lines{"start load " + c.path,
                                    c.readAgain ? "load success" : "file is alerady loaded"}));
    EXPECT_TRUE(record.loaded);
    EXPECT_EQ(record.path, c.readAgain ? c.path : "sub/doc.json");
  }
}

// A failed load leaves nothing to skip on: once path and time match the record again, the
// file is still read, because the last load through the record failed.
TEST_F(LoadRecordTest, AfterAFailedLoadTheFileIsReadAgain) {
  ASSERT_TRUE(load("sub/doc.json"));
  write("sub/doc.json", "{\"v\": ", kTime + 1);
  EXPECT_FALSE(load("sub/doc.json"));
  EXPECT_EQ(document.reads, 2);
  EXPECT_FALSE(record.loaded);
  EXPECT_EQ(record.path, "sub/doc.json");
  EXPECT_EQ(record.lastWriteTime, formatLocalTime(kTime));
  newMessages();

  write("sub/doc.json", "{\"v\": 3}", kTime);  // path and time as recorded
  EXPECT_TRUE(load("sub/doc.json"));
  EXPECT_EQ(document.reads, 3);
  EXPECT_EQ(document.value, Json({{"v", 3}}));
  EXPECT_EQ(newMessages(), (Lines{"start load sub/doc.json", "load success"}));
}

TEST_F(LoadRecordTest, MissingFileIsNotLoaded) {
  ASSERT_TRUE(load("sub/doc.json"));
  newMessages();
  const LoadRecord before = record;
  EXPECT_FALSE(load("sub/missing.json"));
  EXPECT_EQ(newMessages(), (Lines{"start load sub/missing.json", "warning: file is not exist"}));
  EXPECT_EQ(document.reads, 1);
  EXPECT_EQ(document.value, Json({{"v", 1}}));
  EXPECT_FALSE(record.loaded);
  EXPECT_EQ(record.path, before.path);
  // The same unchanged file is then read again.
  EXPECT_TRUE(load("sub/doc.json"));
  EXPECT_EQ(document.reads, 2);
}

// A directory exists, so the load operation runs and cannot open it.
TEST_F(LoadRecordTest, DirectoryIsAFileThatCannotBeOpened) {
  EXPECT_FALSE(load("sub"));
  EXPECT_EQ(document.reads, 1);
  EXPECT_EQ(logEntries(), (Lines{"[loadWithLastWriteTimeChecking] start load sub",
                                 "[loadJsonFile] load sub failed!",
                                 "[loadWithLastWriteTimeChecking] load failed"}));
  EXPECT_FALSE(record.loaded);
  EXPECT_EQ(record.path, "");
}

// Errors of the load operation end here: logged with their own text, the load failed, and
// what the operation had set before it stays set.
TEST_F(LoadRecordTest, ErrorsOfTheLoadOperationAreCaughtAndLogged) {
  struct Case {
    const char* name;
    std::function<bool(const std::string&, Document&)> operation;
    std::string message;  // empty: the operation returned false
  };
  const Case cases[] = {
      {"parse error",
       [](const std::string& path, Document& d) {
         write(path, "{\"v\": ", kTime);
         return readDocument(path, d);
       },
       "[json.exception.parse_error.101] parse error at line 1, column 7: syntax error while "
       "parsing value - unexpected end of input; expected '[', '{', or a literal"},
      {"type error after a first field",
       [](const std::string&, Document& d) {
         d.value = "partly read";
         return Json("text").get<bool>();
       },
       "[json.exception.type_error.302] type must be boolean, but is string"},
      {"runtime error",
       [](const std::string&, Document&) -> bool { throw std::runtime_error("boom"); }, "boom"},
      {"false", [](const std::string&, Document& d) { return readDocument("nothing.json", d); },
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    record = LoadRecord{};
    document = Document{};
    write("sub/doc.json", "{\"v\": 1}", kTime);
    ASSERT_TRUE(load("sub/doc.json"));
    write("sub/doc.json", "{\"v\": 1}", kTime + 5);
    newMessages();

    EXPECT_FALSE(loadWithLastWriteTimeChecking("sub/doc.json", record, c.operation, document));
    Lines expected = {"start load sub/doc.json"};
    if (c.message.empty()) expected.push_back("load nothing.json failed!");
    if (!c.message.empty()) expected.push_back(c.message);
    expected.push_back("load failed");
    EXPECT_EQ(newMessages(), expected);
    EXPECT_FALSE(record.loaded);
    EXPECT_EQ(record.lastWriteTime, formatLocalTime(kTime));  // kept from the good load
    if (std::string(c.name) == "type error after a first field") {
      EXPECT_EQ(document.value, "partly read");
    }
  }
}
