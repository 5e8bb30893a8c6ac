// What a call of transParamsToSettings costs.
//
// - call/NAME: the whole call on each example user config over the example settings.
// - floor/NAME: only the JSON work that such a call cannot avoid: the same three input files
//   parsed and the same two output documents serialised and written, with the same library.
// - ratio/NAME: the call and its floor in turns, for the ratio of the two and the share of each
//   spent in the kernel.
// - scaling/paper/N and scaling/copper/N: the Paper example with N children spread over its
//   ranked lists, the Copper example with N bands spread over its range lists; time and peak
//   heap per child, and beside them the floor of the same config: its time and peak heap.
// - shape/paper/N and shape/copper/N: the example with every list node holding N children
//   (every ranked list, every range list: bench/largeConfigs.h); the call and its floor in
//   turns, by the thread's CPU time (the best of three of each), and the peak heap of each.
// Peak heap is counted by the replaced global operator new and delete below (the bytes that
// malloc_usable_size gives for each block), in this binary and in the library it loads.
// - flush/tmpfs and flush/disk: the Copper call with its outputs on tmpfs and in a folder on
//   the real disk (PARAMTRANS_BENCH_DISK_DIR, else the folder the benchmark was started in),
//   by wall-clock time: the difference is what flushing the two documents and their folder
//   to the device costs.
// Each is repeated and its median kept. At the end the ratios call/floor and the scaling table
// are printed, from the process's CPU time (user and system) per call: on tmpfs a call waits
// for no device, so that is its whole cost, and time that other processes take from it on a
// busy machine does not count.
//
// Everything runs in a fresh folder on tmpfs (/dev/shm when there is one): the log, the outputs
// and the scaled configs live there, so the fdatasync of the log's sync() measures memory, not
// the disk.
#include <fcntl.h>
#include <malloc.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "benchFiles.h"
#include "largeConfigs.h"
#include "paramtrans/paramtrans.h"

namespace fs = std::filesystem;

// The floor is built like the library, with NDEBUG (the JSON library's assertions off).
#ifdef NDEBUG
constexpr bool kFloorWithNdebug = true;
#else
constexpr bool kFloorWithNdebug = false;
#endif
using Json = nlohmann::json;

// ---- Heap accounting: live bytes of operator new, and their peak while counting is on.

namespace {

bool gCounting = false;
std::int64_t gLive = 0;
std::int64_t gPeak = 0;

void* allocate(std::size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  if (gCounting) {
    gLive += static_cast<std::int64_t>(malloc_usable_size(p));
    gPeak = std::max(gPeak, gLive);
  }
  return p;
}

void release(void* p) noexcept {
  if (p == nullptr) return;
  if (gCounting) gLive -= static_cast<std::int64_t>(malloc_usable_size(p));
  std::free(p);
}

}  // namespace

