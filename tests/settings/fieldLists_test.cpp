// The field lists themselves: no two fields of a document share a key path, neither as read
// nor as written (a repeated key would read one member into two fields, or write one over the
// other). The check is one more visitor of the protocol, listing every path a document can hold.
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "settings/inspect/InspectSettings.h"
#include "settings/inspect/inspectSettingsFields.h"
#include "settings/learn/LearnSettings.h"
#include "settings/learn/learnSettingsFields.h"
#include "text/keyPath.h"

using paramtrans::settings::InspectSettings;
using paramtrans::settings::LearnSettings;
using paramtrans::settings::mapInspectSettings;
using paramtrans::settings::mapLearnSettings;

namespace {

// Counts every field's key path as read and as written; a keyed map's items stand as one
// item "*", a list's elements as one element "[*]".
class PathCounter {
 public:
  using Counts = std::map<std::string, int>;

  PathCounter(Counts& read, Counts& written) : read_(&read), written_(&written) {}

  template <typename Field>
  void field(const char* key, const Field&) {
    count(key, key);
  }
  void floatSwitch(const char* key, const std::optional<bool>&) { count(key, key); }
  template <typename Field>
  void writeOnly(const char* key, const Field&) {
    ++(*written_)[paramtrans::text::joinKeyPath(writePrefix_, key)];
  }
  template <typename Fn>
  void section(const char* key, Fn&& fn) {
    sectionAs(key, key, fn);
  }
  template <typename Fn>
  void sectionAs(const char* readKey, const char* writeKey, Fn&& fn) {
    PathCounter inner = child(readKey, writeKey);
    fn(inner);
  }
  template <class Element, class NewElement, class MapElement>
  void list(const char* key, const std::vector<Element>&, NewElement newElement,
            MapElement mapElement) {
    count(key, key);
    PathCounter inner = child(key, key).child("[*]", "[*]");
    const Element element = newElement();
    mapElement(inner, element);
  }
  template <class Mapping, class MapValue>
  void keyedMap(const char* key, const Mapping&, MapValue mapValue) {
    count(key, key);
    PathCounter inner = child(key, key).child("*", "*");
    const auto item = Mapping::newValue();
    mapValue(inner, item);
  }

 private:
  PathCounter child(const char* readKey, const char* writeKey) const {
    PathCounter inner = *this;
    inner.readPrefix_ = paramtrans::text::joinKeyPath(readPrefix_, readKey);
    inner.writePrefix_ = paramtrans::text::joinKeyPath(writePrefix_, writeKey);
    return inner;
  }
  void count(const char* readKey, const char* writeKey) {
    ++(*read_)[paramtrans::text::joinKeyPath(readPrefix_, readKey)];
    ++(*written_)[paramtrans::text::joinKeyPath(writePrefix_, writeKey)];
  }

  Counts* read_;
  Counts* written_;
  std::string readPrefix_, writePrefix_;
};

TEST(FieldLists, NoTwoFieldsShareAKeyPath) {
  const struct {
    const char* document;
    void (*walk)(PathCounter&);
    std::size_t atLeast;  // paths a walk that skipped most of the list would not reach
  } cases[] = {
      {"inspect",
       [](PathCounter& io) {
         const InspectSettings s;
         mapInspectSettings(io, s);
       },
       150},
      {"learn",
       [](PathCounter& io) {
         const LearnSettings s;
         mapLearnSettings(io, s);
       },
       40},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.document);
    PathCounter::Counts read, written;
    PathCounter io(read, written);
    c.walk(io);
    EXPECT_GE(written.size(), c.atLeast);
    for (const PathCounter::Counts* counts : {&read, &written}) {
      for (const auto& [path, n] : *counts) EXPECT_EQ(n, 1) << path;
    }
  }
}

}  // namespace
