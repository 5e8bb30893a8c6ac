#include "explain/explainTranslation.h"

#include <exception>
#include <optional>

#include "convert/userConfigPlaces.h"
#include "explain/documents/documentDiff.h"
#include "explain/documents/documentLoad.h"
#include "explain/documents/settingsExplain.h"
#include "explain/findings/userConfigFindings.h"
#include "explain/source/sourceMap.h"
#include "explain/tables/variantTables.h"
#include "files/fileSystem.h"
#include "jsonio/jsonFile.h"
#include "settings/inspect/InspectSettings.h"
#include "settings/learn/LearnSettings.h"
#include "store/settingsStore.h"

namespace paramtrans::explain {

using convert::CopperUserConfig;
using convert::PaperUserConfig;
using jsonio::loadJsonFile;
using settings::InspectSettings;
using settings::inspectSettingsToJson;
using settings::LearnSettings;
using settings::learnSettingsToJson;
using store::inspectSettingsPath;
using store::kInspectSettingsFileName;
using store::kLearnSettingsFileName;
using store::learnSettingsPath;

namespace {

// The user config's text as the loader read it, for the places of the findings.
std::optional<std::string> textOf(const std::string& userConfigPath) {
  std::string text;
  if (paramtrans::jsonio::readUnderEitherSpelling(userConfigPath, text)) return text;
  return std::nullopt;
}

std::optional<SourceMap> sourceOf(const std::string& userConfigPath) {
  const std::optional<std::string> text = textOf(userConfigPath);
  if (!text) return std::nullopt;
  return SourceMap(*text);
}

Json readBack(const std::string& path) {
  Json document;
  if (!readable(path)) return document;
  try {
    loadJsonFile(path.c_str(), document);
  } catch (const std::exception&) {
    document = Json();
  }
  return document;
}

// The explanation as its JSON report: the model is complete.
Explanation& rendered(Explanation& ex) {
  ex.report = toJson(ex.model);
  return ex;
}

}  // namespace

Explanation explainTranslation(const std::string& userConfigPath, const std::string& settingsDir,
                               Detail detail) {
  const bool full = detail == Detail::kFull;
  const bool mistakesOnly = detail == Detail::kMistakes;
  Explanation ex;
  Report& r = ex.model;
  r.userConfig = userConfigPath;
  r.settingsDir = settingsDir;

  const SettingsFolder loaded = loadFolderAndExplain(settingsDir, r.documents);
  if (detail == Detail::kLoads) {
    r.translation.emplace();
    return rendered(ex);
  }
  const InspectSettings& inspect = loaded.inspect;
  const LearnSettings& learn = loaded.learn;

  Json userConfig;
  ex.userConfigOpened =
      readable(userConfigPath) && loadJsonFile(userConfigPath.c_str(), userConfig);
  // The text again, for the places of the findings. Without places but the version's, a text is
  // scanned only for a version finding, which comes before any other.
  // What the staging of the text remarks, which the document cannot show (a key given twice).
  std::optional<SourceMap> source;
  std::vector<usercfg::Remark> remarks;
  if (ex.userConfigOpened && !mistakesOnly) {
    if (const std::optional<std::string> text = textOf(userConfigPath)) {
      source.emplace(*text);
      remarks = usercfg::StagedUserConfig::stage(*text, convert::userConfigPlaces()).remarks();
    }
  }
  const SourceMap* places = source ? &*source : nullptr;
  if (!ex.userConfigOpened) {
    r.version.emplace();
    r.version->line = "the user config " + userConfigPath +
                      " cannot be opened: nothing is translated and nothing written";
    return rendered(ex);
  }

  InspectSettings afterInspect = inspect;
  LearnSettings afterLearn = learn;
  std::string variant;
  std::string lowerVersion;
  try {
    r.version = explainVersion(userConfig, variant, lowerVersion, r.notUsed, places);
  } catch (const std::exception& e) {
    ex.stopped = true;
    ex.error = e.what();
    r.version.emplace();
    r.version->rootIs = describeType(userConfig);
    r.version->line = std::string("the user config is ") + r.version->rootIs +
                      ", not an object: the member lookup cannot search it";
    if (!source) source = sourceOf(userConfigPath);
    if (source) r.version->rootAt = source->valueAt(Json::array());
  }
  if (mistakesOnly && !r.notUsed.empty()) {
    source = sourceOf(userConfigPath);
    for (Finding& finding : r.notUsed) {
      placeFinding(finding, source ? &*source : nullptr, finding.parameter.empty() ? nullptr : "");
    }
  }
  if (!variant.empty()) {
    afterInspect.version = lowerVersion;
    bool converted = true;
    if (variant == VariantTables<CopperUserConfig>::kName) {
      converted = explainVariant<CopperUserConfig>(userConfig, inspect, afterInspect, afterLearn, r,
                                                   full, !mistakesOnly, places, ex.error);
    } else if (variant == VariantTables<PaperUserConfig>::kName) {
      converted = explainVariant<PaperUserConfig>(userConfig, inspect, afterInspect, afterLearn, r,
                                                  full, !mistakesOnly, places, ex.error);
    } else {
      // A variant without tables here cannot be explained; say so rather than report a run
      // that did not happen.
      converted = false;
      ex.error = "no explanation for the " + variant + " variant";
    }
    ex.stopped = !converted;
  }
  // A value the member lookup cannot search stops the translation: its place is told also when
  // no other finding is placed.
  if (mistakesOnly && ex.stopped) {
    if (!source) source = sourceOf(userConfigPath);
    for (Finding& finding : r.notUsed) {
      if (finding.reason == Reason::kNotSearchable && !finding.at) {
        placeFinding(finding, source ? &*source : nullptr, "");
      }
    }
  }

  addRemarkFindings(remarks, r.notUsed);
  if (places != nullptr) {
    sortByPlace(r.notUsed);
    summariseAlike(r.notUsed);
  }

  r.translation.emplace();
  if (ex.stopped) {
    r.translation->stopped = true;
    r.translation->error = ex.error;
    r.translation->line = "the translation stops with an error and writes nothing: " + ex.error;
    return rendered(ex);
  }
  userConfig = Json();  // read no more: freed before the documents written are made
  inspectSettingsToJson(afterInspect, ex.inspectDocument);
  learnSettingsToJson(afterLearn, ex.learnDocument);
  if (!full) return rendered(ex);
  // Against the files as they stand: what a load leaves out is a change as much as what the
  // user config sets.
  r.changes.push_back({kInspectSettingsFileName,
                       diffWithFile(loaded.inspectFile, r.documents[0], listFields(inspect),
                                    listFields(afterInspect), ex.inspectDocument)});
  r.changes.push_back(
      {kLearnSettingsFileName, diffWithFile(loaded.learnFile, r.documents[1], listFields(learn),
                                            listFields(afterLearn), ex.learnDocument)});
  return rendered(ex);
}

void noteOutput(Explanation& ex, const std::string& outputDir, bool written) {
  OutputOutcome& out = ex.model.output.emplace();
  out.dir = outputDir;
  out.written = written;
  if (!written) {
    out.line = "the documents were not (all) written to " + outputDir + "; the log says why";
  } else {
    const bool matches = !ex.stopped &&
                         readBack(inspectSettingsPath(outputDir.c_str())) == ex.inspectDocument &&
                         readBack(learnSettingsPath(outputDir.c_str())) == ex.learnDocument;
    out.matches = matches;
    out.line = "both documents written to " + outputDir +
               (matches ? std::string(", as explained above")
                        : std::string("; they differ from the documents explained above (did a "
                                      "file change during the run?)"));
  }
  ex.report["output"] = toJson(out);
}

void noteOutputError(Explanation& ex, const std::string& outputDir, const std::string& error) {
  OutputOutcome& out = ex.model.output.emplace();
  out.dir = outputDir;
  out.error = error;
  out.line = "the translation into " + outputDir + " stopped with an error: " + error;
  ex.report["output"] = toJson(out);
}

}  // namespace paramtrans::explain
