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
    tape_.steps_[at].index = tape_.baselines_.size();
    tape_.baselines_.push_back(baselineOf<Mapping>(mapValue));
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

  // What an entry that a record adds starts from, as one entry step that holds its value.
  template <class Mapping, class MapValue>
  static RecordTape baselineOf(MapValue& mapValue) {
    using Entry = decltype(Mapping::newValue());
    auto fresh = std::make_shared<const Entry>(Mapping::newValue());
    RecordTape baseline;
    TapeRecorder recorder(baseline);
    const std::size_t entryAt = recorder.open(Kind::kEntry, {});
    mapValue(recorder, *fresh);
    recorder.close(entryAt);
    baseline.held_ = std::move(fresh);
    return baseline;
  }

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

RecordTape tapeOf(const settings::InspectSettings& settings) {
  RecordTape tape;
  tapeInto(settings, tape);
  return tape;
}

RecordTape tapeOf(const settings::LearnSettings& settings) {
  RecordTape tape;
  TapeRecorder recorder(tape);
  settings::mapLearnSettings(recorder, settings);
  return tape;
}

void tapeInto(const settings::InspectSettings& settings, RecordTape& tape) {
  tape.steps_.clear();
  tape.entryKeys_.clear();
  tape.baselines_.clear();
  TapeRecorder recorder(tape);
  settings::mapInspectSettings(recorder, settings);
}

namespace {

// The zip of two tapes of one record type, driven by after's: each step of after against the
// step at the same place in before (the same key in the same container, the element of the
// same index, the entry of the same document key), or against nothing.
class TapeZip {
 public:
  explicit TapeZip(const RecordTape& after) : after_(after) {}

  std::vector<RecordChange> run(const RecordTape& before) {
    const std::vector<Step>& steps = before.steps();
    children(after_, 0, after_.steps().size(), Side{&before, 0, steps.size()});
    return std::move(changes_);
  }

 private:
  // A container's steps in the other tape, or none (tape null).
  struct Side {
    const RecordTape* tape = nullptr;
    std::size_t from = 0, to = 0;
  };

  // One key of a path: a member name or an element's index.
  struct Segment {
    std::string_view key;
    std::size_t index = 0;
    bool isIndex = false;
  };

  // The counterpart in other of a step of after: the next step when the two run alike (the
  // usual case: a field list has one shape), else looked up among the container's steps.
  static const Step* counterpart(const Step& step, std::string_view key, const Side& other,
                                 std::size_t& next) {
    if (other.tape == nullptr) return nullptr;
    const std::vector<Step>& steps = other.tape->steps();
    const auto matches = [&](const Step& candidate) {
      if (candidate.kind != step.kind) return false;
      return step.kind == Kind::kEntry ? other.tape->entryKey(candidate) == key
                                       : candidate.key == key;
    };
    if (next < other.to && matches(steps[next])) {
      const Step* found = &steps[next];
      next = found->end;
      return found;
    }
    for (std::size_t i = other.from; i < other.to; i = steps[i].end) {
      if (matches(steps[i])) {
        next = steps[i].end;
        return &steps[i];
      }
    }
    return nullptr;
  }

  static Side inside(const Side& other, const Step* step) {
    if (step == nullptr) return Side{};
    const std::size_t at = static_cast<std::size_t>(step - other.tape->steps().data());
    return Side{other.tape, at + 1, step->end};
  }

