#pragma once

// The import's steps over a user config's document or its staged form, written once: both read
// "Version", pick the variant, read and convert its record and log alike.
// importStagedUserConfig.cpp makes the import of a staged config, which the library calls;
// importUserConfigDocument.cpp the import of a document, which only explain, the driver and the
// tests link.

#include <string>

#include <nlohmann/json.hpp>

#include "convert/copper/CopperUserConfig.h"
#include "convert/paper/PaperUserConfig.h"
#include "entry/importUserConfig.h"
#include "logging/log.h"
#include "settings/inspect/InspectSettings.h"
#include "settings/learn/LearnSettings.h"
#include "text/asciiCase.h"
#include "usercfg/paramParser.h"
#include "usercfg/stagedUserConfig.h"

namespace paramtrans::import_steps {

inline void logOutcome(const std::string& message) {
  logLine("importUserConfigToSettings", message);
}

// The root of a user config, where "Version" is looked up.
inline const nlohmann::json& rootOf(const nlohmann::json& userConfig) {
  return userConfig;
}
inline usercfg::StagedValue rootOf(const usercfg::StagedUserConfig& userConfig) {
  return userConfig.root();
}

// The text of "Version" when it is a string, else null.
inline const std::string* textOf(const nlohmann::json& value) {
  return value.is_string() ? &value.get_ref<const std::string&>() : nullptr;
}
inline const std::string* textOf(const usercfg::StagedValue& value) {
  return value.is_string() ? &value.text() : nullptr;
}

// The variants' records, read from a document or from a staged user config.
inline convert::CopperUserConfig copperOf(const nlohmann::json& userConfig) {
  return convert::readCopperUserConfig(userConfig);
}
inline convert::CopperUserConfig copperOf(const usercfg::StagedUserConfig& userConfig) {
  return convert::readStagedCopperUserConfig(userConfig);
}
inline convert::PaperUserConfig paperOf(const nlohmann::json& userConfig) {
  return convert::readPaperUserConfig(userConfig);
}
inline convert::PaperUserConfig paperOf(const usercfg::StagedUserConfig& userConfig) {
  return convert::readStagedPaperUserConfig(userConfig);
}

// One import over a document or a staged user config: the same steps, the same lookups.
template <class UserConfig>
void importFrom(const UserConfig& userConfig, settings::InspectSettings& inspect,
                settings::LearnSettings& learn) {
  using usercfg::findMemberIgnoreCase;
  const auto& version = findMemberIgnoreCase(rootOf(userConfig), "Version");
  const std::string* versionText = textOf(version);
  if (versionText == nullptr) {
    logOutcome("User config version is invalid.");
    return;
  }
  const std::string lowerVersion = text::toLowerAscii(*versionText);
  const UserConfigVariant* variant = findUserConfigVariant(lowerVersion);
  if (variant == nullptr) {
    logOutcome("User config version is invalid.");
    return;
  }
  inspect.version = lowerVersion;

  if (variant->id == kCopperVariant) {
    const convert::CopperUserConfig config = copperOf(userConfig);
    convert::convertCopperUserConfig(inspect, learn, config);
  } else {
    const convert::PaperUserConfig config = paperOf(userConfig);
    convert::convertPaperUserConfig(inspect, learn, config);
  }
  logOutcome("Import user config to inspect settings success.");
}

}  // namespace paramtrans::import_steps
