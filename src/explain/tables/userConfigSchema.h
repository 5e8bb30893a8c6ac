#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

// `paramtrans --schema copper|paper`: a JSON Schema (draft 2020-12) of a variant's user config,
// generated from the variant's tree and conversion steps: its sections, sub-sections with
// "Enable", the node kind each parameter needs, the enum words and the settings each sets.

namespace paramtrans::explain {

// One schema for user configs of every variant: "Version" picks the variant's schema.
nlohmann::json userConfigSchema();

// The schema of the variant whose name equals variant ignoring case; null when there is none.
nlohmann::json userConfigSchema(const std::string& variant);

}  // namespace paramtrans::explain
