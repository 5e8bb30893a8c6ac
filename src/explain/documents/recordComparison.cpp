#include "explain/documents/recordComparison.h"

#include <set>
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
bool sameWritten(const Field& x, const Field& y) {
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
      &isPresent<Field>, &written<Field>,
      std::is_same_v<Field, std::optional<float>> || std::is_same_v<Field, OptionalFloatPair>};
  return ops;
}

// A static key met again: the same text, most often at the same address.
bool sameKey(std::string_view a, std::string_view b) {
  return (a.data() == b.data() && a.size() == b.size()) || a == b;
}

}  // namespace

// The visitor that records a record's walk (the protocol of settings/fieldIo.h) into a tape.
class TapeRecorder {
 public:
  explicit TapeRecorder(RecordTape& tape) : tape_(tape) {}

  template <typename Field>
  void field(const char* key, const Field& value) {
    Step step;
    step.key = key;
    step.field = &value;
    step.ops = &fieldOps<Field>();
    step.end = tape_.steps_.size() + 1;
    tape_.steps_.push_back(step);
  }
  void floatSwitch(const char* key, const std::optional<bool>& value) { field(key, value); }
  template <typename Field>
  void writeOnly(const char* key, const Field& value) {
    field(key, value);
  }

  template <typename Fn>
  void section(const char* key, Fn&& fn) {
    const std::size_t at = open(Kind::kSection, key);
    fn(*this);
    close(at);
  }
  template <typename Fn>
  void sectionAs(const char* /*readKey*/, const char* writeKey, Fn&& fn) {
    section(writeKey, std::forward<Fn>(fn));
  }