void* operator new(std::size_t size) {
  return allocate(size);
}
void* operator new[](std::size_t size) {
  return allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void operator delete(void* p) noexcept {
  release(p);
}
void operator delete[](void* p) noexcept {
  release(p);
}
void operator delete(void* p, std::size_t) noexcept {
  release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  release(p);
}

namespace {

// Peak heap in bytes above what was live before, over one run of work.
template <typename Work>
std::int64_t peakHeapOf(Work work) {
  gLive = 0;
  gPeak = 0;
  gCounting = true;
  work();
  gCounting = false;
  return gPeak;
}

// ---- Files and folders.

using bench_files::readText;
using bench_files::writeText;

// Replaces the file at path by text the way the library does at the least: a new file created
// exclusively in the same folder, written, flushed to the disk, closed and renamed over the
// target, then the folder flushed.
void replaceDurably(const std::string& path, const std::string& text) {
  const std::string temporary = path + ".floor.tmp";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  bool done = fd >= 0;
  for (size_t at = 0; done && at < text.size();) {
    const ssize_t n = ::write(fd, text.data() + at, text.size() - at);
    if (n < 0 && errno == EINTR) continue;
    done = n > 0;
    if (done) at += static_cast<size_t>(n);
  }
  done = done && ::fsync(fd) == 0;
  if (fd >= 0) done = ::close(fd) == 0 && done;
  done = done && ::rename(temporary.c_str(), path.c_str()) == 0;
  const std::string folder = fs::path(path).parent_path().string();
  const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  done = done && folderFd >= 0 && ::fsync(folderFd) == 0;
  if (folderFd >= 0) ::close(folderFd);
  if (!done) {
    ::unlink(temporary.c_str());
    std::fprintf(stderr, "floor: cannot replace %s\n", path.c_str());
    std::exit(1);
  }
}

struct Setup {
  std::string disk;                            // a folder on the real disk
  std::string work;                            // the tmpfs folder, also the working directory
  std::string settings;                        // examples/settings
  std::map<std::string, std::string> configs;  // example name -> path
};

Setup& setup() {
  static Setup instance;
  return instance;
}

void clearLog() {
  std::error_code ignored;
  fs::remove(setup().work + "/DebugMessage/Quarvel.log", ignored);
}

std::string outputFolder(const std::string& name) {
  const std::string folder = setup().work + "/out-" + name;
  fs::create_directories(folder);
  return folder;
}

// ---- The whole call, and its floor.

void callBenchmark(benchmark::State& state, const std::string& config) {
  const std::string out = outputFolder("call");
  clearLog();
  for (auto _ : state) {
    if (!transParamsToSettings(config.c_str(), setup().settings.c_str(), out.c_str())) {
      state.SkipWithError("the call failed");
      break;
    }
  }
  state.counters["peak_heap"] = static_cast<double>(peakHeapOf(
      [&] { transParamsToSettings(config.c_str(), setup().settings.c_str(), out.c_str()); }));
}

// The floor of one config: its three inputs parsed, and the two documents that the call
// writes for it serialised and written.
class Floor {
 public:
  explicit Floor(const std::string& config) : inputs_{config}, out_(outputFolder("floor")) {
    const std::string callOut = outputFolder("floor-source");
    ready_ = transParamsToSettings(config.c_str(), setup().settings.c_str(), callOut.c_str());
    if (!ready_) return;
    inspect_ = Json::parse(readText(callOut + "/PCBOnlineSettings.json"));
    learn_ = Json::parse(readText(callOut + "/PCBLearnSettings.json"));
    for (const char* name : {"PCBOnlineSettings.json", "PCBLearnSettings.json"}) {
      const std::string path = setup().settings + "/" + name;
      if (fs::exists(path)) inputs_.push_back(path);
    }
  }

  bool ready() const { return ready_; }

  void run() const {
    for (const std::string& input : inputs_) {
      Json parsed = Json::parse(readText(input));
      benchmark::DoNotOptimize(parsed);
    }
    replaceDurably(out_ + "/PCBOnlineSettings.json", inspect_.dump(4) + "\n");
    replaceDurably(out_ + "/PCBLearnSettings.json", learn_.dump(4) + "\n");
  }

 private:
  std::vector<std::string> inputs_;
  std::string out_;
  bool ready_ = false;
  Json inspect_;
  Json learn_;
};

void floorBenchmark(benchmark::State& state, const std::string& config) {
  const Floor floor(config);
  if (!floor.ready()) {
    state.SkipWithError("the call failed");
    return;
  }
  for (auto _ : state) floor.run();
  state.counters["peak_heap"] = static_cast<double>(peakHeapOf([&] { floor.run(); }));
}

// The thread's time in the kernel so far. The kernel samples it by ticks, so only the sum over
// many calls means anything.
double threadSystemSeconds() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return static_cast<double>(usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_stime.tv_usec) * 1e-6;
}

double threadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// A call and its floor in turns, each timed by the thread's CPU time. A virtual machine's
// cores change speed from one second to the next; taken in turns, both see the same speed,
// so their ratio holds where two separate runs would not.
void ratioBenchmark(benchmark::State& state, const std::string& config) {
  const Floor floor(config);
  if (!floor.ready()) {
    state.SkipWithError("the call failed");
    return;
  }
  const std::string out = outputFolder("ratio");
  clearLog();
  double call = 0.0;
  double base = 0.0;
  double callSystem = 0.0;
  double baseSystem = 0.0;
  for (auto _ : state) {
    const double startSystem = threadSystemSeconds();
    const double start = threadSeconds();
    if (!transParamsToSettings(config.c_str(), setup().settings.c_str(), out.c_str())) {
      state.SkipWithError("the call failed");
      break;
    }
    const double middle = threadSeconds();
    const double middleSystem = threadSystemSeconds();
    floor.run();
    base += threadSeconds() - middle;
    call += middle - start;
    baseSystem += threadSystemSeconds() - middleSystem;
    callSystem += middleSystem - startSystem;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["call_us"] = call / n * 1e6;
  state.counters["floor_us"] = base / n * 1e6;
  state.counters["ratio"] = call / base;
  state.counters["call_sys_us"] = callSystem / n * 1e6;
  state.counters["floor_sys_us"] = baseSystem / n * 1e6;
}

// The call with its outputs in folder, by wall-clock time: a flush waits for the device.
void flushBenchmark(benchmark::State& state, const std::string& config, const std::string& folder) {
  fs::create_directories(folder);
  clearLog();
  for (auto _ : state) {
    if (!transParamsToSettings(config.c_str(), setup().settings.c_str(), folder.c_str())) {
      state.SkipWithError("the call failed");
      break;
    }
  }
}

// ---- Scaled configs.

bool isKind(const Json& node, const char* kind) {
  if (!node.is_object()) return false;
  for (auto it = node.begin(); it != node.end(); ++it) {
    std::string key = it.key();
    std::transform(key.begin(), key.end(), key.begin(), ::tolower);
    if (key != "valuetype" || !it.value().is_string()) continue;
    std::string text = it.value().get<std::string>();
    std::transform(text.begin(), text.end(), text.begin(), ::toupper);
    return text == kind;
  }
  return std::string(kind) == "DOUBLE";  // a node without "ValueType" is a DOUBLE
}

// Every list node of the tree whose first child is of childKind, with the sub-section that
// holds it.
void findLists(Json& node, Json* parent, const char* childKind,
               std::vector<std::pair<Json*, Json*>>& lists) {
  if (!node.is_object()) return;
  if (isKind(node, "ARRAY") && node.contains("Array") && node["Array"].is_array() &&
      !node["Array"].empty() && isKind(node["Array"][0], childKind)) {
    lists.emplace_back(&node, parent);
    return;
  }
  for (auto& member : node.items()) findLists(member.value(), &node, childKind, lists);
}

// The example with n children spread round-robin over its lists of childKind, each list's
// sub-section switched on. Ranked children cycle through the default rank names.
std::string scaledConfig(const std::string& example, const char* childKind, std::int64_t n) {
  Json root = Json::parse(readText(example));
  std::vector<std::pair<Json*, Json*>> lists;
  findLists(root, nullptr, childKind, lists);
  if (lists.empty()) return std::string();
  std::vector<Json> templates;
  for (auto& [list, parent] : lists) {
    templates.push_back((*list)["Array"][0]);
    (*list)["Array"] = Json::array();
    if (parent != nullptr && parent->contains("Enable")) (*parent)["Enable"] = true;
  }
  static const char* const kRanks[] = {"critical", "default", "cosmetic"};
  for (std::int64_t i = 0; i < n; ++i) {
    const size_t which = static_cast<size_t>(i) % lists.size();
    const std::int64_t index = i / static_cast<std::int64_t>(lists.size());
    Json child = templates[which];
    if (std::string(childKind) == "DOUBLE") {
      child["Value"] = 1.0 + static_cast<double>(index % 50);
      child["Rank"] = kRanks[index % 3];
    } else {
      child["Range"]["Value"] = {static_cast<double>(index * 10),
                                 static_cast<double>(index * 10 + 10)};
    }
    (*lists[which].first)["Array"].push_back(std::move(child));
  }
  const std::string path =
      setup().work + "/scaled-" + childKind + "-" + std::to_string(n) + ".json";
  writeText(path, root.dump(4) + "\n");
  return path;
}

void scalingBenchmark(benchmark::State& state, const std::string& example, const char* childKind) {
  const std::int64_t n = state.range(0);
  const std::string config = scaledConfig(example, childKind, n);
  if (config.empty()) {
    state.SkipWithError("the example has no such list");
    return;
  }
  const std::string out = outputFolder("scaling");
  clearLog();
  for (auto _ : state) {
    if (!transParamsToSettings(config.c_str(), setup().settings.c_str(), out.c_str())) {
      state.SkipWithError("the call failed");
      break;
    }
  }
  state.counters["N"] = static_cast<double>(n);
  state.counters["per_child"] =
      benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                     benchmark::Counter::kInvert);
  state.counters["peak_heap"] = static_cast<double>(peakHeapOf(
      [&] { transParamsToSettings(config.c_str(), setup().settings.c_str(), out.c_str()); }));
  // The floor of the same config beside it: its peak heap, and its best CPU time of three.
  const Floor floor(config);
  if (floor.ready()) {
    state.counters["floor_peak_heap"] = static_cast<double>(peakHeapOf([&] { floor.run(); }));
    double best = 0.0;
    for (int i = 0; i < 3; ++i) {
      const double start = threadSeconds();
      floor.run();
      const double took = threadSeconds() - start;
      best = i == 0 ? took : std::min(best, took);
    }
    state.counters["floor_ms"] = best * 1e3;
  }
  std::error_code ignored;
  fs::remove(config, ignored);
}

// The example with every list holding N children: the call and its floor in turns, three
// times each, by the thread's CPU time, then one more of each for its peak heap.
void shapeBenchmark(benchmark::State& state, const std::string& example) {
  const std::int64_t n = state.range(0);
  const std::string config = setup().work + "/shape-" + std::to_string(n) + ".json";
  if (!large_configs::writeEveryListConfig(example, n, config)) {
    state.SkipWithError("the example has no list");
    return;
  }
  const std::string out = outputFolder("shape");
  clearLog();
  double call = 0.0;
  double base = 0.0;
  {
    const Floor floor(config);
    if (!floor.ready()) {
      state.SkipWithError("the call failed");
      return;
    }
    bool first = true;
    for (auto _ : state) {
      const double start = threadSeconds();
      if (!transParamsToSettings(config.c_str(), setup().settings.c_str(), out.c_str())) {
        state.SkipWithError("the call failed");
        break;
      }
      const double middle = threadSeconds();
      floor.run();
      const double took = middle - start;
      const double floorTook = threadSeconds() - middle;
      call = first ? took : std::min(call, took);
      base = first ? floorTook : std::min(base, floorTook);
      first = false;
    }
    state.counters["floor_peak_heap"] = static_cast<double>(peakHeapOf([&] { floor.run(); }));
  }
  state.counters["peak_heap"] = static_cast<double>(peakHeapOf(
      [&] { transParamsToSettings(config.c_str(), setup().settings.c_str(), out.c_str()); }));
  state.counters["N"] = static_cast<double>(n);
  state.counters["call_ms"] = call * 1e3;
  state.counters["floor_ms"] = base * 1e3;
  state.counters["ratio"] = call / base;
  state.counters["config_mb"] = static_cast<double>(fs::file_size(config)) / 1e6;
  std::error_code ignored;
  fs::remove(config, ignored);
}

// ---- The summary after the table of runs.

class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      // The median of repeated runs, or the one run when there are no repetitions.
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
      if (run.error_occurred || !(median || single)) continue;
      Result result;
      result.seconds = run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
      result.realSeconds =
          run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
      const auto n = run.counters.find("N");
      if (n != run.counters.end()) result.n = static_cast<std::int64_t>(n->second.value);
      const auto heap = run.counters.find("peak_heap");
      if (heap != run.counters.end()) result.peakHeap = heap->second.value;
      for (const char* name : {"call_us", "floor_us", "ratio", "floor_peak_heap", "floor_ms",
                               "call_sys_us", "floor_sys_us", "call_ms", "config_mb"}) {
        const auto counter = run.counters.find(name);
        if (counter != run.counters.end()) result.counters[name] = counter->second.value;
      }
      results_[run.run_name.function_name].push_back(result);
    }
  }

  void printSummary() const {
    std::printf(
        "\ncall / floor on the examples, CPU time, in turns (target: ratio at most 1.10); peak "
        "heap\n(floor built with NDEBUG: %s)\n",
        kFloorWithNdebug ? "yes" : "no");
    for (const auto& [name, results] : results_) {
      if (name.rfind("ratio/", 0) != 0 || results.empty()) continue;
      const std::string example = name.substr(6);
      auto peakOf = [&](const std::string& run) {
        const auto it = results_.find(run);
        return it == results_.end() || it->second.empty() ? 0.0 : it->second.front().peakHeap;
      };
      const double callPeak = peakOf("call/" + example);
      const double floorPeak = peakOf("floor/" + example);
      auto counter = [&](const char* key) {
        const auto it = results.front().counters.find(key);
        return it == results.front().counters.end() ? 0.0 : it->second;
      };
      std::printf(
          "  %-8s call %8.1f us  floor %8.1f us  ratio %.3f   peak heap: call %.0f KiB, floor "
          "%.0f KiB, ratio %.2f\n           of the time in the kernel: call %.0f us, floor %.0f "
          "us\n",
          example.c_str(), counter("call_us"), counter("floor_us"), counter("ratio"),
          callPeak / 1024.0, floorPeak / 1024.0, floorPeak > 0 ? callPeak / floorPeak : 0.0,
          counter("call_sys_us"), counter("floor_sys_us"));
    }
    const auto tmpfs = results_.find("flush/tmpfs");
    const auto disk = results_.find("flush/disk");
    if (tmpfs != results_.end() && disk != results_.end() && !tmpfs->second.empty() &&
        !disk->second.empty()) {
      const double onTmpfs = tmpfs->second.front().realSeconds * 1e6;
      const double onDisk = disk->second.front().realSeconds * 1e6;
      std::printf(
          "\nthe Copper call, wall-clock time, outputs on tmpfs and on the disk (%s)\n"
          "  tmpfs %9.1f us   disk %9.1f us   the flushes %9.1f us per call\n",
          setup().disk.c_str(), onTmpfs, onDisk, onDisk - onTmpfs);
    }
    std::printf(
        "\nscaling (targets: time per child flat from N = 1000 to 100000; peak heap of the call "
        "at most\n1.2 x the floor's at N = 100000)\n");
    for (const auto& [name, results] : results_) {
      if (name.rfind("scaling/", 0) != 0) continue;
      double perChildAt1000 = 0.0;
      for (const Result& r : results) {
        if (r.n == 1000) perChildAt1000 = r.seconds / 1000.0;
      }
      std::printf("  %s\n  %7s %10s %10s %9s %9s %10s %11s %11s %6s\n", name.c_str(), "N",
                  "call ms", "floor ms", "us/child", "vs 1000", "B/child", "call MiB", "floor MiB",
                  "ratio");
      for (const Result& r : results) {
        const double perChild = r.seconds / static_cast<double>(r.n);
        const auto floorPeak = r.counters.find("floor_peak_heap");
        const auto floorMs = r.counters.find("floor_ms");
        const double floorHeap = floorPeak == r.counters.end() ? 0.0 : floorPeak->second;
        std::printf("  %7lld %10.3f %10.3f %9.3f %9.2f %10.0f %11.2f %11.2f %6.2f\n",
                    static_cast<long long>(r.n), r.seconds * 1e3,
                    floorMs == r.counters.end() ? 0.0 : floorMs->second, perChild * 1e6,
                    perChildAt1000 > 0 ? perChild / perChildAt1000 : 0.0,
                    r.peakHeap / static_cast<double>(r.n), r.peakHeap / 1048576.0,
                    floorHeap / 1048576.0, floorHeap > 0 ? r.peakHeap / floorHeap : 0.0);
      }
    }
    std::printf(
        "\nevery list with N children (targets at N = 10000 and 100000: time and peak heap of the "
        "call at most\n1.10 x the floor's; time per child flat from N = 1000 to 100000)\n");
    for (const auto& [name, results] : results_) {
      if (name.rfind("shape/", 0) != 0) continue;
      double perChildAt1000 = 0.0;
      for (const Result& r : results) {
        if (r.n == 1000) perChildAt1000 = counterOf(r, "call_ms") / 1000.0;
      }
      std::printf("  %s\n  %7s %9s %10s %10s %6s %9s %8s %11s %11s %6s\n", name.c_str(), "N",
                  "text MB", "call ms", "floor ms", "ratio", "us/child", "vs 1000", "call MiB",
                  "floor MiB", "ratio");
      for (const Result& r : results) {
        const double callMs = counterOf(r, "call_ms");
        const double floorHeap = counterOf(r, "floor_peak_heap");
        const double perChild = callMs / static_cast<double>(r.n);
        std::printf("  %7lld %9.1f %10.1f %10.1f %6.3f %9.3f %8.2f %11.1f %11.1f %6.3f\n",
                    static_cast<long long>(r.n), counterOf(r, "config_mb"), callMs,
                    counterOf(r, "floor_ms"), counterOf(r, "ratio"), perChild * 1e3,
                    perChildAt1000 > 0 ? perChild / perChildAt1000 : 0.0, r.peakHeap / 1048576.0,
                    floorHeap / 1048576.0, floorHeap > 0 ? r.peakHeap / floorHeap : 0.0);
      }
    }
  }

 private:
  struct Result;
  static double counterOf(const Result& r, const char* name) {
    const auto it = r.counters.find(name);
    return it == r.counters.end() ? 0.0 : it->second;
  }

  struct Result {
    double seconds = 0.0;
    double realSeconds = 0.0;
    std::int64_t n = 0;
    double peakHeap = 0.0;
    std::map<std::string, double> counters;
  };
  std::map<std::string, std::vector<Result>> results_;
};

