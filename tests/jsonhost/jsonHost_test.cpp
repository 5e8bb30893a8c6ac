// A host of the C++ entry built as the inspection application is: compiled against the 3.7
// series of the JSON library (tests/third_party/nlohmann-json-3.7.3, never the 3.11 headers
// the library is built with), linking the built library. The errors that leave the entry are
// caught by the JSON types this host knows, with their id, byte and text.
#include <cstddef>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <type_traits>
#include <typeinfo>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "paramtrans/paramtrans.h"

static_assert(NLOHMANN_JSON_VERSION_MAJOR == 3 && NLOHMANN_JSON_VERSION_MINOR == 7,
              "this host is compiled against the JSON library's 3.7 headers");

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

const char kNotJson[] = "{\"Version\": ";
const char kNotJsonText[] =
    "[json.exception.parse_error.101] parse error at line 1, column 13: syntax error while "
    "parsing value - unexpected end of input; expected '[', '{', or a literal";
const char kNotSearchable[] = R"({"Version": "Copper", "DRC": "x"})";
const char kNotSearchableText[] =
    "[json.exception.invalid_iterator.207] cannot use key() for non-object iterators";

// What one catch clause, tried alone around the entry, made of the error.
struct Caught {
  bool taken = false;  // the clause took it (anything else went to catch (...))
  int id = 0;
  std::size_t byte = 0;
  std::string what;
};

// A user config of the given text, the bundled settings and an empty output folder, in a
// folder of its own.
class JsonHostTest : public testing::Test {
 protected:
  void SetUp() override {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() /
           (std::string("paramtrans-jsonhost-") + test->test_suite_name() + "-" + test->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "out");
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  std::string userConfig(const char* text) const {
    const fs::path path = dir_ / "user.json";
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }
  std::string out() const { return (dir_ / "out").string(); }

  template <class Error>
  Caught translateCatching(const std::string& userConfigPath) const {
    Caught caught;
    try {
      transParamsToSettings(userConfigPath.c_str(), PARAMTRANS_EXAMPLES_DIR "/settings",
                            out().c_str());
      ADD_FAILURE() << "no error left the entry";
    } catch (const Error& error) {
      caught.taken = true;
      caught.what = error.what();
      if constexpr (std::is_base_of_v<Json::exception, Error>) caught.id = error.id;
      if constexpr (std::is_same_v<Error, Json::parse_error>) caught.byte = error.byte;
    } catch (...) {
    }
    return caught;
  }

  template <class Error>
  void expectNotTaken(const std::string& userConfigPath) const {
    EXPECT_FALSE(translateCatching<Error>(userConfigPath).taken) << typeid(Error).name();
  }

  // The error taken by its own JSON type (what was taken is returned), by the JSON library's
  // base class and by std::exception, each time with its id and text and nothing written;
  // OtherErrors, the JSON library's types it is not, do not take it.
  template <class Error, class... OtherErrors>
  Caught expectCaughtAs(const char* userConfigText, int id, const char* what) {
    const std::string path = userConfig(userConfigText);
    const Caught own = translateCatching<Error>(path);
    EXPECT_TRUE(own.taken);
    EXPECT_EQ(own.id, id);
    EXPECT_EQ(own.what, what);
    const Caught base = translateCatching<Json::exception>(path);
    EXPECT_TRUE(base.taken);
    EXPECT_EQ(base.id, id);
    EXPECT_EQ(base.what, what);
    const Caught standard = translateCatching<std::exception>(path);
    EXPECT_TRUE(standard.taken);
    EXPECT_EQ(standard.what, what);
    (expectNotTaken<OtherErrors>(path), ...);
    EXPECT_TRUE(fs::is_empty(dir_ / "out"));
    return own;
  }

  fs::path dir_;
};

TEST_F(JsonHostTest, AUserConfigThatIsNotJsonIsCaughtAsTheParseError) {
  const Caught caught = expectCaughtAs<Json::parse_error, Json::invalid_iterator, Json::type_error,
                                       Json::out_of_range>(kNotJson, 101, kNotJsonText);
  EXPECT_EQ(caught.byte, 13u);
}

TEST_F(JsonHostTest, ASectionThatCannotBeSearchedIsCaughtAsTheIteratorError) {
  expectCaughtAs<Json::invalid_iterator, Json::parse_error, Json::type_error, Json::out_of_range>(
      kNotSearchable, 207, kNotSearchableText);
}

// The host uses its own JSON library beside the call (on Linux its instances are exported, as
// the functions of a host linked with -rdynamic are): the library's parser and writer stay its
// own, and the host reads back what they wrote.
TEST_F(JsonHostTest, TheHostReadsTheWrittenDocumentsWithItsOwnJsonLibrary) {
  ASSERT_TRUE(transParamsToSettings(PARAMTRANS_EXAMPLES_DIR "/userconfig/copper.json",
                                    PARAMTRANS_EXAMPLES_DIR "/settings", out().c_str()));
  for (const char* name : {"PCBOnlineSettings.json", "PCBLearnSettings.json"}) {
    SCOPED_TRACE(name);
    std::ifstream file(dir_ / "out" / name, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    const Json document = Json::parse(text);
    ASSERT_TRUE(document.is_object());
    EXPECT_FALSE(document.empty());
  }
}

}  // namespace
