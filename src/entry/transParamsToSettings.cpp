#include "paramtrans/paramtrans.h"

#include <cstring>
#include <exception>

#include "entry/translation.h"

// The entry as C++ callers declare it: C++ linkage, so that a caller compiled with MSVC's
// /EHsc knows that it may throw. Its plain name, with C linkage, is in cLinkageEntry.cpp.
bool transParamsToSettings(const char* userConfigPath, const char* settingsDir,
                           const char* outputDir) {
  return paramtrans::runTranslation(userConfigPath, settingsDir, outputDir);
}

namespace paramtrans {
namespace {

// A UTF-8 continuation byte: 10xxxxxx.
bool continuesCharacter(char byte) {
  return (static_cast<unsigned char>(byte) & 0xC0u) == 0x80u;
}

// Copies text into the caller's buffer of size bytes, NUL-terminated. A text that does not fit
// is cut before the character that would not fit whole, so that the buffer never ends in part
// of a UTF-8 sequence (a text that is not UTF-8 is cut at the byte).
void copyErrorText(const char* text, char* buffer, size_t size) noexcept {
  if (buffer == nullptr || size == 0) return;
  size_t length = std::strlen(text);
  if (length >= size) {
    length = size - 1;
    size_t cut = length;
    while (cut > 0 && continuesCharacter(text[cut])) --cut;
    // text[cut] leads the character that the first byte left out belongs to: when that
    // character began inside the buffer, it goes whole.
    if (continuesCharacter(text[length]) && !continuesCharacter(text[cut])) length = cut;
  }
  std::memcpy(buffer, text, length);
  buffer[length] = '\0';
}

}  // namespace
}  // namespace paramtrans

int transParamsToSettingsWithStatus(const char* userConfigPath, const char* settingsDir,
                                    const char* outputDir, char* errorText,
                                    size_t errorTextSize) noexcept {
  paramtrans::copyErrorText("", errorText, errorTextSize);
  if (userConfigPath == nullptr || settingsDir == nullptr || outputDir == nullptr) {
    paramtrans::copyErrorText(userConfigPath == nullptr ? "userConfigPath is null"
                              : settingsDir == nullptr  ? "settingsDir is null"
                                                        : "outputDir is null",
                              errorText, errorTextSize);
    return PARAMTRANS_STOPPED;
  }
  try {
    return paramtrans::runTranslation(userConfigPath, settingsDir, outputDir)
               ? PARAMTRANS_WRITTEN
               : PARAMTRANS_NOT_WRITTEN;
  } catch (const std::exception& error) {
    paramtrans::copyErrorText(error.what(), errorText, errorTextSize);
  } catch (...) {
    paramtrans::copyErrorText("unknown exception", errorText, errorTextSize);
  }
  return PARAMTRANS_STOPPED;
}