std::string makeWorkFolder() {
  const std::string base =
      fs::is_directory("/dev/shm") ? std::string("/dev/shm") : fs::temp_directory_path().string();
  std::string pattern = base + "/paramtrans-bench.XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    std::exit(1);
  }
  return pattern;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  Setup& s = setup();
  const char* disk = std::getenv("PARAMTRANS_BENCH_DISK_DIR");
  s.work = makeWorkFolder();
  s.disk = (fs::absolute(disk != nullptr && *disk != '\0' ? fs::path(disk) : fs::current_path()) /
            fs::path(s.work).filename())
               .string();
  s.settings = fs::absolute(PARAMTRANS_EXAMPLES_DIR "/settings").string();
  for (const auto& entry : fs::directory_iterator(PARAMTRANS_EXAMPLES_DIR "/userconfig")) {
    if (entry.path().extension() == ".json") {
      s.configs[entry.path().stem().string()] = fs::absolute(entry.path()).string();
    }
  }
  fs::current_path(s.work);
  std::printf("working folder (tmpfs): %s\n", s.work.c_str());

  for (const auto& [name, path] : s.configs) {
    benchmark::RegisterBenchmark(("call/" + name).c_str(), callBenchmark, path)
        ->Unit(benchmark::kMicrosecond)
        ->Repetitions(5)
        ->DisplayAggregatesOnly(true);
    benchmark::RegisterBenchmark(("floor/" + name).c_str(), floorBenchmark, path)
        ->Unit(benchmark::kMicrosecond)
        ->Repetitions(5)
        ->DisplayAggregatesOnly(true);
    benchmark::RegisterBenchmark(("ratio/" + name).c_str(), ratioBenchmark, path)
        ->Unit(benchmark::kMicrosecond)
        ->Repetitions(5)
        ->DisplayAggregatesOnly(true);
  }
  const auto copper = s.configs.find("copper");
  if (copper != s.configs.end()) {
    const std::pair<const char*, std::string> places[] = {{"flush/tmpfs", s.work + "/out-flush"},
                                                          {"flush/disk", s.disk}};
    for (const auto& [name, folder] : places) {
      benchmark::RegisterBenchmark(name, flushBenchmark, copper->second, folder)
          ->Unit(benchmark::kMicrosecond)
          ->UseRealTime()
          ->Repetitions(5)
          ->DisplayAggregatesOnly(true);
    }
  }
  const struct {
    const char* example;
    const char* childKind;
  } scaled[] = {{"paper", "DOUBLE"}, {"copper", "SECTION"}};
  for (const auto& [example, childKind] : scaled) {
    const auto it = s.configs.find(example);
    if (it == s.configs.end()) continue;
    benchmark::RegisterBenchmark(("scaling/" + std::string(example)).c_str(), scalingBenchmark,
                                 it->second, childKind)
        ->RangeMultiplier(10)
        ->Range(10, 100000)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(3)
        ->DisplayAggregatesOnly(true);
  }

  for (const char* example : {"paper", "copper"}) {
    const auto it = s.configs.find(example);
    if (it == s.configs.end()) continue;
    benchmark::RegisterBenchmark(("shape/" + std::string(example)).c_str(), shapeBenchmark,
                                 it->second)
        ->RangeMultiplier(10)
        ->Range(1000, 100000)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
  }

  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printSummary();
  benchmark::Shutdown();

  std::error_code ignored;
  fs::current_path("/", ignored);
  fs::remove_all(s.work, ignored);
  fs::remove_all(s.disk, ignored);
  return 0;
}
