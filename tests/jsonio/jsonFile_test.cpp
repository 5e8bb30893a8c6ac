// Reading and writing JSON files: what is read, what is refused, the exact text written, and
// that a save never leaves a half-written or stray file behind.
#include "jsonio/jsonFile.h"
#include "files/fileSystem.h"
#include "jsonio/jsonSax.h"

#if !defined(_WIN32)
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <iostream>
#include <set>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>

#include "testSupport.h"

using paramtrans::Json;
using paramtrans::jsonio::kMaxJsonDepth;
using paramtrans::jsonio::loadJsonFile;
using paramtrans::jsonio::parseJsonText;
using paramtrans::jsonio::parseJsonTextAsItStands;
using paramtrans::jsonio::WithoutWhitespaceRuns;

namespace fs = std::filesystem;
using testing_support::readFile;
using testing_support::TempDirTest;
using testing_support::writeFile;

namespace {

// 测试 in UTF-8 and in GB2312.
const std::string kUtf8Name = "\xE6\xB5\x8B\xE8\xAF\x95";
const std::string kGb2312Name = "\xB2\xE2\xCA\xD4";

class JsonFileTest : public TempDirTest {
 protected:
  // Names in the working folder, so that a stray temporary file shows.
  std::set<std::string> folderEntries(const std::string& folder = ".") const {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
      names.insert(entry.path().filename().string());
    }
    names.erase("DebugMessage");
    return names;
  }

  std::vector<std::string> logOf(const std::string& function) const {
    std::vector<std::string> messages;
    const std::string prefix = "[" + function + "] ";
    for (const std::string& entry : logEntries()) {
      if (entry.rfind(prefix, 0) == 0) messages.push_back(entry.substr(prefix.size()));
    }
    return messages;
  }

  // Saves and returns what went to standard output.
  std::string saveCapturingStdout(const std::string& target, const Json& value, bool& saved) {
    testing::internal::CaptureStdout();
    saved = saveJsonFile(target.c_str(), value);
    return testing::internal::GetCapturedStdout();
  }
};

