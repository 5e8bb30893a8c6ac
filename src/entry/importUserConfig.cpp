#include "entry/importUserConfig.h"

#include "convert/copper/CopperUserConfig.h"
#include "convert/paper/PaperUserConfig.h"
#include "logging/log.h"
#include "settings/inspect/InspectSettings.h"
#include "settings/learn/LearnSettings.h"
#include "settings/numbers.h"
#include "text/asciiCase.h"
#include "usercfg/paramParser.h"

namespace {

constexpr std::int32_t kCopper = 1;
constexpr std::int32_t kPaper = 2;

const std::vector<UserConfigVariant> kVariants = {{kCopper, "Copper"}, {kPaper, "Paper"}};

void log(const std::string& message) {
  logLine("importUserConfigToSettings", message);
}

}  // namespace

const std::vector<UserConfigVariant>& userConfigVariants() {
  return kVariants;
}

const UserConfigVariant* findUserConfigVariant(const std::string& lowerVersion) {
  for (const UserConfigVariant& variant : kVariants) {
    if (toLowerAscii(variant.name) == lowerVersion) return &variant;
  }
  return nullptr;
}

void applyLearnThreshold(const ParamNodePtr& contourizeMiddleThreshold, LearnSettings& learn) {
  if (const auto node = asDoubleNode(contourizeMiddleThreshold)) {
    learn.binarization.relativeLowThresh = roundThroughFloat(node->value);
  }
}

void importUserConfigToSettings(const nlohmann::json& userConfig, InspectSettings& inspect,
                                LearnSettings& learn) {
  const nlohmann::json& version = findMemberIgnoreCase(userConfig, "Version");
  if (!version.is_string()) {
    log("User config version is invalid.");
    return;
  }
  const std::string lowerVersion = toLowerAscii(version.get_ref<const std::string&>());
  const UserConfigVariant* variant = findUserConfigVariant(lowerVersion);
  if (variant == nullptr) {
    log("User config version is invalid.");
    return;
  }
  inspect.version = lowerVersion;

  if (variant->id == kCopper) {
    const CopperUserConfig config = readCopperUserConfig(userConfig);
    convertCopperUserConfig(inspect, config);
    applyLearnThreshold(config.general.contourizeMiddleThreshold, learn);
  } else {
    const PaperUserConfig config = readPaperUserConfig(userConfig);
    convertPaperUserConfig(inspect, config);
    applyLearnThreshold(config.general.contourizeMiddleThreshold, learn);
  }
  log("Import user config to inspect settings success.");
}
