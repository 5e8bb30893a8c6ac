#include "convert/copper/CopperUserConfig.h"
#include "convert/paper/PaperUserConfig.h"
#include "convert/treeReader.h"

// The variants' readers over a user config's parsed document, by the same trees as the readers
// of a staged one. The library reads only the staged config; these are objects of their own
// (paramtrans_document_readers), for explain, the driver and the tests.

namespace paramtrans::convert {

CopperUserConfig readCopperUserConfig(const nlohmann::json& userConfig) {
  CopperUserConfig config;
  readTree(userConfig, copperUserConfigTree(), config);
  return config;
}

PaperUserConfig readPaperUserConfig(const nlohmann::json& userConfig) {
  PaperUserConfig config;
  readTree(userConfig, paperUserConfigTree(), config);
  return config;
}

}  // namespace paramtrans::convert