  template <class Element, class NewElement, class MapElement>
  void list(const char* key, const std::vector<Element>& list, NewElement /*newElement*/,
            MapElement mapElement) {
    const std::size_t at = open(Kind::kList, key);
    tape_.steps_[at].index = list.size();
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
    tape_.steps_[at].index = tape_.newEntries_.size();
    tape_.newEntries_.emplace_back([mapValue](TapeComparer& comparer) {
      const auto fresh = Mapping::newValue();
      mapValue(comparer, fresh);
    });
    mapping.forEachItem([&](const std::string* name, const auto& itemKey, const auto& value) {
      const std::size_t entryAt = open(Kind::kEntry, {});
      tape_.steps_[entryAt].written = name != nullptr;
      tape_.steps_[entryAt].index = tape_.entryKeys_.size();
      tape_.entryKeys_.push_back(name != nullptr ? *name : unwrittenEntryKey(itemKey));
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

// A record walked (the protocol of settings/fieldIo.h) against the steps of one container of a
// tape, which drives the order: a step of the tape is compared with the record's member of the
// same key (the record's walk meets them in the same order: one field list makes both), an
// element with the element of the same index, an entry with the entry of the same document key;
// what the record lacks is compared with nothing, what only the record holds is passed over.
class TapeComparer {
 public:
  // One key of a path: a member name or an element's index.
  struct Segment {
    std::string_view key;
    std::size_t index = 0;
    bool isIndex = false;
  };

  // What the containers' comparers of one comparison share.
  struct Shared {
    const RecordTape& tape;
    std::vector<Segment> path;
    bool unwritten = false;  // inside an entry, of both records, whose rank has no name
    std::set<std::string> unwrittenTold;
    std::vector<RecordChange> changes;
  };

  TapeComparer(Shared& shared, std::size_t from, std::size_t to)
      : shared_(shared), steps_(shared.tape.steps()), from_(from), to_(to), next_(from) {}

  template <typename Field>
  void field(const char* key, const Field& value) {
    const Step* step = take(Kind::kField, key);
    // A step of another type under the key would be a record of another shape.
    if (step == nullptr || step->ops != &fieldOps<Field>()) return;
    if (!sameWritten(value, *static_cast<const Field*>(step->field))) {
      changed(step->key, ChangeKind::kValue);
    }
  }
  void floatSwitch(const char* key, const std::optional<bool>& value) { field(key, value); }
  template <typename Field>
  void writeOnly(const char* key, const Field& value) {
    field(key, value);
  }

  template <typename Fn>
  void section(const char* key, Fn&& fn) {
    const Step* step = take(Kind::kSection, key);
    if (step == nullptr) return;
    shared_.path.push_back(Segment{step->key});
    TapeComparer inner(shared_, indexOf(*step) + 1, step->end);
    fn(inner);
    shared_.path.pop_back();
  }
  template <typename Fn>
  void sectionAs(const char* /*readKey*/, const char* writeKey, Fn&& fn) {
    section(writeKey, std::forward<Fn>(fn));
  }

  template <class Element, class NewElement, class MapElement>
  void list(const char* key, const std::vector<Element>& list, NewElement /*newElement*/,
            MapElement mapElement) {
    const Step* step = take(Kind::kList, key);
    if (step == nullptr) return;
    if (list.size() != step->index) changed(step->key, ChangeKind::kList);
    shared_.path.push_back(Segment{step->key});
    std::size_t index = 0;
    for (std::size_t i = indexOf(*step) + 1; i < step->end; i = steps_[i].end, ++index) {
      shared_.path.push_back(Segment{{}, index, true});
      if (index < list.size()) {
        TapeComparer inner(shared_, i + 1, steps_[i].end);
        mapElement(inner, list[index]);
      } else {
        withNothing(i + 1, steps_[i].end);
      }
      shared_.path.pop_back();
    }
    shared_.path.pop_back();
  }

  template <class Mapping, class MapValue>
  void keyedMap(const char* key, const Mapping& mapping, MapValue mapValue) {
    const Step* step = take(Kind::kMap, key);
    if (step == nullptr) return;
    using Entry = decltype(Mapping::newValue());
    std::vector<std::pair<std::string, const Entry*>> held;
    mapping.forEachItem([&](const std::string* name, const auto& itemKey, const Entry& value) {
      held.emplace_back(name != nullptr ? *name : unwrittenEntryKey(itemKey), &value);
    });
    shared_.path.push_back(Segment{step->key});
    std::size_t next = 0;
    for (std::size_t i = indexOf(*step) + 1; i < step->end; i = steps_[i].end) {
      const Step& entry = steps_[i];
      const std::string& entryKey = shared_.tape.entryKey(entry);
      // In the order of the rank values, as the tape's: mostly the next one.
      const Entry* was = nullptr;
      for (std::size_t tried = 0; tried < held.size() && was == nullptr; ++tried) {
        const std::size_t k = (next + tried) % held.size();
        if (held[k].first == entryKey) {
          was = held[k].second;
          next = k + 1;
        }
      }
      entryAgainst(*step, i,
                   was != nullptr ? [&](TapeComparer& inner) { mapValue(inner, *was); }
                                  : std::function<void(TapeComparer&)>());
    }
    shared_.path.pop_back();
  }

 private:
  // The step of kind under key in this container: the next one when the two run alike, else
  // looked up among the container's steps; null when there is none.
  const Step* take(Kind kind, std::string_view key) {
    const auto matches = [&](const Step& step) {
      return step.kind == kind && sameKey(step.key, key);
    };
    if (next_ < to_ && matches(steps_[next_])) {
      const Step* found = &steps_[next_];
      next_ = found->end;
      return found;
    }
    for (std::size_t i = from_; i < to_; i = steps_[i].end) {
      if (matches(steps_[i])) {
        next_ = steps_[i].end;
        return &steps_[i];
      }
    }
    return nullptr;
  }

  std::size_t indexOf(const Step& step) const {
    return static_cast<std::size_t>(&step - steps_.data());
  }

  // The entry at step i of map against the record's entry of its key (walked by was), or, when
  // the record has none, told as inserted and its fields compared with the new-entry defaults
  // (nothing inside an entry that is not written is told).
  void entryAgainst(const Step& map, std::size_t i, const std::function<void(TapeComparer&)>& was) {
    const Step& entry = steps_[i];
    const bool unwrittenBefore = shared_.unwritten;
    const bool written = entry.written && !shared_.unwritten;
    shared_.path.push_back(Segment{shared_.tape.entryKey(entry)});
    TapeComparer inner(shared_, i + 1, entry.end);
    if (was) {
      shared_.unwritten = !written;
      was(inner);
    } else {
      RecordChange change;
      change.key = pathText();
      change.kind = ChangeKind::kEntry;
      change.written = written;
      shared_.changes.push_back(std::move(change));
      if (written) shared_.tape.compareWithNewEntry(map, inner);
    }
    shared_.path.pop_back();
    shared_.unwritten = unwrittenBefore;
  }

  // The tape's steps [from, to) against nothing: each present field, each list that is not
  // empty and each entry is a change.
  void withNothing(std::size_t from, std::size_t to) {
    std::size_t position = 0;  // of an element in its list
    for (std::size_t i = from; i < to; i = steps_[i].end, ++position) {
      const Step& step = steps_[i];
      switch (step.kind) {
        case Kind::kField:
          if (step.ops->present(step.field)) changed(step.key, ChangeKind::kValue);
          break;
        case Kind::kList:
          if (step.index != 0) changed(step.key, ChangeKind::kList);
          [[fallthrough]];
        case Kind::kSection:
        case Kind::kElement:
          shared_.path.push_back(step.kind == Kind::kElement ? Segment{{}, position, true}
                                                             : Segment{step.key});
          withNothing(i + 1, step.end);
          shared_.path.pop_back();
          break;
        case Kind::kMap:
          shared_.path.push_back(Segment{step.key});
          for (std::size_t e = i + 1; e < step.end; e = steps_[e].end) entryAgainst(step, e, {});
          shared_.path.pop_back();
          break;
        case Kind::kEntry:
          break;  // walked with its map
      }
    }
  }

  // A change at key of this container. Inside an entry that is not written, the entry is told
  // once instead, by the path up to its key.
  void changed(std::string_view key, ChangeKind kind) {
    shared_.path.push_back(Segment{key});
    std::string path = pathText();
    shared_.path.pop_back();
    RecordChange change;
    if (shared_.unwritten) {
      std::string entry = path.substr(0, path.find(']') + 1);
      if (!shared_.unwrittenTold.insert(entry).second) return;
      change.key = std::move(entry);
      change.kind = ChangeKind::kEntry;
      change.written = false;
    } else {
      change.key = std::move(path);
      change.kind = kind;
    }
    shared_.changes.push_back(std::move(change));
  }

  // The keys joined as joinKeyPath joins them, into one string.
  std::string pathText() const {
    std::string path;
    for (const Segment& segment : shared_.path) {
      if (segment.isIndex) {
        path += paramtrans::text::indexKey(segment.index);
        continue;
      }
      if (!path.empty() && (segment.key.empty() || segment.key.front() != '[')) path += '.';
      path += segment.key;
    }
    return path;
  }

  Shared& shared_;
  const std::vector<Step>& steps_;
  std::size_t from_, to_, next_;
};

std::vector<RecordChange> compareRecords(const settings::InspectSettings& before,
                                         const RecordTape& after) {
  TapeComparer::Shared shared{after, {}, false, {}, {}};
  TapeComparer comparer(shared, 0, after.steps().size());
  settings::mapInspectSettings(comparer, before);
  return std::move(shared.changes);
}

std::vector<RecordChange> compareRecords(const settings::InspectSettings& before,
                                         const settings::InspectSettings& after) {
  return compareRecords(before, tapeOf(after));
}

// The tapes are recorded here, where the comparer that their new-entry walks take is known.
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

}  // namespace paramtrans::explain
