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

// The length of the UTF-8 character that starts text (of left bytes), or 0 when it starts
// with a byte that is not part of one: a stray continuation byte, a lead byte whose sequence is
// cut (the JSON library's parse error quotes the bytes it read, and may end inside a
// character), an overlong form, a surrogate or a code point past U+10FFFF.
size_t characterLength(const unsigned char* text, size_t left) noexcept {
  const unsigned char lead = text[0];
  if (lead < 0x80u) return 1;
  size_t length = 0;
  if (lead >= 0xC2u && lead <= 0xDFu) {
    length = 2;
  } else if (lead >= 0xE0u && lead <= 0xEFu) {
    length = 3;
  } else if (lead >= 0xF0u && lead <= 0xF4u) {
    length = 4;
  } else {
    return 0;
  }
  if (left < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((text[i] & 0xC0u) != 0x80u) return 0;
  }
  const unsigned char second = text[1];
  if ((lead == 0xE0u && second < 0xA0u) || (lead == 0xEDu && second > 0x9Fu) ||
      (lead == 0xF0u && second < 0x90u) || (lead == 0xF4u && second > 0x8Fu)) {
    return 0;
  }
  return length;
}

// Copies text into the caller's buffer of size bytes, NUL-terminated and valid UTF-8 for
// callers that decode it strictly (C#, Python): each byte that is not part of a UTF-8
// character is written as "\xHH". A text that does not fit is cut before the first character
// (or escaped byte) that would not fit whole.
void copyErrorText(const char* text, char* buffer, size_t size) noexcept {
  if (buffer == nullptr || size == 0) return;
  static const char kHex[] = "0123456789ABCDEF";
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  const size_t total = std::strlen(text);
  size_t written = 0;
  for (size_t read = 0; read < total;) {
    const size_t length = characterLength(bytes + read, total - read);
    const size_t needed = length == 0 ? 4 : length;
    if (written + needed > size - 1) break;
    if (length == 0) {
      buffer[written] = '\\';
      buffer[written + 1] = 'x';
      buffer[written + 2] = kHex[bytes[read] >> 4];
      buffer[written + 3] = kHex[bytes[read] & 0x0Fu];
      read += 1;
    } else {
      std::memcpy(buffer + written, text + read, length);
      read += length;
    }
    written += needed;
  }
  buffer[written] = '\0';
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
