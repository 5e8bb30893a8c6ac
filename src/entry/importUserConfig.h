#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

struct InspectSettings;
struct LearnSettings;

// A user-config variant that the translator knows: its id and the "Version" text naming it.
struct UserConfigVariant {
  std::int32_t id;
  std::string name;
};

// The variants, in the order they are matched: built once when the library is loaded.
const std::vector<UserConfigVariant>& userConfigVariants();

// Applies a loaded user config to both records: recognises its variant by "Version", records it
// in inspect.version, runs the variant's reader and conversion, then sets the learn setting
// Binarization.relativeLowThresh from "General" / "ContourizeMiddleThreshold". Logs the outcome
// and reports nothing back. A value that the member lookup cannot search raises the JSON
// library's error 207, which passes to the caller.
void importUserConfigToSettings(const nlohmann::json& userConfig, InspectSettings& inspect,
                                LearnSettings& learn);