  // after's steps [from, to) of tape (after's own or a baseline of it) against other's.
  void children(const RecordTape& tape, std::size_t from, std::size_t to, Side other) {
    const std::vector<Step>& steps = tape.steps();
    std::size_t next = other.from;
    for (std::size_t i = from; i < to; i = steps[i].end) {
      const Step& step = steps[i];
      const std::string_view key =
          step.kind == Kind::kEntry ? std::string_view(tape.entryKey(step)) : step.key;
      const Step* was = counterpart(step, key, other, next);
      switch (step.kind) {
        case Kind::kField:
          if (was != nullptr ? !step.ops->same(was->field, step.field)
                             : step.ops->present(step.field)) {
            changed(key, ChangeKind::kValue);
          }
          break;
        case Kind::kSection:
          path_.push_back(Segment{key});
          children(tape, i + 1, step.end, inside(other, was));
          path_.pop_back();
          break;
        case Kind::kList:
          list(tape, i, step, was != nullptr ? inside(other, was) : Side{},
               was != nullptr ? was->index : 0);
          break;
        case Kind::kMap:
          path_.push_back(Segment{key});
          entries(tape, i, step, inside(other, was));
          path_.pop_back();
          break;
        case Kind::kElement:
        case Kind::kEntry:
          break;  // walked by list and entries
      }
    }
  }

  void list(const RecordTape& tape, std::size_t at, const Step& step, Side other,
            std::size_t oldSize) {
    if (oldSize != step.index) changed(step.key, ChangeKind::kList);
    path_.push_back(Segment{step.key});
    const std::vector<Step>& steps = tape.steps();
    std::size_t otherElement = other.from;
    std::size_t index = 0;
    for (std::size_t i = at + 1; i < step.end; i = steps[i].end, ++index) {
      Side was;
      if (other.tape != nullptr && otherElement < other.to) {
        const Step& element = other.tape->steps()[otherElement];
        was = Side{other.tape, otherElement + 1, element.end};
        otherElement = element.end;
      }
      path_.push_back(Segment{{}, index, true});
      children(tape, i + 1, steps[i].end, was);
      path_.pop_back();
    }
    path_.pop_back();
  }

  void entries(const RecordTape& tape, std::size_t at, const Step& map, Side other) {
    const std::vector<Step>& steps = tape.steps();
    std::size_t next = other.from;
    for (std::size_t i = at + 1; i < map.end; i = steps[i].end) {
      const Step& entry = steps[i];
      const std::string& key = tape.entryKey(entry);
      const Step* was = counterpart(entry, key, other, next);
      const bool unwrittenBefore = unwritten_;
      const bool written = entry.written && !unwritten_;
      path_.push_back(Segment{key});
      if (was != nullptr) {
        unwritten_ = !written;
        children(tape, i + 1, entry.end, inside(other, was));
      } else {
        RecordChange change;
        change.key = pathText();
        change.kind = ChangeKind::kEntry;
        change.written = written;
        changes_.push_back(std::move(change));
        // What lies inside an entry that is not written is not told; a new written entry's
        // fields are compared with the ones it starts from.
        if (written) {
          const RecordTape& fresh = tape.baseline(map);
          children(tape, i + 1, entry.end, Side{&fresh, 1, fresh.steps().front().end});
        }
      }
      path_.pop_back();
      unwritten_ = unwrittenBefore;
    }
  }

  // A change at key of the current container. Inside an entry that is not written, the entry
  // is told once instead, by the path up to its key.
  void changed(std::string_view key, ChangeKind kind) {
    path_.push_back(Segment{key});
    std::string path = pathText();
    path_.pop_back();
    RecordChange change;
    if (unwritten_) {
      std::string entry = path.substr(0, path.find(']') + 1);
      if (!unwrittenTold_.insert(entry).second) return;
      change.key = std::move(entry);
      change.kind = ChangeKind::kEntry;
      change.written = false;
    } else {
      change.key = std::move(path);
      change.kind = kind;
    }
    changes_.push_back(std::move(change));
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

  const RecordTape& after_;
  std::vector<Segment> path_;
  bool unwritten_ = false;  // inside an entry, of both records, whose rank has no name
  std::set<std::string> unwrittenTold_;
  std::vector<RecordChange> changes_;
};

}  // namespace

std::vector<RecordChange> compareRecords(const RecordTape& before, const RecordTape& after) {
  return TapeZip(after).run(before);
}

std::vector<RecordChange> compareRecords(const settings::InspectSettings& before,
                                         const settings::InspectSettings& after) {
  return compareRecords(tapeOf(before), tapeOf(after));
}

}  // namespace paramtrans::explain
