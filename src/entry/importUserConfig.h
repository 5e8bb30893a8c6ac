#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "jsonio/jsonBasics.h"

namespace paramtrans::settings {
struct InspectSettings;
struct LearnSettings;
}  // namespace paramtrans::settings
namespace paramtrans::usercfg {
class StagedUserConfig;
}  // namespace paramtrans::usercfg

namespace paramtrans {

// A user-config variant that the translator knows: its id and the "Version" text naming it.
struct UserConfigVariant {
  std::int32_t id;
  std::string name;
};

// The ids of the variants.
inline constexpr std::int32_t kCopperVariant = 1;
inline constexpr std::int32_t kPaperVariant = 2;

// The variants, in the order they are matched: built once when the library is loaded.
const std::vector<UserConfigVariant>& userConfigVariants();

// The first variant whose lower-cased name equals the lower-cased version text, or null.
const UserConfigVariant* findUserConfigVariant(const std::string& lowerVersion);

// Applies a loaded user config to both records: recognises its variant by "Version", records it
// in inspect.version, runs the variant's reader and conversion, which also sets the learn setting
// Binarization.relativeLowThresh from "General" / "ContourizeMiddleThreshold". Logs the outcome
// and reports nothing back. A value that the member lookup cannot search raises the JSON
// library's error 207, which passes to the caller.
void importUserConfigToSettings(const Json& userConfig, settings::InspectSettings& inspect,
                                settings::LearnSettings& learn);

// The same import of a user config staged from its text (usercfg/stagedUserConfig.h): the same
// records, log lines and error 207, without the user config's document.
void importStagedUserConfigToSettings(const usercfg::StagedUserConfig& userConfig,
                                      settings::InspectSettings& inspect,
                                      settings::LearnSettings& learn);

}  // namespace paramtrans
