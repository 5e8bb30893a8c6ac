#include "explain/explainTranslation.h"

#include <exception>
#include <optional>

#include "convert/userConfigPlaces.h"
#include "explain/documents/documentDiff.h"
#include "explain/documents/documentLoad.h"
#include "explain/documents/settingsExplain.h"
#include "explain/findings/userConfigFindings.h"
#include "explain/report/wording.h"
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

// Gives null for a file that is missing, unreadable or not JSON, so a comparison with it simply
// fails instead of throwing.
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
void render(Explanation& ex) {
  ex.report = toJson(ex.model);
}

// The findings on a staged user config and the translation over after and afterLearn (the
// settings as loaded, inspect among them): false when it stops with an error. A config the
// caller hands over (owned) is freed once read, before the text is read again for the places.
bool explainUserConfig(Explanation& ex, const usercfg::StagedUserConfig& userConfig,
                       const InspectSettings& inspect, InspectSettings& afterInspect,
                       LearnSettings& afterLearn, Detail detail,
                       usercfg::StagedUserConfig* owned = nullptr) {
  const bool full = detail == Detail::kFull;
  const bool mistakesOnly = detail == Detail::kMistakes;
  Report& r = ex.model;
  const std::string& userConfigPath = r.userConfig;
  std::string variant;
  std::string lowerVersion;
  // Without places but the version's and those of values that stop the translation, the
  // findings of the driver's own warnings are neither sorted nor summarised.
  FindingList findings(!mistakesOnly);
  bool rootRefused = false;
  try {
    r.version = explainVersion(userConfig, variant, lowerVersion, findings);
  } catch (const std::exception& e) {
    ex.stopped = true;
    ex.error = e.what();
    rootRefused = true;
    r.version.emplace();
    r.version->rootIs = describeShape(userConfig.root().shape());
    r.version->line = std::string("the user config is ") + r.version->rootIs +
                      ", not an object: the member lookup cannot search it";
  }
  if (!variant.empty()) {
    afterInspect.version = lowerVersion;
    bool converted = true;
    if (variant == VariantTables<CopperUserConfig>::kName) {
      converted = explainVariant<CopperUserConfig>(userConfig, inspect, afterInspect, afterLearn, r,
                                                   findings, full, !mistakesOnly, ex.error);
    } else if (variant == VariantTables<PaperUserConfig>::kName) {
      converted = explainVariant<PaperUserConfig>(userConfig, inspect, afterInspect, afterLearn, r,
                                                  findings, full, !mistakesOnly, ex.error);
    } else {
      // A variant without tables here cannot be explained; say so rather than report a run
      // that did not happen.
      converted = false;
      ex.error = "no explanation for the " + variant + " variant";
    }
    ex.stopped = !converted;
  }
  if (!mistakesOnly) addDuplicateFindings(userConfig.remarks(), findings);
  if (owned != nullptr) *owned = usercfg::StagedUserConfig();  // freed before the text is read

  // The driver's own warnings place only a version that names no variant and the values that
  // stop the translation (their text is read only then).
  const bool stopped = ex.stopped;
  const auto placed = [mistakesOnly, stopped](const Finding& finding) {
    return !mistakesOnly || finding.aboutVersion() ||
           (stopped && finding.reason == Reason::kNotSearchable);
  };
  std::optional<std::string> text;
  if (!mistakesOnly || rootRefused || ex.stopped || !r.version->recognised) {
    text = textOf(userConfigPath);
  }
  if (rootRefused && text) r.version->rootAt = locatePlaces(*text, {PlaceQuery()})[0].value;
  findings.finish(text ? &*text : nullptr, r.notUsed, placed);
  text.reset();

  r.translation.emplace();
  if (ex.stopped) {
    r.translation->stopped = true;
    r.translation->error = ex.error;
    r.translation->line = "the translation stops with an error and writes nothing: " + ex.error;
    return false;
  }
  return true;
}

}  // namespace

