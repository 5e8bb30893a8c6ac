// Many threads of one host calling the entry at once. The calls share the process, its working
// folder and so the log file; each thread writes into a folder of its own. Every call must
// give what a call alone gives, and the shared log must hold every entry of every call whole,
// each on a line of its own.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <exception>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <filesystem>

#include "paramtrans/paramtrans.h"
#include "testSupport.h"

namespace fs = std::filesystem;
using testing_support::examplesPath;
using testing_support::readFile;
using testing_support::TempDirTest;

namespace {

constexpr int kThreads = 16;
constexpr int kCallsPerThread = 50;

struct Outputs {
  std::string inspect;
  std::string learn;
  bool operator==(const Outputs& other) const {
    return inspect == other.inspect && learn == other.learn;
  }
};

// What one config gave when called alone: its documents and its log entries. The entries name
// the output folder, which is written here as a placeholder that each thread's folder replaces.
struct SerialResult {
  std::string config;
  Outputs outputs;
  std::vector<std::string> entries;
};

std::vector<std::string> exampleConfigs() {
  std::vector<std::string> configs;
  for (const fs::directory_entry& entry : fs::directory_iterator(examplesPath("userconfig"))) {
    if (entry.path().extension() == ".json") configs.push_back(entry.path().string());
  }
  std::sort(configs.begin(), configs.end());
  return configs;
}

Outputs readOutputs(const std::string& folder) {
  return {readFile(folder + "/PCBOnlineSettings.json"),
          readFile(folder + "/PCBLearnSettings.json")};
}

// Folder names of one length, each unique inside any log entry.
std::string folderName(const char* prefix, int index) {
  char name[16];
  std::snprintf(name, sizeof name, "%s%03d", prefix, index);
  return name;
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

class ConcurrencyTest : public TempDirTest {
 protected:
  std::vector<std::string> logLines() const {
    std::vector<std::string> lines;
    std::istringstream in(readFile(path("DebugMessage/Quarvel.log")));
    for (std::string line; std::getline(in, line);) {
#if defined(_WIN32)
      if (!line.empty() && line.back() == '\r') line.pop_back();  // entries end in CR LF there
#endif
      lines.push_back(line);
    }
    return lines;
  }
};

}  // namespace

TEST_F(ConcurrencyTest, SixteenThreadsGiveTheSerialResultsWithEveryLogEntryWhole) {
  const std::vector<std::string> configs = exampleConfigs();
  ASSERT_FALSE(configs.empty());
  const std::string settings = examplesPath("settings");

  // Each config alone, one after another.
  std::vector<SerialResult> serial;
  size_t linesBefore = 0;
  for (size_t i = 0; i < configs.size(); ++i) {
    SCOPED_TRACE(configs[i]);
    const std::string folder = folderName("serial", static_cast<int>(i));
    fs::create_directory(path(folder));
    ASSERT_TRUE(transParamsToSettings(configs[i].c_str(), settings.c_str(), folder.c_str()));
    SerialResult result{configs[i], readOutputs(path(folder)), {}};
    const std::vector<std::string> entries = logEntries();
    for (size_t line = linesBefore; line < entries.size(); ++line) {
      result.entries.push_back(replaceAll(entries[line], folder, "@OUT@"));
    }
    linesBefore = entries.size();
    ASSERT_FALSE(result.entries.empty());
    serial.push_back(result);
  }

  // All threads at once, each cycling through the configs into its own folder.
  struct ThreadResult {
    int failedCalls = 0;
    int differentOutputs = 0;
    std::string error;
  };
  std::vector<ThreadResult> results(kThreads);
  std::atomic<int> ready{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    const std::string folder = folderName("thread", t);
    fs::create_directory(path(folder));
    threads.emplace_back([&, t, folder] {
      ThreadResult& result = results[t];
      ready.fetch_add(1);
      while (ready.load() < kThreads) std::this_thread::yield();
      try {
        for (int call = 0; call < kCallsPerThread; ++call) {
          const SerialResult& expected = serial[(call + t) % serial.size()];
          if (!transParamsToSettings(expected.config.c_str(), settings.c_str(), folder.c_str())) {
            ++result.failedCalls;
          } else if (!(readOutputs(path(folder)) == expected.outputs)) {
            ++result.differentOutputs;
          }
        }
      } catch (const std::exception& error) {
        result.error = error.what();
      }
    });
  }
  for (std::thread& thread : threads) thread.join();

  for (int t = 0; t < kThreads; ++t) {
    SCOPED_TRACE("thread " + std::to_string(t));
    EXPECT_EQ(results[t].error, "");
    EXPECT_EQ(results[t].failedCalls, 0);
    EXPECT_EQ(results[t].differentOutputs, 0);
  }

  // Every line is one whole entry: a time stamp, the function and its message.
  const std::regex entryForm(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} \[[A-Za-z]+\] [^\r\n]*)");
  const std::vector<std::string> lines = logLines();
  for (const std::string& line : lines) {
    if (!std::regex_match(line, entryForm)) ADD_FAILURE() << "broken log line: " << line;
  }

