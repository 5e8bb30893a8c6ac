#include "explain/documents/recordComparison.h"

#include <new>
#include <set>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "explain/documents/fieldListing.h"
#include "settings/fieldIo.h"
#include "settings/inspect/InspectSettings.h"
#include "settings/inspect/inspectSettingsFields.h"
#include "settings/learn/LearnSettings.h"
#include "settings/learn/learnSettingsFields.h"
#include "text/keyPath.h"

namespace paramtrans::explain {

namespace {

using paramtrans::settings::FieldRule;
using Kind = RecordTape::Kind;
using Step = RecordTape::Step;

template <typename Field>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <typename Field>
bool isPresent(const void* field) {
  return FieldRule<Field>::present(*static_cast<const Field*>(field));
}

// Equal as written. An optional value is written by a rule that tells its values apart (a
// float widened to a double, an integer as one), so the values themselves are compared; any
// other kind of field by its written JSON.
template <typename Field>
bool isSame(const void* a, const void* b) {
  const Field& x = *static_cast<const Field*>(a);
  const Field& y = *static_cast<const Field*>(b);
  const bool present = FieldRule<Field>::present(x);
  if (present != FieldRule<Field>::present(y)) return false;
  if (!present) return true;
  if constexpr (IsOptional<Field>::value) {
    return *x == *y;
  } else {
    return FieldRule<Field>::write(x) == FieldRule<Field>::write(y);
  }
}

template <typename Field>
Json written(const void* field) {
  return FieldRule<Field>::write(*static_cast<const Field*>(field));
}

template <typename Field>
const FieldOps& fieldOps() {
  using OptionalFloatPair = std::optional<std::pair<float, float>>;
  static const FieldOps ops{
      &isPresent<Field>, &isSame<Field>, &written<Field>,
      std::is_same_v<Field, std::optional<float>> || std::is_same_v<Field, OptionalFloatPair>};
  return ops;
}

}  // namespace

// The visitor that records a record's walk (the protocol of settings/fieldIo.h) into a tape.
class TapeRecorder : public settings::AsWritten<TapeRecorder> {
 public:
  // outline: the lists' elements left out.
  explicit TapeRecorder(RecordTape& tape, bool outline = false) : tape_(tape), outline_(outline) {}

  template <typename Field>
  void field(const char* key, const Field& value) {
    Step step;
    step.key = key;
    step.field = &value;
    step.ops = &fieldOps<Field>();
    step.end = tape_.steps_.size() + 1;
    tape_.steps_.push_back(step);
  }

  template <typename Fn>
  void section(const char* key, Fn&& fn) {
    const std::size_t at = open(Kind::kSection, key);
    fn(*this);
    close(at);
  }

  template <class Element, class NewElement, class MapElement>
  void list(const char* key, const std::vector<Element>& list, NewElement /*newElement*/,
            MapElement mapElement) {
    const std::size_t at = open(Kind::kList, key);
    tape_.steps_[at].index = list.size();
    if (outline_) {
      close(at);
      return;
    }
    for (const Element& element : list) {
      const std::size_t elementAt = open(Kind::kElement, {});
      mapElement(*this, element);
      close(elementAt);
    }
    close(at);
  }

  template <class Mapping, class MapValue>
  void keyedMap(const char* key, const Mapping& mapping, MapValue mapValue) {
    const std::size_t at = open(Kind::kMap, key);
    mapping.forEachItem([&](const std::string* name, const auto& itemKey, const auto& value) {
      const std::size_t entryAt = open(Kind::kEntry, {});
      tape_.steps_[entryAt].written = name != nullptr;
      tape_.steps_[entryAt].index = tape_.entryKeys_.size();
      tape_.entryKeys_.push_back(listedEntryKey(name, itemKey));
      mapValue(*this, value);
      close(entryAt);
    });
    close(at);
  }

 private:
  std::size_t open(Kind kind, std::string_view key) {
    Step step;
    step.kind = kind;
    step.key = key;
    tape_.steps_.push_back(step);
    return tape_.steps_.size() - 1;
  }
  void close(std::size_t at) { tape_.steps_[at].end = tape_.steps_.size(); }

