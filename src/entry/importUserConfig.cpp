#include "entry/importUserConfig.h"

#include "convert/copper/CopperUserConfig.h"
#include "convert/paper/PaperUserConfig.h"
#include "logging/log.h"
#include "settings/inspect/InspectSettings.h"
#include "settings/learn/LearnSettings.h"
#include "text/asciiCase.h"
#include "usercfg/paramParser.h"
#include "usercfg/stagedUserConfig.h"

namespace paramtrans {

using convert::convertCopperUserConfig;
using convert::convertPaperUserConfig;
using convert::CopperUserConfig;
using convert::PaperUserConfig;
using convert::readCopperUserConfig;
using convert::readPaperUserConfig;
using convert::readStagedCopperUserConfig;
using convert::readStagedPaperUserConfig;
using settings::InspectSettings;
using settings::LearnSettings;
using text::toLowerAscii;
using usercfg::findMemberIgnoreCase;

namespace {

constexpr std::int32_t kCopper = 1;
constexpr std::int32_t kPaper = 2;

const std::vector<UserConfigVariant> kVariants = {{kCopper, "Copper"}, {kPaper, "Paper"}};

void log(const std::string& message) {
  logLine("importUserConfigToSettings", message);
}

using paramtrans::usercfg::StagedUserConfig;
using paramtrans::usercfg::StagedValue;

// The root of a user config, where "Version" is looked up.
const nlohmann::json& rootOf(const nlohmann::json& userConfig) {
  return userConfig;
}
StagedValue rootOf(const StagedUserConfig& userConfig) {
  return userConfig.root();
}

// The text of "Version" when it is a string, else null.
const std::string* textOf(const nlohmann::json& value) {
  return value.is_string() ? &value.get_ref<const std::string&>() : nullptr;
}
const std::string* textOf(const StagedValue& value) {
  return value.is_string() ? &value.text() : nullptr;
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

namespace {

// The variants' records, read from a document or from a staged user config.
CopperUserConfig copperOf(const nlohmann::json& userConfig) {
  return readCopperUserConfig(userConfig);
}
CopperUserConfig copperOf(const StagedUserConfig& userConfig) {
  return readStagedCopperUserConfig(userConfig);
}
PaperUserConfig paperOf(const nlohmann::json& userConfig) {
  return readPaperUserConfig(userConfig);
}
PaperUserConfig paperOf(const StagedUserConfig& userConfig) {
  return readStagedPaperUserConfig(userConfig);
}

// One import over a document or a staged user config: the same steps, the same lookups.
template <class UserConfig>
void importFrom(const UserConfig& userConfig, InspectSettings& inspect, LearnSettings& learn) {
  const auto& version = findMemberIgnoreCase(rootOf(userConfig), "Version");
  const std::string* versionText = textOf(version);
  if (versionText == nullptr) {
    log("User config version is invalid.");
    return;
  }
  const std::string lowerVersion = toLowerAscii(*versionText);
  const UserConfigVariant* variant = findUserConfigVariant(lowerVersion);
  if (variant == nullptr) {
    log("User config version is invalid.");
    return;
  }
  inspect.version = lowerVersion;

  if (variant->id == kCopper) {
    const CopperUserConfig config = copperOf(userConfig);
    convertCopperUserConfig(inspect, learn, config);
  } else {
    const PaperUserConfig config = paperOf(userConfig);
    convertPaperUserConfig(inspect, learn, config);
  }
  log("Import user config to inspect settings success.");
}

}  // namespace

void importUserConfigToSettings(const nlohmann::json& userConfig, InspectSettings& inspect,
                                LearnSettings& learn) {
  importFrom(userConfig, inspect, learn);
}

void importStagedUserConfigToSettings(const StagedUserConfig& userConfig, InspectSettings& inspect,
                                      LearnSettings& learn) {
  importFrom(userConfig, inspect, learn);
}

}  // namespace paramtrans
