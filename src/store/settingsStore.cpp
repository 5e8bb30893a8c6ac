#include "store/settingsStore.h"

#include "jsonio/reloadGuard.h"
#include "settings/inspect/InspectSettings.h"
#include "settings/learn/LearnSettings.h"

namespace paramtrans::store {

using jsonio::loadJsonText;
using jsonio::loadWithLastWriteTimeChecking;
using jsonio::saveJsonText;
using settings::InspectSettings;
using settings::inspectSettingsFromText;
using settings::inspectSettingsText;
using settings::LearnSettings;
using settings::learnSettingsFromText;
using settings::learnSettingsText;

namespace {

std::string documentPath(const char* directory, const char* fileName) {
  return toBackslashPath(directory) + "\\\\" + fileName;
}

}  // namespace

std::string toBackslashPath(const char* directory) {
  std::string path;
  for (const char* c = directory; *c != '\0'; ++c) {
    if (*c == '/') {
      path += "\\\\";
    } else {
      path += *c;
    }
  }
  return path;
}

std::string inspectSettingsPath(const char* directory) {
  return documentPath(directory, kInspectSettingsFileName);
}

std::string learnSettingsPath(const char* directory) {
  return documentPath(directory, kLearnSettingsFileName);
}

// Each document is read from its text without building it first; a text that is not valid
// JSON raises the parse error before any field is set.
bool readInspectSettingsFile(const std::string& path, InspectSettings& settings) {
  std::string text;
  if (!loadJsonText(path.c_str(), text)) return false;
  inspectSettingsFromText(text, settings);
  return true;
}

bool readLearnSettingsFile(const std::string& path, LearnSettings& settings) {
  std::string text;
  if (!loadJsonText(path.c_str(), text)) return false;
  learnSettingsFromText(text, settings);
  return true;
}

bool loadInspectSettings(InspectSettings& settings, const char* directory) {
  return loadWithLastWriteTimeChecking(inspectSettingsPath(directory), settings.loadRecord,
                                       readInspectSettingsFile, settings);
}

bool loadLearnSettings(LearnSettings& settings, const char* directory) {
  return loadWithLastWriteTimeChecking(learnSettingsPath(directory), settings.loadRecord,
                                       readLearnSettingsFile, settings);
}

// The text is made first, so an error in making it leaves every file as it was. A document
// that the load found but could not read whole is kept beside it before it is replaced.
bool saveInspectSettings(const InspectSettings& settings, const char* directory) {
  const std::string text = inspectSettingsText(settings);
  return saveJsonText(inspectSettingsPath(directory).c_str(), text, settings.loadRecord.unread);
}

bool saveLearnSettings(const LearnSettings& settings, const char* directory) {
  const std::string text = learnSettingsText(settings);
  return saveJsonText(learnSettingsPath(directory).c_str(), text, settings.loadRecord.unread);
}

}  // namespace paramtrans::store