  // And together they are exactly the entries of every call, none lost, none doubled.
  std::vector<std::string> expected;
  for (int t = 0; t < kThreads; ++t) {
    for (int call = 0; call < kCallsPerThread; ++call) {
      for (const std::string& entry : serial[(call + t) % serial.size()].entries) {
        expected.push_back(replaceAll(entry, "@OUT@", folderName("thread", t)));
      }
    }
  }
  const std::vector<std::string> all = logEntries();
  ASSERT_GE(all.size(), linesBefore);
  std::vector<std::string> actual(all.begin() + static_cast<std::ptrdiff_t>(linesBefore),
                                  all.end());
  std::sort(expected.begin(), expected.end());
  std::sort(actual.begin(), actual.end());
  EXPECT_EQ(actual.size(), expected.size());
  const auto [lost, extra] =
      std::mismatch(expected.begin(), expected.end(), actual.begin(), actual.end());
  if (lost != expected.end() || extra != actual.end()) {
    ADD_FAILURE() << "first entry that differs from those of the serial calls: expected \""
                  << (lost != expected.end() ? *lost : "") << "\", logged \""
                  << (extra != actual.end() ? *extra : "") << "\"";
  }
}

// Translations of both variants, Copper and Paper mixed, into one folder at once: every round
// leaves the two documents of one translation, never one document from each.
TEST_F(ConcurrencyTest, TranslationsIntoOneFolderLeaveOneTranslationsPair) {
  const std::vector<std::string> configs = exampleConfigs();
  ASSERT_GE(configs.size(), 2u);
  const std::string settings = examplesPath("settings");
  std::vector<Outputs> alone;
  for (size_t i = 0; i < configs.size(); ++i) {
    const std::string folder = folderName("alone", static_cast<int>(i));
    fs::create_directory(path(folder));
    ASSERT_TRUE(transParamsToSettings(configs[i].c_str(), settings.c_str(), folder.c_str()));
    alone.push_back(readOutputs(path(folder)));
  }
  ASSERT_NE(alone[0].inspect, alone[1].inspect);
  ASSERT_NE(alone[0].learn, alone[1].learn);

  constexpr int kWriters = 8;
  constexpr int kRounds = 10;
  fs::create_directory(path("shared"));
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::atomic<int> ready{0};
    std::atomic<int> failed{0};
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
      writers.emplace_back([&, w] {
        ready.fetch_add(1);
        while (ready.load() < kWriters) std::this_thread::yield();
        const std::string& config = configs[static_cast<size_t>(w + round) % configs.size()];
        if (!transParamsToSettings(config.c_str(), settings.c_str(), "shared")) failed.fetch_add(1);
      });
    }
    for (std::thread& writer : writers) writer.join();
    EXPECT_EQ(failed.load(), 0);
    const Outputs left = readOutputs(path("shared"));
    EXPECT_NE(std::find(alone.begin(), alone.end(), left), alone.end())
        << "the documents left are not one translation's pair";
  }
}
