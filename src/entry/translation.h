#pragma once

namespace paramtrans {

// One whole translation: both documents loaded from settingsDir, the user config laid over
// them, both saved into outputDir, every step logged. True only when both were written. The
// JSON library's errors leave it to the caller. The library's exported entries are this
// function under the names and linkages their callers need (transParamsToSettings.cpp,
// cLinkageEntry.cpp).
bool translateParamsToSettings(const char* userConfigPath, const char* settingsDir,
                               const char* outputDir);

}  // namespace paramtrans