  RecordTape& tape_;
  bool outline_;
};

namespace {

// Where a key that follows a container's path starts: joinKeyPath puts a dot between them
// unless the container is the root or the key is an index.
std::size_t childKeyStart(std::string_view path, std::size_t prefix, std::string_view key) {
  const bool dot = prefix != 0 && (key.empty() || key.front() != '[');
  if (!dot) return prefix;
  return prefix < path.size() && path[prefix] == '.' ? prefix + 1 : std::string_view::npos;
}

// Whether path, of which the first prefix characters are a container's path, goes on with
// key: the length of the child's path when it does, else npos.
std::size_t matchChild(std::string_view path, std::size_t prefix, std::string_view key) {
  const std::size_t start = childKeyStart(path, prefix, key);
  if (start == std::string_view::npos || path.compare(start, key.size(), key) != 0) {
    return std::string_view::npos;
  }
  return start + key.size();
}

}  // namespace

std::optional<RecordTape::Found> RecordTape::find(std::string_view path) const {
  // A depth-first walk into the steps whose paths begin the one looked for, in walk order: the
  // first step found is the one a listing would give first. A step's descendants' paths all
  // begin with its own and go on with '.' or '[', so no other step can hold the path.
  struct Walk {
    const RecordTape& tape;
    std::string_view path;
    std::optional<Found> found;

    bool children(std::size_t from, std::size_t to, std::size_t prefix, bool elements) {
      std::size_t element = 0;
      for (std::size_t i = from; i < to; i = tape.steps_[i].end, ++element) {
        const Step& step = tape.steps_[i];
        std::string key;
        std::string_view view = step.key;
        if (elements) {
          key = paramtrans::text::indexKey(element);
          view = key;
        } else if (step.kind == Kind::kEntry) {
          view = tape.entryKey(step);
        }
        const std::size_t length = matchChild(path, prefix, view);
        if (length == std::string_view::npos) continue;
        if (length == path.size() && step.kind != Kind::kSection && step.kind != Kind::kMap &&
            step.kind != Kind::kElement) {
          found = describe(step);
          return true;
        }
        if (length < path.size() && path[length] != '.' && path[length] != '[') continue;
        if (children(i + 1, step.end, length, step.kind == Kind::kList)) return true;
      }
      return false;
    }

    static Found describe(const Step& step) {
      Found found;
      found.kind = step.kind;
      if (step.kind == Kind::kList) found.size = step.index;
      if (step.kind == Kind::kField) {
        found.single = step.ops->single;
        if (step.ops->present(step.field)) found.value = step.ops->write(step.field);
      }
      return found;
    }
  };
  Walk walk{*this, path, std::nullopt};
  walk.children(0, steps_.size(), 0, false);
  return walk.found;
}

RecordTape tapeOf(const settings::InspectSettings& settings) {
  RecordTape tape;
  TapeRecorder recorder(tape);
  settings::mapInspectSettings(recorder, settings);
  return tape;
}

RecordTape tapeOf(const settings::LearnSettings& settings) {
  RecordTape tape;
  TapeRecorder recorder(tape);
  settings::mapLearnSettings(recorder, settings);
  return tape;
}

RecordTape outlineOf(const settings::InspectSettings& settings) {
  RecordTape tape;
  TapeRecorder recorder(tape, true);
  settings::mapInspectSettings(recorder, settings);
  return tape;
}

namespace {

// One key of a path: a member name or an element's index.
struct Segment {
  std::string_view key;
  std::size_t index = 0;
  bool isIndex = false;
};

// What a walk of two records tells as it goes: the path walked, the changes, and (for
// reachedKeys) the keys they come to.
class PairWalk {
 public:
  // collapse: tell the keys as reachedKeys does, and leave the rest of a list's elements once
  // they can tell nothing new.
  PairWalk(const char* afterRoot, const char* beforeRoot, std::size_t rootSize, bool collapse)
      : afterRoot_(afterRoot), beforeRoot_(beforeRoot), rootSize_(rootSize), collapse_(collapse) {}

  void push(std::string_view key) { path_.push_back(Segment{key}); }
  void pushIndex(std::size_t index) { path_.push_back(Segment{{}, index, true}); }
  void pop() { path_.pop_back(); }

  bool unwritten() const { return unwritten_; }
  void setUnwritten(bool unwritten) { unwritten_ = unwritten; }

