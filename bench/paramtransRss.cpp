// One call, or its floor, as a process of its own, for the whole process's peak resident memory
// (scripts/bench.sh runs it under /usr/bin/time -v).
//
//   paramtrans_rss write EXAMPLE N CONFIG      the example with every list holding N children
//   paramtrans_rss call CONFIG SETTINGS OUT    one call of transParamsToSettings
//   paramtrans_rss floor CONFIG SETTINGS OUT   its floor: the three inputs parsed by the JSON
//                                              library, the two documents a call wrote into OUT
//                                              written again (read before the inputs are parsed)
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "benchFiles.h"
#include "largeConfigs.h"
#include "paramtrans/paramtrans.h"

namespace {

using Json = nlohmann::json;

using bench_files::readText;
// The floor writes as plainly as it can: the call's own replace is durable, the floor's is
// only a write, which flatters the floor a little.
using bench_files::writeText;

int usage() {
  std::fprintf(stderr,
               "usage: paramtrans_rss write EXAMPLE N CONFIG | call CONFIG SETTINGS OUT | floor "
               "CONFIG SETTINGS OUT\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) return usage();
  const std::string mode = argv[1];
  if (mode == "write") {
    return large_configs::writeEveryListConfig(argv[2], std::atoll(argv[3]), argv[4]) ? 0 : 1;
  }
  if (mode == "call") return transParamsToSettings(argv[2], argv[3], argv[4]) ? 0 : 1;
  if (mode != "floor") return usage();
  const std::string out = argv[4];
  const Json inspect = Json::parse(readText(out + "/PCBOnlineSettings.json"));
  const Json learn = Json::parse(readText(out + "/PCBLearnSettings.json"));
  std::vector<std::string> inputs = {argv[2]};
  for (const char* name : {"PCBOnlineSettings.json", "PCBLearnSettings.json"}) {
    const std::string path = std::string(argv[3]) + "/" + name;
    if (std::filesystem::exists(path)) inputs.push_back(path);
  }
  std::size_t members = 0;
  for (const std::string& input : inputs) {
    const Json parsed = Json::parse(readText(input));
    members += parsed.size();
  }
  writeText(out + "/floor-PCBOnlineSettings.json", inspect.dump(4) + "\n");
  writeText(out + "/floor-PCBLearnSettings.json", learn.dump(4) + "\n");
  return members > 0 ? 0 : 1;
}
