#include "entry/translation.h"

#include <string>

#include "convert/userConfigPlaces.h"
#include "entry/importUserConfig.h"
#include "files/fileSystem.h"
#include "jsonio/jsonFile.h"
#include "logging/log.h"
#include "settings/inspect/InspectSettings.h"
#include "settings/learn/LearnSettings.h"
#include "store/settingsStore.h"
#include "usercfg/stagedUserConfig.h"

namespace paramtrans {

using jsonio::loadJsonText;
using settings::InspectSettings;
using settings::LearnSettings;
using store::loadInspectSettings;
using store::loadLearnSettings;
using store::saveInspectSettings;
using store::saveLearnSettings;

namespace {

void log(const std::string& message) {
  logLine("transParamsToSettings", message);
}

const char* outcome(bool succeeded) {
  return succeeded ? " success." : " failed.";
}

}  // namespace

// Both documents are loaded before the user config is opened, so the import changes only what
// it sets and every other field passes from settingsDir to outputDir as loaded. No error of the
// JSON library is caught here: a user config that cannot be parsed or imported leaves to the
// caller, and nothing more is written.
bool runTranslation(const char* userConfigPath, const char* settingsDir, const char* outputDir,
                    TranslationHooks* hooks) {
  log("Start transform");

  InspectSettings inspectSettings;
  LearnSettings learnSettings;

  const bool inspectLoaded = loadInspectSettings(inspectSettings, settingsDir);
  log(std::string("From ") + settingsDir + " load inspect settings json" + outcome(inspectLoaded));
  const bool learnLoaded = loadLearnSettings(learnSettings, settingsDir);
  log(std::string("From ") + settingsDir + " load learn settings json" + outcome(learnLoaded));

  {
    // The user config's node tree is built as its text is parsed, so its document never exists
    // beside the tree; the text is gone once it is parsed.
    usercfg::StagedUserConfig userConfig;
    {
      std::string text;
      if (!loadJsonText(userConfigPath, text)) {
        log(std::string("Load json file ") + userConfigPath + " faild.");
        Tracewell::sync();
        return false;
      }
      userConfig = usercfg::StagedUserConfig::stage(text, convert::userConfigPlaces());
    }
    log(std::string("Load json file ") + userConfigPath + " success.");

    if (hooks != nullptr) hooks->staged(userConfig, inspectSettings, learnSettings);
    importStagedUserConfigToSettings(userConfig, inspectSettings, learnSettings);
  }
  if (hooks != nullptr) hooks->beforeSaves();

  // The two saves hold one lock on the output folder: translations into one folder at once
  // leave the pair of one of them, never a document of each. The learn document is attempted
  // also when the inspect document could not be written.
  const files::FolderLock outputLock(outputDir);
  const bool inspectSaved = saveInspectSettings(inspectSettings, outputDir);
  log(std::string("Save inspect settings json to ") + outputDir + outcome(inspectSaved));
  const bool learnSaved = saveLearnSettings(learnSettings, outputDir);
  log(std::string("Save learn settings json to ") + outputDir + outcome(learnSaved));

  Tracewell::sync();
  return inspectSaved && learnSaved;
}

}  // namespace paramtrans
