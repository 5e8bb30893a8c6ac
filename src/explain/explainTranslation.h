#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "explain/report/report.h"

namespace paramtrans::settings {
struct InspectSettings;
struct LearnSettings;
}  // namespace paramtrans::settings
namespace paramtrans::usercfg {
class StagedUserConfig;
}

// `paramtrans --explain`: runs the translation of a user config over the settings documents of
// a folder in memory, exactly as transParamsToSettings would, without writing a file or a log
// line, and tells the user what happened: the version recognised, how each document loaded,
// every setting changed, what each given parameter set, and every key, node, rank, word or
// sub-section that was skipped and why. The report is a model (report.h) that reportText and
// toJson render.

namespace paramtrans::explain {

struct Explanation {
  Report model;
  nlohmann::json report;           // the model as the JSON report, kept as the model changes
  nlohmann::json inspectDocument;  // the documents the translation writes
  nlohmann::json learnDocument;
  bool userConfigOpened = false;
  bool stopped = false;  // the translation raises an error (a value it cannot search)
  std::string error;
};

// A user config that is not valid JSON raises the JSON library's parse error, as the
// translation does.
// How much of the report to work out. The findings (the version, how each document loaded and
// every key, node, rank, word or sub-section not used) come cheaply from one run; what each
// parameter set and the changes to the documents take further runs and listings, which the
// driver's own warnings and --check do not need; kFindings makes no documents written.
// kMistakes is less again, for the driver's own warnings: the findings that are mistakes, none
// placed in the text but the version's (its text is scanned only when there is one), and none of
// the harmless ones (a parameter never used, a sub-section disabled, a child overwritten).
// kLoads is only how both settings documents load: the user config is not opened (the driver
// explains the translation's own staged config at once: explainStaged).
enum class Detail { kFull, kFindings, kMistakes, kLoads };

Explanation explainTranslation(const std::string& userConfigPath, const std::string& settingsDir,
                               Detail detail = Detail::kFull);

// What explainTranslation(…, Detail::kMistakes) adds to an explanation of Detail::kLoads,
// from the user config as the translation staged it over the settings documents as it loaded
// them: the driver's own warnings without a second parse. The text is read again only for the
// place of a version that names no variant or of a value that stops the translation.
// documents: whether to make the documents the translation writes (inspectDocument,
// learnDocument), which only the warnings of a run in place read.
void explainStaged(Explanation& explanation, const usercfg::StagedUserConfig& userConfig,
                   const settings::InspectSettings& inspect, const settings::LearnSettings& learn,
                   bool documents);

// Records the outcome of the real run into outputDir and checks that the documents written
// there are the ones explained.
void noteOutput(Explanation& explanation, const std::string& outputDir, bool written);
void noteOutputError(Explanation& explanation, const std::string& outputDir,
                     const std::string& error);

}  // namespace paramtrans::explain
