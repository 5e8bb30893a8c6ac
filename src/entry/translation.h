#pragma once

namespace paramtrans {

namespace settings {
struct InspectSettings;
struct LearnSettings;
}  // namespace settings
namespace usercfg {
class StagedUserConfig;
}

// What a caller of runTranslation inside the project (the command-line driver) may
// look at during one translation, without a second read of its files. Each call does nothing
// unless overridden.
class TranslationHooks {
 public:
  virtual ~TranslationHooks() = default;
  // The user config staged from its text, with both settings documents as loaded: called once,
  // before the user config is imported, and only when it parsed.
  virtual void staged(const usercfg::StagedUserConfig& /*userConfig*/,
                      const settings::InspectSettings& /*inspect*/,
                      const settings::LearnSettings& /*learn*/) {}
  // The user config imported and its staged values freed; no document has been saved yet.
  virtual void beforeSaves() {}
};

// One whole translation: both documents loaded from settingsDir, the user config laid over
// them, both saved into outputDir, every step logged. True only when both were written. The
// JSON library's errors leave it to the caller. The library's exported entries are this
// function under the names and linkages their callers need (transParamsToSettings.cpp,
// cLinkageEntry.cpp).
bool runTranslation(const char* userConfigPath, const char* settingsDir, const char* outputDir,
                    TranslationHooks* hooks = nullptr);

}  // namespace paramtrans