  // A change at key of the container walked. Inside an entry that is not written, the entry
  // is told once instead, by the path up to its key.
  void changed(std::string_view key, ChangeKind kind) {
    push(key);
    std::string path = pathText();
    pop();
    if (unwritten_) {
      std::string entry = path.substr(0, path.find(']') + 1);
      if (!unwrittenTold_.insert(entry).second) return;
      tell(std::move(entry), ChangeKind::kEntry, false);
    } else {
      tell(std::move(path), kind, true);
    }
  }
  // An entry that before lacks, at the path walked.
  void entryInserted(bool written) { tell(pathText(), ChangeKind::kEntry, written); }

  // The key that the value changes inside the elements of the list walked come to, when the
  // rest of its elements can be left once it is told: nothing when the keys are not collapsed,
  // the list is inside another's element or in an entry that is not written.
  std::optional<std::string> collapsedKey() const {
    if (!collapse_ || unwritten_) return std::nullopt;
    std::string path = pathText();
    if (path.find('[') != std::string::npos) return std::nullopt;
    return path;
  }
  bool told(const std::string& key) const { return toldKeys_.count(key) != 0; }
  std::size_t toldCount() const { return keys_.size(); }

  // The counterpart in before of a part of the record walked in after, given the part being
  // walked (after) and its counterpart (before: null when before has none): the part at the
  // same place. A part outside the one walked is looked for in the whole record (the rank
  // table that names a map's entries).
  template <typename T>
  const T* counterpart(const T& part, const char* after, const char* before,
                       std::size_t size) const {
    const char* at = reinterpret_cast<const char*>(&part);
    if (at >= after && at + sizeof(T) <= after + size) {
      return before == nullptr ? nullptr
                               : std::launder(reinterpret_cast<const T*>(before + (at - after)));
    }
    if (at >= afterRoot_ && at + sizeof(T) <= afterRoot_ + rootSize_) {
      return std::launder(reinterpret_cast<const T*>(beforeRoot_ + (at - afterRoot_)));
    }
    throw std::logic_error("a field list names a value outside its record");
  }

  std::vector<RecordChange> changes() { return std::move(changes_); }
  std::vector<std::string> keys() { return std::move(keys_); }

 private:
  void tell(std::string key, ChangeKind kind, bool written) {
    if (!collapse_) {
      changes_.push_back(RecordChange{std::move(key), kind, written});
      return;
    }
    if (kind == ChangeKind::kValue) {
      const std::size_t bracket = key.find('[');
      if (bracket != std::string::npos) key.resize(bracket);
    }
    if (toldKeys_.insert(key).second) keys_.push_back(std::move(key));
  }

  // The keys joined as joinKeyPath joins them, into one string.
  std::string pathText() const {
    std::string path;
    for (const Segment& segment : path_) {
      if (segment.isIndex) {
        path += paramtrans::text::indexKey(segment.index);
        continue;
      }
      if (!path.empty() && (segment.key.empty() || segment.key.front() != '[')) path += '.';
      path += segment.key;
    }
    return path;
  }

  const char* afterRoot_;
  const char* beforeRoot_;
  std::size_t rootSize_;
  bool collapse_;
  std::vector<Segment> path_;
  bool unwritten_ = false;  // inside an entry, of both records, whose rank has no name
  std::set<std::string> unwrittenTold_;
  std::vector<RecordChange> changes_;
  std::vector<std::string> keys_;
  std::set<std::string> toldKeys_;
};

// The visitor (the protocol of settings/fieldIo.h) that walks after and finds each of its
// values' counterpart in before at the same place: the same member of the same part (the
// record, an element of the same index, the entry of the same document key). Parts of one
// type lay out their members alike, so a member's counterpart is at the same offset in the
// counterpart part. before_ null: before has no such part, and its values are absent.
class PairWalker : public settings::AsWritten<PairWalker> {
 public:
  PairWalker(PairWalk& walk, const void* after, const void* before, std::size_t size)
      : walk_(walk),
        after_(static_cast<const char*>(after)),
        before_(static_cast<const char*>(before)),
        size_(size) {}

  template <typename Field>
  void field(const char* key, const Field& value) {
    if (const Field* was = counterpart(value)) {
      if (!isSame<Field>(was, &value)) walk_.changed(key, ChangeKind::kValue);
    } else if (FieldRule<Field>::present(value)) {
      walk_.changed(key, ChangeKind::kValue);
    }
  }

  template <typename Fn>
  void section(const char* key, Fn&& fn) {
    walk_.push(key);
    fn(*this);
    walk_.pop();
  }

