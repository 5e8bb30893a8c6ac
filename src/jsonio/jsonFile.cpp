#include "jsonio/jsonFile.h"

#include <iostream>
#include <iterator>
#include <new>
#include <utility>
#include <vector>

#include "files/fileSystem.h"
#include "jsonio/jsonInternals.h"
#include "jsonio/jsonSax.h"
#include "logging/log.h"

namespace paramtrans::jsonio {

namespace {

// Runs one file operation under the path as given and, when nothing could be opened there,
// once more under its GB2312 spelling, where the whole path has one. The failures of a first
// attempt that the second one mended are no failures of the operation: the caller's collector sees
// them only when both attempts failed.
template <typename Attempt>
bool underEitherSpelling(const std::string& path, Attempt attempt) {
  std::vector<files::FileFailure> failures;
  std::vector<files::FileNote> notes;
  bool done = false;
  {
    files::FileFailureCollector attempts;
    done = attempt(path);
    if (!done) {
      const std::string gb2312 = files::utf8PathToGb2312(path);
      // An ASCII path reads the same in both: the retry would open the same file again.
      done = !gb2312.empty() && gb2312 != path && attempt(gb2312);
    }
    if (!done) failures = attempts.failures();
    notes = attempts.notes();  // what was done to a file is told whatever the outcome
  }
  for (files::FileFailure& failure : failures) files::noteFileFailure(std::move(failure));
  for (files::FileNote& note : notes) files::noteFile(std::move(note));
  return done;
}

// The last member of an array or object; null for a value that holds none.
Json* lastMember(Json& value) {
  if (Json::array_t* array = value.get_ptr<Json::array_t*>()) {
    return array->empty() ? nullptr : &array->back();
  }
  if (Json::object_t* object = value.get_ptr<Json::object_t*>()) {
    return object->empty() ? nullptr : &std::prev(object->end())->second;
  }
  return nullptr;
}

void removeLastMember(Json& value) {
  if (Json::array_t* array = value.get_ptr<Json::array_t*>()) {
    array->pop_back();
  } else if (Json::object_t* object = value.get_ptr<Json::object_t*>()) {
    object->erase(std::prev(object->end()));
  }
}

// Empties a document without allocating. The JSON library's destructor first moves the
// members of an array or object into a vector that it allocates, inside a destructor that may
// not throw: a document destroyed because memory ran out would end the process. Removed one
// at a time from the last container down, each value holds no member when it goes, and its
// destructor allocates nothing.
void releaseWithoutAllocating(Json& root) noexcept {
  Json* from = &root;  // the root, or a container below it that still holds members
  for (;;) {
    Json* parent = nullptr;
    Json* node = from;
    while (Json* last = lastMember(*node)) {
      parent = node;
      node = last;
    }
    if (parent == nullptr) return;  // the root holds no member
    removeLastMember(*parent);
    from = lastMember(*parent) != nullptr ? parent : &root;
  }
}

}  // namespace

void parseJsonText(const std::string& text, Json& value) {
  Json parsed;
  try {
    JsonDocumentBuilder builder(parsed, true);
    parseJsonWith(text, builder);
  } catch (const std::bad_alloc&) {
    releaseWithoutAllocating(parsed);  // what was built so far
    throw;
  }
  value = std::move(parsed);
}

bool readUnderEitherSpelling(const std::string& path, std::string& text) {
  return underEitherSpelling(
      path, [&text](const std::string& spelling) { return files::readWholeFile(spelling, text); });
}

bool loadJsonText(const char* path, std::string& text) {
  const bool read = readUnderEitherSpelling(path, text);
  if (!read) logLine("loadJsonFile", std::string("load ") + path + " failed!");
  return read;
}

bool loadJsonFile(const char* path, Json& value) {
  std::string text;
  if (!loadJsonText(path, text)) return false;
  parseJsonText(text, value);
  return true;
}

bool saveJsonText(const char* path, const std::string& text, const files::FileIdentity& unread) {
  // Only a target that could not be created at all is tried again under the other spelling;
  // a save that failed later has already left the old document as it was.
  bool failedLate = false;
  const bool saved = underEitherSpelling(path, [&](const std::string& spelling) {
    if (failedLate) return false;
    const files::ReplaceOutcome outcome = files::replaceFileDurably(spelling, text, unread);
    failedLate = outcome == files::ReplaceOutcome::kFailed;
    return outcome == files::ReplaceOutcome::kReplaced;
  });
  if (saved) return true;
  const std::string message = std::string("save ") + path + " failed!";
  logLine("saveJsonFile", message);
  std::cout << message << std::endl;
  return false;
}

}  // namespace paramtrans::jsonio