std::string nested(int depth, const std::string& inner = "") {
  std::string text;
  for (int i = 0; i < depth; ++i) text += (i % 2 == 0) ? "[" : "{\"k\":";
  text += inner.empty() ? "1" : inner;
  for (int i = depth - 1; i >= 0; --i) text += (i % 2 == 0) ? "]" : "}";
  return text;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// loadJsonFile

TEST_F(JsonFileTest, LoadReadsTheFirstValueOfTheFile) {
  struct Case {
    const char* name;
    std::string content;
    Json expected;
  };
  const Case cases[] = {
      {"object", "{\"b\": [1, 2.5], \"a\": \"x\"}", {{"a", "x"}, {"b", {1, 2.5}}}},
      {"byte-order mark", "\xEF\xBB\xBF{\"a\": 1}", {{"a", 1}}},
      {"mark and white space", "\xEF\xBB\xBF \r\n\t {\"a\": 1}", {{"a", 1}}},
      {"text after the value", "{\"a\": 1}\ntrailing words, not JSON {", {{"a", 1}}},
      {"a second value", "[1] [2", {1}},
      {"a scalar then text", "42 and more", 42},
      {"non-ASCII text", "{\"\xC3\xA9\": \"" + kUtf8Name + "\"}", {{"\xC3\xA9", kUtf8Name}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile("doc.json", c.content);
    Json value = "old";
    EXPECT_TRUE(loadJsonFile("doc.json", value));
    EXPECT_EQ(value, c.expected);
  }
  EXPECT_TRUE(logOf("loadJsonFile").empty());
}

TEST_F(JsonFileTest, LoadLetsTheParseErrorOfTextThatIsNotJsonPass) {
  const char* contents[] = {"",          "   \n", "\xEF\xBB\xBF", "\xEF\xBB", "{",
                            "{\"a\": }", "[1, 2", "{\"a\" 1}",    "nul",      "\"unterminated"};
  for (const char* content : contents) {
    SCOPED_TRACE(content);
    writeFile("doc.json", content);
    Json value = "old";
    EXPECT_THROW(loadJsonFile("doc.json", value), Json::parse_error);
    EXPECT_EQ(value, "old");
  }
  EXPECT_TRUE(logOf("loadJsonFile").empty());
}

TEST_F(JsonFileTest, LoadOfWhatCannotBeOpenedIsLoggedAndLeavesTheValue) {
  fs::create_directories("folder.json");
  fs::create_directories("sub");
  const char* paths[] = {"missing.json", "folder.json", "sub", "nofolder/doc.json", ""};
  for (const char* path : paths) {
    SCOPED_TRACE(path);
    Json value = "old";
    EXPECT_FALSE(loadJsonFile(path, value));
    EXPECT_EQ(value, "old");
    ASSERT_FALSE(logOf("loadJsonFile").empty());
    EXPECT_EQ(logOf("loadJsonFile").back(), std::string("load ") + path + " failed!");
  }
}

// The host passes UTF-8 paths; a file created by a GB2312 program is found by its re-encoding.
TEST_F(JsonFileTest, LoadRetriesUnderTheGb2312SpellingOfThePath) {
  const std::string utf8Path = kUtf8Name + ".json";
  writeFile(kGb2312Name + ".json", "{\"found\": true}");
  ASSERT_FALSE(fs::exists(utf8Path));

  Json value;
  EXPECT_TRUE(loadJsonFile(utf8Path.c_str(), value));
  EXPECT_EQ(value, Json({{"found", true}}));
  EXPECT_TRUE(logOf("loadJsonFile").empty());
}

// A path with a character that has no GB2312 spelling has no other spelling at all: with the
// character left out it would name another file, which the retry would read or replace.
TEST_F(JsonFileTest, NoRetryUnderASpellingThatLeavesCharactersOut) {
  struct Case {
    const char* name;
    std::string asked;      // the folder the caller names
    std::string elsewhere;  // the folder that holds the document
    bool found;             // the retry reaches it
  };
  // 设置 with é, which GB2312 holds, and with ø, which it lacks.
  const Case cases[] = {
      {"bytes that are not UTF-8", "o\xFFut", "out", false},
      {"a character that GB2312 lacks", "\xE8\xAE\xBE\xE7\xBD\xAE\xC3\xB8", "\xC9\xE8\xD6\xC3",
       false},
      {"a path that converts whole", "\xE8\xAE\xBE\xE7\xBD\xAE\xC3\xA9", "\xC9\xE8\xD6\xC3\xA8\xA6",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::create_directories(c.elsewhere);
    writeFile(c.elsewhere + "/doc.json", "{\"old\": 1}");
    const std::string asked = c.asked + "/doc.json";

    Json value = "untouched";
    EXPECT_EQ(loadJsonFile(asked.c_str(), value), c.found);
    EXPECT_EQ(value, c.found ? Json({{"old", 1}}) : Json("untouched"));
    EXPECT_EQ(saveJsonFile(asked.c_str(), Json({{"new", 2}})), c.found);
    EXPECT_EQ(Json::parse(readFile(c.elsewhere + "/doc.json")),
              c.found ? Json({{"new", 2}}) : Json({{"old", 1}}));
    EXPECT_EQ(folderEntries(c.elsewhere), std::set<std::string>{"doc.json"});
    if (!c.found) {
      EXPECT_EQ(logOf("loadJsonFile"), std::vector<std::string>{"load " + asked + " failed!"});
      EXPECT_EQ(logOf("saveJsonFile"), std::vector<std::string>{"save " + asked + " failed!"});
    }
    clearLog();
  }
}

// No more than kMaxJsonDepth arrays and objects open at once; deeper documents are refused
// as not valid JSON before anything recurses over them.
TEST_F(JsonFileTest, LoadRefusesNestingDeeperThanTheLimit) {
  struct Case {
    const char* name;
    std::string content;
    bool valid;
  };
  const std::string deepInString =
      "[\"" + std::string(500, '[') + "\\\"" + std::string(500, '{') + "\"]";
  const Case cases[] = {
      {"the limit", nested(kMaxJsonDepth), true},
      {"one level more", nested(kMaxJsonDepth + 1), false},
      {"arrays, one level more",
       std::string(kMaxJsonDepth + 1, '[') + std::string(kMaxJsonDepth + 1, ']'), false},
      {"objects to the limit",
       [] {
         std::string t;
         for (int i = 0; i < kMaxJsonDepth; ++i) t += "{\"k\":";
         t += "0";
         return t + std::string(kMaxJsonDepth, '}');
       }(),
       true},
      {"100,000 open arrays", std::string(100000, '['), false},
      {"100,000 closed arrays", std::string(100000, '[') + std::string(100000, ']'), false},
      {"the limit after a mark", "\xEF\xBB\xBF" + nested(kMaxJsonDepth), true},
      {"brackets inside strings do not count", deepInString, true},
      {"deep text after the first value", "{} " + std::string(100000, '['), true},
      {"deep text after a scalar", "7 " + std::string(100000, '['), true},
      {"deep text after a string", "\"s\"" + std::string(100000, '{'), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile("doc.json", c.content);
    Json value = "old";
    if (c.valid) {
      EXPECT_TRUE(loadJsonFile("doc.json", value));
      EXPECT_NE(value, "old");
    } else {
      EXPECT_THROW(loadJsonFile("doc.json", value), Json::parse_error);
      EXPECT_EQ(value, "old");
    }
  }
}

// The refusal names the bracket that opens the level past the limit by line and column, as
// the library names the place of its own errors: the same text with a stray byte in place of
// that bracket must be refused at the same place.
TEST(NestingLimitError, NamesTheLineAndColumnOfTheBracketPastTheLimit) {
  struct Case {
    const char* name;
    std::string before;  // up to the bracket past the limit
    std::string after;
  };
  const std::string opened = std::string(kMaxJsonDepth, '[');
  std::string spread;  // one bracket a line, with carriage returns
  for (int i = 0; i < kMaxJsonDepth; ++i) spread += "[\r\n";
  const Case cases[] = {
      {"one line", opened, std::string(kMaxJsonDepth + 1, ']')},
      {"after a byte-order mark", "\xEF\xBB\xBF" + opened, ""},
      {"one bracket a line", spread, "]"},
      {"objects and text", R"({"a": [1, "[x", {"b":)" + std::string(kMaxJsonDepth - 3, '['), "0"},
  };
  const auto placeOf = [](const std::string& text) {
    Json value;
    try {
      parseJsonText(text, value);
    } catch (const Json::parse_error& error) {
      const std::string what = error.what();
      const size_t at = what.find(" at line ");
      return at == std::string::npos ? what : what.substr(at, what.find(':', at) - at);
    }
    return std::string("no error");
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string place = placeOf(c.before + "[" + c.after);
    EXPECT_EQ(place, placeOf(c.before + "?" + c.after));
    EXPECT_EQ(place.rfind(" at line ", 0), 0u) << place;
  }
  Json value;
  try {
    parseJsonText(opened + "[", value);
    ADD_FAILURE() << "not refused";
  } catch (const Json::parse_error& error) {
    EXPECT_EQ(std::string(error.what()),
              "[json.exception.parse_error.101] parse error at line 1, column 10001: syntax error "
              "while parsing value - nested deeper than 10000 levels");
    EXPECT_EQ(error.byte, 10001u);
  }
}

// A text is parsed without its white space runs: every string stays as it stands, escaped
// quotes and backslashes included, and one character of each run is kept. The text is cut a
// chunk at a time, so each case is cut in chunks of every size up to a few, where runs, strings
// and escapes straddle the chunks' ends.
TEST(WithoutWhitespaceRuns, KeepsStringsAndOneCharacterOfEachRun) {
  const struct {
    std::string text;
    std::string compact;
  } cases[] = {
      {"{\n    \"a  b\": [1,   2]\r\n}\n", "{\n\"a  b\": [1, 2]\r}\n"},
      {"\t \t[ true\n\n false ]", "\t[ true\nfalse ]"},
      {R"(["x\"   y",   "z\\" ,  "\\\"  " ])", R"(["x\"   y", "z\\" , "\\\"  " ])"},
      {"                 0", " 0"},
      {"[\n" + std::string(37, ' ') + "\t  \n" + std::string(9, ' ') + "1]", "[\n1]"},
      {"\xEF\xBB\xBF  {}", "\xEF\xBB\xBF {}"},
      {"\"never closed   \n   ", "\"never closed   \n   "},
      {"\"ends in a backslash\\", "\"ends in a backslash\\"},
      {"", ""},
  };
  const auto cut = [](const std::string& text, std::size_t chunk) {
    WithoutWhitespaceRuns input(text, chunk);
    std::string out;
    for (auto c = input.get_character(); c != std::char_traits<char>::eof();
         c = input.get_character()) {
      out += std::char_traits<char>::to_char_type(c);
    }
    return out;
  };
  for (const auto& c : cases) {
    for (const std::size_t chunk : {1, 2, 3, 5, 8, 13, 4096}) {
      SCOPED_TRACE(c.text + " in chunks of " + std::to_string(chunk));
      EXPECT_EQ(cut(c.text, chunk), c.compact);
    }
  }
}

// Without its white space runs, a text gives the document that it gives as it stands, or the same
// error with the same message: the line, column and last token read are those of the text itself.
TEST(WithoutWhitespaceRuns, AParseGivesTheDocumentOrTheErrorOfTheTextAsItStands) {
  const std::string deep = std::string(kMaxJsonDepth + 1, '[');
  const std::string texts[] = {
      "{\n    \"a\": {\n        \"b\": [1, 2.5, -3e2, \"x  y\"],\n        \"c\": null\n    }\n}\n",
      "[1 2]",
      "[1,\n    2\n    3]",
      "[true\n\n    false]",
      "{\"a\":\n    tru}",
      "[1,\n\n    nul",
      "{\"a\" \n  1}",
      "-   1",
      "\"line\nbreak\"",
      "\"tab\there\"",
      "\"unterminated   \n  ",
      "[\"\\\"\",    \"\\\\\",   \"\\u00e9\"]",
      "  \xEF\xBB\xBF[]",
      "\xEF\xBB\xBF  [  ]  x",
      "{}   trailing   text",
      "   ",
      "",
      "[1e999]",
      "\n\n   [" + deep,
      "[\n    " + deep + "\n]",
      "{\"k\":    \"\\x\"}",
      "[1,\r\n   ]",
  };
  const auto outcome = [](const std::string& text, bool asItStands) {
    Json value;
    try {
      if (asItStands) {
        nlohmann::detail::json_sax_dom_parser<Json> builder(value, true);
        parseJsonTextAsItStands(text, builder);
      } else {
        parseJsonText(text, value);
      }
    } catch (const Json::exception& error) {
      return std::string(typeid(error).name()) + ": " + error.what();
    }
    return value.dump();
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    EXPECT_EQ(outcome(text, false), outcome(text, true));
  }
  // One of them in full, whose last token read holds the run of white space before it.
  EXPECT_EQ(outcome("[1,\n\n    nul", false),
            std::string(typeid(Json::parse_error).name()) +
                ": [json.exception.parse_error.101] parse error at line 3, column 8: syntax error "
                "while parsing value - invalid literal; last read: '1,<U+000A><U+000A>    nul'");
}

// A document nested to the limit reads back as it was written. The JSON library's writer and
// its comparison call themselves once per level, more than a 1 MB stack holds at the limit,
// so they run on a thread with a stack as large as the driver's (the translation never
// writes a document it did not make).
TEST_F(JsonFileTest, ADocumentOfTheLimitRoundTrips) {
  writeFile("doc.json", nested(kMaxJsonDepth));
  Json value;
  ASSERT_TRUE(loadJsonFile("doc.json", value));
  bool saved = false;
  bool same = false;
  ASSERT_TRUE(testing_support::runOnStack(std::size_t{256} << 20, [&] {
    saved = saveJsonFile("copy.json", value);
    Json copy;
    same = saved && loadJsonFile("copy.json", copy) && copy == value;
  }));
  EXPECT_TRUE(saved);
  EXPECT_TRUE(same);
}

// ---------------------------------------------------------------------------------------------
// saveJsonFile

TEST_F(JsonFileTest, SaveWritesFourSpaceIndentSortedMembersAndUtf8) {
  const Json value = {
      {"b", {{"z", 1}, {"a", Json::array()}}},
      {"a", kUtf8Name + "\xC3\xA9"},
      {"c", Json::object()},
      {"d", {1, 2.5, 0.1, -3}},
      {"f", static_cast<double>(0.05f)},
      {"e", nullptr},
      {"Z", true},
      {"\xC3\xA9", "x"},
  };
  ASSERT_TRUE(saveJsonFile("out.json", value));
  const std::string expected = R"({
    "Z": true,
    "a": ")" + kUtf8Name + "\xC3\xA9" +
                               R"(",
    "b": {
        "a": [],
        "z": 1
    },
    "c": {},
    "d": [
        1,
        2.5,
        0.1,
        -3
    ],
    "e": null,
    "f": 0.05000000074505806,
    ")" + "\xC3\xA9" + R"(": "x"
}
)";
  EXPECT_EQ(readFile("out.json"), testing_support::asWritten(expected));
}

TEST_F(JsonFileTest, SaveReplacesTheWholeOldContentWithOneFinalLineBreak) {
  const std::string longOld = "{\n    \"old\": \"" + std::string(5000, 'x') + "\"\n}\n\n\n";
  struct Case {
    const char* name;
    Json value;
    std::string expected;
  };
  const Case cases[] = {
      {"object", {{"a", 1}}, "{\n    \"a\": 1\n}\n"},
      {"empty object", Json::object(), "{}\n"},
      {"scalar", 3, "3\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile("out.json", longOld);
    ASSERT_TRUE(saveJsonFile("out.json", c.value));
    EXPECT_EQ(readFile("out.json"), testing_support::asWritten(c.expected));
  }
  EXPECT_EQ(folderEntries(), std::set<std::string>{"out.json"});
  EXPECT_TRUE(logOf("saveJsonFile").empty());
}

// POSIX only: a named pipe and permission bits; the Windows table has the read-only cases.
#if !defined(_WIN32)
TEST_F(JsonFileTest, SaveWhereNoFileCanBeMadeIsLoggedAndPrinted) {
  fs::create_directories("folder.json");
  ASSERT_EQ(::mkfifo("pipe.json", 0666), 0);  // nobody reads it: the save must not wait
  writeFile("keep.json", "old");
  fs::create_directories("locked");
  writeFile("locked/keep.json", "old");
  fs::permissions("locked", fs::perms::owner_read | fs::perms::owner_exec);
  fs::permissions("keep.json", fs::perms::owner_read);
  // Root writes regardless of permission bits; the read-only cases only hold for others.
  const bool permissionsHold = ::access("keep.json", W_OK) != 0;

  struct Case {
    const char* path;
    bool needsPermissions;
  };
  const Case cases[] = {
      {"nofolder/out.json", false}, {"folder.json", false},     {"", false},
      {"keep.json", true},          {"locked/keep.json", true}, {"locked/new.json", true},
      {"pipe.json", false},
  };
  for (const Case& c : cases) {
    if (c.needsPermissions && !permissionsHold) continue;
    SCOPED_TRACE(c.path);
    bool saved = true;
    const std::string out = saveCapturingStdout(c.path, {{"a", 1}}, saved);
    const std::string message = std::string("save ") + c.path + " failed!";
    EXPECT_FALSE(saved);
    EXPECT_EQ(out, message + "\n");
    ASSERT_FALSE(logOf("saveJsonFile").empty());
    EXPECT_EQ(logOf("saveJsonFile").back(), message);
  }
  fs::permissions("locked", fs::perms::owner_all);
  EXPECT_EQ(readFile("keep.json"), "old");
  EXPECT_EQ(readFile("locked/keep.json"), "old");
  EXPECT_EQ(folderEntries(),
            (std::set<std::string>{"folder.json", "keep.json", "locked", "pipe.json"}));
  EXPECT_EQ(folderEntries("locked"), std::set<std::string>{"keep.json"});
}
#endif

// A folder created by a GB2312 program is found by the re-encoded path.
TEST_F(JsonFileTest, SaveRetriesUnderTheGb2312SpellingOfThePath) {
  fs::create_directories(kGb2312Name);
  bool saved = false;
  const std::string out = saveCapturingStdout(kUtf8Name + "/out.json", {{"a", 1}}, saved);
  EXPECT_TRUE(saved);
  EXPECT_EQ(out, "");
  EXPECT_EQ(readFile(kGb2312Name + "/out.json"),
            testing_support::asWritten("{\n    \"a\": 1\n}\n"));
  EXPECT_FALSE(fs::exists(kUtf8Name));
}

// The text is made before any file is touched: a value that cannot be written as UTF-8
// raises the library's type error and the old document stays whole.
TEST_F(JsonFileTest, SerialisationErrorLeavesTheTargetUntouched) {
  writeFile("out.json", "{\"old\": 1}\n");
  const Json invalid = {{"a", "ok"}, {"b", "bad \xFF text"}};
  try {
    saveJsonFile("out.json", invalid);
    FAIL() << "no type error";
  } catch (const Json::type_error& error) {
    EXPECT_EQ(error.id, 316);
  }
  EXPECT_EQ(readFile("out.json"), "{\"old\": 1}\n");
  EXPECT_EQ(folderEntries(), std::set<std::string>{"out.json"});
  EXPECT_TRUE(logOf("saveJsonFile").empty());
}

// POSIX only: permission bits; the Windows table carries attributes and access lists.
#if !defined(_WIN32)
TEST_F(JsonFileTest, SaveCarriesThePermissionBitsOfTheOldTargetOver) {
  const mode_t modes[] = {0600, 0640, 0604, 0755};
  for (const mode_t mode : modes) {
    SCOPED_TRACE(mode);
    writeFile("out.json", "{}");
    ASSERT_EQ(::chmod("out.json", mode), 0);
    ASSERT_TRUE(saveJsonFile("out.json", {{"a", 1}}));
    struct stat info {};
    ASSERT_EQ(::stat("out.json", &info), 0);
    EXPECT_EQ(info.st_mode & 07777, mode);
  }
  // A new file gets what any newly created file gets.
  const mode_t mask = ::umask(022);
  ::umask(mask);
  ASSERT_TRUE(saveJsonFile("new.json", {{"a", 1}}));
  struct stat info {};
  ASSERT_EQ(::stat("new.json", &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0666 & ~mask);
}
#endif

// Saves from several threads into one folder, many into one shared target: every save
// succeeds, each file holds one whole document, and no temporary file is left.
TEST_F(JsonFileTest, ConcurrentSavesIntoOneFolder) {
  constexpr int kThreads = 8;
  constexpr int kRounds = 40;
  std::vector<std::thread> threads;
  std::vector<int> failures(kThreads, 0);
  std::vector<std::string> firstFailure(kThreads);  // the step and the system's reason
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &failures, &firstFailure] {
      const std::string own = "own" + std::to_string(t) + ".json";
      paramtrans::files::FileFailureCollector collector;
      for (int round = 0; round < kRounds; ++round) {
        const Json value = {{"thread", t}, {"round", round}, {"pad", std::string(3000, 'p')}};
        if (!saveJsonFile("shared.json", value)) ++failures[t];
        if (!saveJsonFile(own.c_str(), value)) ++failures[t];
      }
      if (!collector.failures().empty()) {
        const paramtrans::files::FileFailure& failure = collector.failures().front();
        firstFailure[t] = std::string(paramtrans::files::nameOf(failure.step)) + " " +
                          failure.path + ": " + failure.reason;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();

  std::set<std::string> expectedNames = {"shared.json"};
  for (int t = 0; t < kThreads; ++t) {
    SCOPED_TRACE(t);
    EXPECT_EQ(failures[t], 0) << firstFailure[t];
    const std::string own = "own" + std::to_string(t) + ".json";
    expectedNames.insert(own);
    const Json value = Json::parse(readFile(own));
    EXPECT_EQ(value["thread"], t);
    EXPECT_EQ(value["round"], kRounds - 1);
  }
  const Json shared = Json::parse(readFile("shared.json"));
  EXPECT_EQ(shared["pad"], std::string(3000, 'p'));
  EXPECT_EQ(folderEntries(), expectedNames);
}

// POSIX only: fork and the file size limit.
#if !defined(_WIN32)
// A write that fails half-way (the file size limit of a child process here, as a full disk
// would) is reported like a file that cannot be opened, and the old document stays.
TEST_F(JsonFileTest, WriteFailureIsReportedAndLeavesTheOldTarget) {
  writeFile("out.json", "{\"old\": 1}\n");
  Json big = Json::array();
  for (int i = 0; i < 20000; ++i) big.push_back("a string long enough to pass the limit");

  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  std::cout.flush();
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(pipeEnds[0]);
    ::dup2(pipeEnds[1], STDOUT_FILENO);
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{16384, 16384};  // room for the log entry, not for the document
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const bool saved = saveJsonFile("out.json", big);
    std::cout.flush();
    ::_exit(saved ? 1 : 0);
  }
  ::close(pipeEnds[1]);
  std::string out;
  char buffer[256];
  for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, n);
  ::close(pipeEnds[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the save reported success";

  EXPECT_EQ(out, "save out.json failed!\n");
  EXPECT_EQ(logOf("saveJsonFile"), std::vector<std::string>{"save out.json failed!"});
  EXPECT_EQ(readFile("out.json"), "{\"old\": 1}\n");
  EXPECT_EQ(folderEntries(), std::set<std::string>{"out.json"});
}
#endif
