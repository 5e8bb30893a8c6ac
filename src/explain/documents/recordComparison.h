#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "explain/report/report.h"
#include "jsonio/jsonBasics.h"

namespace paramtrans::settings {
struct InspectSettings;
struct LearnSettings;
}  // namespace paramtrans::settings

// Two records of one type compared field by field without listing either, for the runs of
// `paramtrans --explain` that tell what a parameter or a switch reaches: one record's field
// list (the protocol of settings/fieldIo.h) is walked and each value's counterpart found in the
// other at the same place (list elements by index, keyed-map entries by document key). A key
// path is made only for what differs. A tape of a record's walk (its steps point into the
// record) finds the field, list or entry at a key path, so that what a run wrote can be shown
// without a listing; an outline tape leaves the lists' elements out.

namespace paramtrans::explain {

// How the fields of one type, held by address in a tape, are compared and written.
struct FieldOps {
  bool (*present)(const void* field);
  bool (*same)(const void* a, const void* b);  // as written: both absent, or equal values
  Json (*write)(const void* field);            // of a present field
  bool single;                                 // a 32-bit float (or a pair), written widened
};

class RecordTape {
 public:
  enum class Kind : std::uint8_t { kField, kSection, kList, kElement, kMap, kEntry };

  struct Step {
    Kind kind = Kind::kField;
    bool written = true;          // an entry: false when its rank has no name (it is not written)
    std::size_t end = 0;          // the step after everything inside this one
    std::string_view key;         // as written: a field's, section's (its written name), list's or
                                  // map's key; empty for an element and an entry (see entryKey)
    const void* field = nullptr;  // a field: its value in the record
    const FieldOps* ops = nullptr;
    // A list: its element count. An entry: its key (see entryKey).
    std::size_t index = 0;
  };

  // What a tape holds at a key path.
  struct Found {
    Kind kind = Kind::kField;   // kField, kList or kEntry
    std::size_t size = 0;       // a list's element count
    std::optional<Json> value;  // a present field's written value
    bool single = false;        // a 32-bit float field (or a pair of them)
  };

  const std::vector<Step>& steps() const { return steps_; }
  // An entry's document key: its rank's name, or "[rank r]" when the rank has none.
  const std::string& entryKey(const Step& entry) const { return entryKeys_[entry.index]; }

  // The first field, list or entry in walk order whose key path is path ("LineDetector.
  // criterions.default.nick[0].begin"); nothing when there is none.
  std::optional<Found> find(std::string_view path) const;

 private:
  friend class TapeRecorder;
  friend RecordTape outlineOf(const settings::InspectSettings& settings);

  std::vector<Step> steps_;
  std::vector<std::string> entryKeys_;
};

// The tape of a record. It points into the record: the record must outlive it and stay where
// it is, and the tape tells the record's state at the time of each comparison or look-up.
RecordTape tapeOf(const settings::InspectSettings& settings);
// The tape without what lies inside the lists' elements: find() finds nothing there.
RecordTape outlineOf(const settings::InspectSettings& settings);
RecordTape tapeOf(const settings::LearnSettings& settings);

// A change that compareRecords tells.
struct RecordChange {
  std::string key;
  ChangeKind kind = ChangeKind::kValue;
  bool written = true;  // false: inside a criterion entry whose rank has no name
};

// The changed fields of after against before, as diffListings(listFields(before),
// listFields(after)) tells them, in its order, with their keys, kinds and whether they are
// written: a list of another length, then its elements
// one by one against absent ones; an entry that before lacks ("entry inserted") with its
// fields against the new-entry defaults; an entry whose rank has no name once, as such, and
// nothing inside an inserted one. What only before holds is not reported.
std::vector<RecordChange> compareRecords(const settings::InspectSettings& before,
                                         const settings::InspectSettings& after);

// The keys that compareRecords' changes come to, each once, in order: a value's key up to its
// first '[' (a list's elements are told by the list's key), other changes' as they are. Past
// the first of a list's elements that tells its key, elements that hold no list or map are not
// walked: they can tell nothing new.
std::vector<std::string> reachedKeys(const settings::InspectSettings& before,
                                     const settings::InspectSettings& after);

}  // namespace paramtrans::explain