Explanation explainTranslation(const std::string& userConfigPath, const std::string& settingsDir,
                               Detail detail) {
  const bool full = detail == Detail::kFull;
  Explanation ex;
  Report& r = ex.model;
  r.userConfig = userConfigPath;
  r.settingsDir = settingsDir;

  const SettingsFolder loaded = loadFolderAndExplain(settingsDir, r.documents);
  if (detail == Detail::kLoads) {
    r.translation.emplace();
    render(ex);
    return ex;
  }
  const InspectSettings& inspect = loaded.inspect;
  const LearnSettings& learn = loaded.learn;

  // The user config staged from its text as the translation stages it; the text is read again
  // at the end for the places of the findings, once the staged values are gone.
  usercfg::StagedUserConfig userConfig;
  {
    std::string text;
    ex.userConfigOpened = readText(userConfigPath, text);
    if (ex.userConfigOpened) {
      userConfig = usercfg::StagedUserConfig::stage(text, convert::userConfigPlaces());
    }
  }
  if (!ex.userConfigOpened) {
    r.version.emplace();
    r.version->line = "the user config " + userConfigPath +
                      " cannot be opened: nothing is translated and nothing written";
    render(ex);
    return ex;
  }

  InspectSettings afterInspect = inspect;
  LearnSettings afterLearn = learn;
  if (!explainUserConfig(ex, userConfig, inspect, afterInspect, afterLearn, detail, &userConfig)) {
    render(ex);
    return ex;
  }
  // The documents written, which the findings alone (--check) do not need.
  if (detail == Detail::kFindings) {
    render(ex);
    return ex;
  }
  inspectSettingsToJson(afterInspect, ex.inspectDocument);
  learnSettingsToJson(afterLearn, ex.learnDocument);
  if (!full) {
    render(ex);
    return ex;
  }
  // Against the files as they stand: what a load leaves out is a change as much as what the
  // user config sets.
  r.changes.push_back({kInspectSettingsFileName,
                       diffWithFile(loaded.inspectFile, r.documents[0], listFields(inspect),
                                    afterInspect, ex.inspectDocument)});
  r.changes.push_back(
      {kLearnSettingsFileName, diffWithFile(loaded.learnFile, r.documents[1], listFields(learn),
                                            afterLearn, ex.learnDocument)});
  render(ex);
  return ex;
}

void explainStaged(Explanation& ex, const usercfg::StagedUserConfig& userConfig,
                   const InspectSettings& inspect, const LearnSettings& learn, bool documents) {
  ex.userConfigOpened = true;
  ex.model.translation.reset();
  InspectSettings afterInspect = inspect;
  LearnSettings afterLearn = learn;
  if (explainUserConfig(ex, userConfig, inspect, afterInspect, afterLearn, Detail::kMistakes) &&
      documents) {
    inspectSettingsToJson(afterInspect, ex.inspectDocument);
    learnSettingsToJson(afterLearn, ex.learnDocument);
  }
  render(ex);
}

void noteOutput(Explanation& ex, const std::string& outputDir, bool written) {
  OutputOutcome& out = ex.model.output.emplace();
  out.dir = outputDir;
  out.written = written;
  if (!written) {
    out.line = "the documents were not (all) written to " + outputDir + "; the log says why";
  } else {
    // The files are compared as parsed JSON, so indentation and member order make no difference.
    // The learn file is read back only if the inspect file matched.
    const bool matches = !ex.stopped &&
                         readBack(inspectSettingsPath(outputDir.c_str())) == ex.inspectDocument &&
                         readBack(learnSettingsPath(outputDir.c_str())) == ex.learnDocument;
    out.matches = matches;
    out.line = "both documents written to " + outputDir +
               (matches ? std::string(", as explained above")
                        : std::string("; they differ from the documents explained above (did a "
                                      "file change during the run?)"));
  }
  // Replaces this one member and leaves the rest of the report as it was rendered.
  ex.report["output"] = toJson(out);
}

// Leaves written and matches untouched: after an exception the files are not read back, and the
// error text stands in for a comparison.
void noteOutputError(Explanation& ex, const std::string& outputDir, const std::string& error) {
  OutputOutcome& out = ex.model.output.emplace();
  out.dir = outputDir;
  out.error = error;
  out.line = "the translation into " + outputDir + " stopped with an error: " + error;
  ex.report["output"] = toJson(out);
}

}  // namespace paramtrans::explain