  template <class Element, class NewElement, class MapElement>
  void list(const char* key, const std::vector<Element>& list, NewElement /*newElement*/,
            MapElement mapElement) {
    const std::vector<Element>* was = counterpart(list);
    const std::size_t oldSize = was != nullptr ? was->size() : 0;
    if (oldSize != list.size()) walk_.changed(key, ChangeKind::kList);
    walk_.push(key);
    // Once the key the elements' changes come to is told, the rest of them can tell nothing new
    // if they hold no list or map (what one holds, all do: one field list walks them).
    const std::optional<std::string> collapsed =
        list.size() > 1 ? walk_.collapsedKey() : std::nullopt;
    bool flatElements = true;
    std::size_t toldBefore = static_cast<std::size_t>(-1);
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (i > 0 && collapsed && flatElements && walk_.toldCount() != toldBefore) {
        if (walk_.told(*collapsed)) break;
        toldBefore = walk_.toldCount();
      }
      PairWalker element(walk_, &list[i], i < oldSize ? &(*was)[i] : nullptr, sizeof(Element));
      walk_.pushIndex(i);
      mapElement(element, list[i]);
      walk_.pop();
      flatElements = element.flat_;
    }
    walk_.pop();
    flat_ = false;
  }

  template <class Mapping, class MapValue>
  void keyedMap(const char* key, const Mapping& mapping, MapValue mapValue) {
    using Entry = std::remove_const_t<decltype(Mapping::newValue())>;
    flat_ = false;
    // before's entries by document key, in its order.
    std::vector<std::pair<std::string, const Entry*>> entries;
    if (const auto* map = counterpart(mapping.items())) {
      const Mapping old(*counterpart(mapping.ranks()), *map);
      old.forEachItem([&](const std::string* name, const auto& itemKey, const auto& value) {
        entries.emplace_back(listedEntryKey(name, itemKey), &value);
      });
    }
    walk_.push(key);
    std::size_t next = 0;
    mapping.forEachItem([&](const std::string* name, const auto& itemKey, const auto& value) {
      const std::string entryKey = listedEntryKey(name, itemKey);
      // The next entry when the two run alike, else looked up.
      const Entry* was = nullptr;
      if (next < entries.size() && entries[next].first == entryKey) {
        was = entries[next++].second;
      } else {
        for (std::size_t i = 0; i < entries.size(); ++i) {
          if (entries[i].first != entryKey) continue;
          was = entries[i].second;
          next = i + 1;
          break;
        }
      }
      const bool unwrittenBefore = walk_.unwritten();
      const bool written = name != nullptr && !unwrittenBefore;
      walk_.push(entryKey);
      if (was != nullptr) {
        walk_.setUnwritten(!written);
        PairWalker entry(walk_, &value, was, sizeof(Entry));
        mapValue(entry, value);
      } else {
        walk_.entryInserted(written);
        // What lies inside an entry that is not written is not told; a new written entry's
        // fields are compared with the ones it starts from.
        if (written) {
          const Entry fresh = Mapping::newValue();
          PairWalker entry(walk_, &value, &fresh, sizeof(Entry));
          mapValue(entry, value);
        }
      }
      walk_.pop();
      walk_.setUnwritten(unwrittenBefore);
    });
    walk_.pop();
  }

 private:
  template <typename T>
  const T* counterpart(const T& part) const {
    return walk_.counterpart(part, after_, before_, size_);
  }

  PairWalk& walk_;
  const char* after_;
  const char* before_;
  std::size_t size_;
  bool flat_ = true;  // no list or map walked inside
};

template <class Settings, class Map>
PairWalk walkPair(const Settings& before, const Settings& after, bool collapse, Map map) {
  PairWalk walk(reinterpret_cast<const char*>(&after), reinterpret_cast<const char*>(&before),
                sizeof(Settings), collapse);
  PairWalker walker(walk, &after, &before, sizeof(Settings));
  map(walker, after);
  return walk;
}

const auto kInspectFields = [](PairWalker& walker, const settings::InspectSettings& s) {
  settings::mapInspectSettings(walker, s);
};

}  // namespace

std::vector<RecordChange> compareRecords(const settings::InspectSettings& before,
                                         const settings::InspectSettings& after) {
  return walkPair(before, after, false, kInspectFields).changes();
}

std::vector<std::string> reachedKeys(const settings::InspectSettings& before,
                                     const settings::InspectSettings& after) {
  return walkPair(before, after, true, kInspectFields).keys();
}

}  // namespace paramtrans::explain
