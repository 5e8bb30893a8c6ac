#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "explain/report/report.h"
#include "explain/source/sourceMap.h"
#include "usercfg/stagedUserConfig.h"

namespace paramtrans::settings {
struct InspectSettings;
struct LearnSettings;
}  // namespace paramtrans::settings

// The findings on a user config, for `paramtrans --explain`: the version it names, and every
// key, node, rank, word or sub-section of a variant's tree that the translation does not use
// and why, each at its key path and (when the text was scanned) its place.

namespace paramtrans::explain {

using settings::InspectSettings;
using settings::LearnSettings;

// The version the user config names, as the import recognises it: variant and lowerVersion
// are set when it names one; a version that names none is a finding in notUsed.
VersionOutcome explainVersion(const nlohmann::json& userConfig, std::string& variant,
                              std::string& lowerVersion, std::vector<Finding>& notUsed,
                              const SourceMap* source);

// Reads the user config as the variant's reader does and converts it over after (the learn
// setting over afterLearn), as the import does, adding the findings to report.notUsed (the
// harmless ones only withHarmless) and, withUses, what each parameter and switch set to
// report.used. loaded is the inspect settings as loaded. False, with the error, when the
// reader raises.
template <class Record>
bool explainVariant(const nlohmann::json& userConfig, const InspectSettings& loaded,
                    InspectSettings& after, LearnSettings& afterLearn, Report& report,
                    bool withUses, bool withHarmless, const SourceMap* source, std::string& error);

// The findings on what the staging of the user config's text remarked and the walk over its
// document cannot see, appended to notUsed: each member given again under the same name (the
// document keeps the later one only), at its key, with the key of the one read instead.
void addRemarkFindings(const std::vector<usercfg::Remark>& remarks, std::vector<Finding>& notUsed);

// Puts the findings in the order of the text, by line and column, as compilers print theirs;
// those without a place keep their order after them.
void sortByPlace(std::vector<Finding>& findings);

// Of the findings of one reason on the children of one list, keeps the first kShownAlike and
// tells the rest by one finding with their count (Finding::leftOut), where the first of them
// stood: two million children overwritten alike are four findings, not two million.
inline constexpr std::size_t kShownAlike = 3;
void summariseAlike(std::vector<Finding>& findings);

// Gives a finding its severity and, when source holds it, its place: the key of the member it
// is about (focus nullptr), its value (focus ""), or the value of the member focus inside that
// value, or else the key.
void placeFinding(Finding& finding, const SourceMap* source, const char* focus);

}  // namespace paramtrans::explain
