#include "jsonio/jsonFile.h"

#include <iostream>
#include <utility>
#include <vector>

#include "jsonio/fileSystem.h"
#include "jsonio/jsonSax.h"
#include "logging/log.h"

namespace jsonio = paramtrans::jsonio;

namespace {

// Offset just past the bracket that opens level kMaxJsonDepth + 1 of the first value, or
// npos when the first value stays within the limit. Strings are skipped with their escapes.
// Only run once a document was found too deep, to name the place in the error.
size_t findTooDeepNesting(const std::string& text) {
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    switch (c) {
      case '"':
        inString = true;
        if (depth == 0) return std::string::npos;  // the first value is a string
        break;
      case '[':
      case '{':
        if (++depth > kMaxJsonDepth) return i + 1;
        break;
      case ']':
      case '}':
        if (--depth <= 0) return std::string::npos;  // the first value is complete
        break;
      case ' ':
      case '\t':
      case '\n':
      case '\r':
        break;
      default:
        if (depth == 0 && static_cast<unsigned char>(c) < 0x80) return std::string::npos;
        break;  // a byte-order mark before the value, or a scalar inside it
    }
  }
  return std::string::npos;
}

// The place just before offset as the library's parser counts it for its own errors: lines
// end at each line feed, and the column is the number of bytes read on the current line.
nlohmann::detail::position_t placeOf(const std::string& text, size_t offset) {
  nlohmann::detail::position_t place;
  place.chars_read_total = offset;
  size_t lineStart = 0;
  for (size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n') {
      ++place.lines_read;
      lineStart = i + 1;
    }
  }
  place.chars_read_current_line = offset - lineStart;
  return place;
}

// Runs one file operation under the path as given and, when nothing could be opened there,
// once more under its GB2312 spelling. The failures of a first attempt that the second one
// mended are no failures of the operation: the caller's collector sees them only when both
// attempts failed.
template <typename Attempt>
bool underEitherSpelling(const std::string& path, Attempt attempt) {
  std::vector<jsonio::FileFailure> failures;
  std::vector<jsonio::FileNote> notes;
  bool done = false;
  {
    jsonio::FileFailureCollector attempts;
    done = attempt(path);
    if (!done) {
      const std::string gb2312 = jsonio::utf8PathToGb2312(path);
      // An ASCII path reads the same in both: the retry would open the same file again.
      done = gb2312 != path && attempt(gb2312);
    }
    if (!done) failures = attempts.failures();
    notes = attempts.notes();  // what was done to a file is told whatever the outcome
  }
  for (jsonio::FileFailure& failure : failures) jsonio::noteFileFailure(std::move(failure));
  for (jsonio::FileNote& note : notes) jsonio::noteFile(std::move(note));
  return done;
}

}  // namespace

void raiseTooDeepNesting(const std::string& text) {
  const size_t tooDeep = findTooDeepNesting(text);
  throw Json::parse_error::create(
      101, placeOf(text, tooDeep == std::string::npos ? text.size() : tooDeep),
      "syntax error while parsing value - nesting depth exceeds the limit of " +
          std::to_string(kMaxJsonDepth),
      nullptr);
}

void parseJsonText(const std::string& text, Json& value) {
  Json parsed;
  nlohmann::detail::json_sax_dom_parser<Json> builder(parsed, true);
  parseJsonWith(text, builder);
  value = std::move(parsed);
}

bool loadJsonText(const char* path, std::string& text) {
  const bool read = underEitherSpelling(
      path, [&text](const std::string& spelling) { return jsonio::readWholeFile(spelling, text); });
  if (!read) logLine("loadJsonFile", std::string("load ") + path + " failed!");
  return read;
}

bool loadJsonFile(const char* path, Json& value) {
  std::string text;
  if (!loadJsonText(path, text)) return false;
  parseJsonText(text, value);
  return true;
}

bool saveJsonFile(const char* path, const Json& value) {
  // Serialise before touching the disk: a type error for text that is not valid UTF-8
  // leaves as it is, and every file stays as it was.
  return saveJsonText(path, value.dump(4));
}

bool saveJsonText(const char* path, const std::string& text,
                  const paramtrans::jsonio::FileIdentity& unread) {
  // Only a target that could not be created at all is tried again under the other spelling;
  // a save that failed later has already left the old document as it was.
  bool failedLate = false;
  const bool saved = underEitherSpelling(path, [&](const std::string& spelling) {
    if (failedLate) return false;
    const jsonio::ReplaceOutcome outcome = jsonio::replaceFileDurably(spelling, text, unread);
    failedLate = outcome == jsonio::ReplaceOutcome::kFailed;
    return outcome == jsonio::ReplaceOutcome::kReplaced;
  });
  if (saved) return true;
  const std::string message = std::string("save ") + path + " failed!";
  logLine("saveJsonFile", message);
  std::cout << message << std::endl;
  return false;
}

std::string utf8PathToGb2312(const std::string& path) {
  return jsonio::utf8PathToGb2312(path);
}
