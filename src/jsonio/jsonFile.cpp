#include "jsonio/jsonFile.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include <boost/filesystem.hpp>
#include <boost/locale/encoding.hpp>

#include "jsonio/nativePath.h"
#include "logging/log.h"

namespace fs = boost::filesystem;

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

// The library's own document builder, stopped when an array or object would open level
// kMaxJsonDepth + 1: the depth is counted while parsing, so no pass over the text comes first.
class DepthLimitedBuilder : public nlohmann::detail::json_sax_dom_parser<Json> {
 public:
  explicit DepthLimitedBuilder(Json& target)
      : nlohmann::detail::json_sax_dom_parser<Json>(target, true) {}

  bool start_object(std::size_t size) {
    return open() && nlohmann::detail::json_sax_dom_parser<Json>::start_object(size);
  }
  bool start_array(std::size_t size) {
    return open() && nlohmann::detail::json_sax_dom_parser<Json>::start_array(size);
  }
  bool end_object() {
    --depth_;
    return nlohmann::detail::json_sax_dom_parser<Json>::end_object();
  }
  bool end_array() {
    --depth_;
    return nlohmann::detail::json_sax_dom_parser<Json>::end_array();
  }

  bool tooDeep() const { return tooDeep_; }

 private:
  bool open() {
    tooDeep_ = ++depth_ > kMaxJsonDepth;
    return !tooDeep_;
  }

  int depth_ = 0;
  bool tooDeep_ = false;
};

bool openForReading(const fs::path& path, std::ifstream& stream) {
  // A stream opens a folder without complaint on some systems; a folder is no file to read.
  boost::system::error_code error;
  if (fs::is_directory(path, error)) return false;
  stream.open(path.string(), std::ios::in | std::ios::binary);
  return stream.is_open();
}

bool readWholeFile(const std::string& path, std::string& text) {
  std::ifstream stream;
  if (!openForReading(toNativePath(path), stream) &&
      !openForReading(toNativePath(utf8PathToGb2312(path)), stream)) {
    return false;
  }
  std::ostringstream buffer;
  buffer << stream.rdbuf();
  text = buffer.str();
  return true;
}

// Whether the target may be replaced: a missing file may be created, an existing one must be
// a file that we may write (opening it to append changes nothing in it).
bool targetWritable(const fs::path& target) {
  // The status query reports "not found" as an error too; only other errors forbid a save.
  boost::system::error_code error;
  const fs::file_status status = fs::status(target, error);
  if (status.type() == fs::file_not_found) return true;
  if (error || fs::is_directory(status)) return false;
  std::ofstream probe(target.string(), std::ios::out | std::ios::app | std::ios::binary);
  return probe.is_open();
}

enum class SaveOutcome { notOpened, failed, replaced };

// Writes text into a new temporary file beside target and moves it over target. notOpened
// when the file cannot be created there (the caller may retry under another spelling of the
// path); failed when writing, flushing, closing or renaming went wrong after that.
SaveOutcome replaceFile(const fs::path& target, const std::string& text) {
  if (!target.has_filename() || !targetWritable(target)) return SaveOutcome::notOpened;
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  boost::system::error_code error;
  if (!fs::is_directory(folder, error)) return SaveOutcome::notOpened;

  const fs::path temporary =
      folder /
      fs::unique_path("." + target.filename().string() + ".%%%%-%%%%-%%%%-%%%%.tmp", error);
  if (error) return SaveOutcome::notOpened;
  bool written = false;
  {
    std::ofstream out(temporary.string(), std::ios::out | std::ios::trunc);
    if (!out.is_open()) return SaveOutcome::notOpened;
    out << text << '\n';
    out.flush();
    out.close();
    written = !out.fail();
  }
  if (written) {
    const fs::file_status old = fs::status(target, error);
    if (!error && fs::exists(old)) fs::permissions(temporary, old.permissions(), error);
    error.clear();
    fs::rename(temporary, target, error);
    written = !error;
  }
  if (!written) fs::remove(temporary, error);
  return written ? SaveOutcome::replaced : SaveOutcome::failed;
}

}  // namespace

void parseJsonText(const std::string& text, Json& value) {
  // Not strict: whatever follows the first complete value is ignored.
  Json parsed;
  DepthLimitedBuilder builder(parsed);
  Json::sax_parse(text.begin(), text.end(), &builder, Json::input_format_t::json, false);
  if (builder.tooDeep()) {
    const size_t tooDeep = findTooDeepNesting(text);
    throw Json::parse_error::create(
        101, tooDeep == std::string::npos ? text.size() : tooDeep,
        "syntax error while parsing value - nesting depth exceeds the limit of " +
            std::to_string(kMaxJsonDepth),
        nullptr);
  }
  value = std::move(parsed);
}

bool loadJsonFile(const char* path, Json& value) {
  std::string text;
  if (!readWholeFile(path, text)) {
    logLine("loadJsonFile", std::string("load ") + path + " failed!");
    return false;
  }
  parseJsonText(text, value);
  return true;
}

bool saveJsonFile(const char* path, const Json& value) {
  // Serialise before touching the disk: a type error for text that is not valid UTF-8
  // leaves as it is, and every file stays as it was.
  const std::string text = value.dump(4);
  SaveOutcome outcome = replaceFile(toNativePath(path), text);
  if (outcome == SaveOutcome::notOpened) {
    outcome = replaceFile(toNativePath(utf8PathToGb2312(path)), text);
  }
  if (outcome == SaveOutcome::replaced) return true;
  const std::string message = std::string("save ") + path + " failed!";
  logLine("saveJsonFile", message);
  std::cout << message << std::endl;
  return false;
}

std::string utf8PathToGb2312(const std::string& path) {
  try {
    return boost::locale::conv::from_utf<char>(path, "GB2312", boost::locale::conv::skip);
  } catch (const std::exception&) {
    return std::string();  // no converter for the character set: nothing to retry with
  }
}
