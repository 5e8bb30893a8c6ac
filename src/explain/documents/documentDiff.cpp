#include "explain/documents/documentDiff.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>
#include <map>
#include <set>
#include <string_view>

#include "explain/documents/settingsExplain.h"
#include "settings/fieldIo.h"
#include "text/keyPath.h"

namespace paramtrans::explain {

namespace {

using paramtrans::text::joinKeyPath;

std::map<std::string, const ListedItem*> indexByPath(const Listing& listing) {
  std::map<std::string, const ListedItem*> index;
  for (const ListedItem& item : listing) index.emplace(item.path, &item);
  return index;
}

// The items of a listing by path, for a walk in the order of another listing of the same
// record type: the next item when the two run alike, else looked up (and the walk goes on
// from there). The paths of a listing are unique.
class InOrder {
 public:
  explicit InOrder(const Listing& listing) : listing_(listing) {}

  const ListedItem* find(const std::string& path) {
    if (next_ < listing_.size() && listing_[next_].path == path) return &listing_[next_++];
    if (index_.empty()) {
      for (std::size_t i = 0; i < listing_.size(); ++i) index_.emplace(listing_[i].path, i);
    }
    const auto it = index_.find(path);
    if (it == index_.end()) return nullptr;
    next_ = it->second + 1;
    return &listing_[it->second];
  }

 private:
  const Listing& listing_;
  std::size_t next_ = 0;
  std::map<std::string_view, std::size_t> index_;
};

bool startsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

bool isInside(const std::string& path, const std::string& parent) {
  return path.size() > parent.size() && startsWith(path, parent) &&
         (path[parent.size()] == '.' || path[parent.size()] == '[');
}

std::string elements(std::size_t n) {
  return std::to_string(n) + (n == 1 ? " element" : " elements");
}

// Criterion entries whose rank RankOptions cannot name are not written: an entry inserted so,
// and the first change inside one (each such entry reported once, as such).
Change unwrittenEntryInserted(const std::string& path) {
  Change change;
  change.key = path;
  change.kind = ChangeKind::kEntry;
  change.written = false;
  change.line = path +
                ": entry inserted, but RankOptions has no name for its rank, so it is not "
                "written";
  return change;
}

// The change of an item inside an entry whose rank has no name, given what it was: the entry,
// once (reported holds the entries told so far); nothing when the item did not change.
std::optional<Change> unwrittenChange(const ListedItem& item, const ListedItem* was,
                                      std::set<std::string>& reported) {
  const bool changed = item.kind == ListedItem::Kind::kList
                           ? (was != nullptr ? was->size : 0) != item.size
                           : (was != nullptr ? was->value : std::nullopt) != item.value;
  const std::string entry = item.path.substr(0, item.path.find(']') + 1);
  if (!changed || !reported.insert(entry).second) return std::nullopt;
  Change change;
  change.key = entry;
  change.kind = ChangeKind::kEntry;
  change.written = false;
  change.line =
      entry + ": changed, but RankOptions has no name for its rank, so the change is not written";
  return change;
}

// A field's change of value, from old to now.
Change valueChange(const ListedItem& item, const std::optional<Json>& old) {
  Change change;
  change.key = item.path;
  change.kind = ChangeKind::kValue;
  change.written = item.written;
  change.old = old;
  change.now = item.value;
  change.line =
      item.path + ": " + showValue(old, item.single) + " -> " + showValue(item.value, item.single);
  return change;
}

// A list rebuilt with another element count.
Change listRebuilt(const ListedItem& item, std::size_t oldSize) {
  Change change;
  change.key = item.path;
  change.kind = ChangeKind::kList;
  change.written = item.written;
  change.oldSize = oldSize;
  change.newSize = item.size;
  change.line = item.path + ": list rebuilt, " + elements(oldSize) + " -> " + elements(item.size);
  return change;
}

// Where a change lies in the elements of a list: the outermost list's key path (a view of key)
// and the element's index, or nothing for a change outside any list's elements.
std::optional<std::pair<std::string_view, std::size_t>> elementOf(const std::string& key) {
  for (std::size_t open = key.find('['); open != std::string::npos;
       open = key.find('[', open + 1)) {
    std::size_t index = 0;
    std::size_t at = open + 1;
    for (; at < key.size() && key[at] >= '0' && key[at] <= '9'; ++at) {
      index = index * 10 + static_cast<std::size_t>(key[at] - '0');
    }
    if (at == open + 1 || at == key.size() || key[at] != ']') continue;
    return std::make_pair(std::string_view(key).substr(0, open), index);
  }
  return std::nullopt;
}

std::string counted(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The changes of a document as they are made, the elements of each list past the first
// kShownElements that change counted rather than listed: the summary change takes the place of
// the first change not listed, and listed() is asked before a change's text is made.
class ChangeList {
 public:
  // summarise: false lists every change.
  explicit ChangeList(bool summarise = true) : summarise_(summarise) {}

  // Whether the change at key is to be listed; if not, it is counted.
  bool listed(const std::string& key, bool written) {
    if (!summarise_) return true;
    const auto element = elementOf(key);
    if (!element) return true;
    List& list = listOf(element->first);
    if (std::find(list.shown.begin(), list.shown.end(), element->second) != list.shown.end()) {
      return true;
    }
    if (list.shown.size() < kShownElements && list.hidden.empty()) {
      list.shown.push_back(element->second);
      return true;
    }
    count(list, element->second, written);
    return false;
  }

  // Whether any change inside element index of the list at path (one inside no other list's
  // element) is counted rather than listed.
  bool counts(std::string_view path, std::size_t index) const {
    if (!summarise_) return false;
    const auto it = lists_.find(path);
    if (it == lists_.end()) return false;
    const List& list = it->second;
    return (list.shown.size() == kShownElements || !list.hidden.empty()) &&
           std::find(list.shown.begin(), list.shown.end(), index) == list.shown.end();
  }

  // A change inside element index of the list at path, where counts() says it is counted.
  void count(std::string_view path, std::size_t index, bool written) {
    count(listOf(path), index, written);
  }

  void add(Change change) {
    if (listed(change.key, change.written)) changes_.push_back(std::move(change));
  }
  // A change already let through listed().
  void push(Change change) { changes_.push_back(std::move(change)); }

  std::vector<Change> finish() {
    for (const auto& entry : lists_) {
      if (!entry.second.summary) continue;
      Change& summary = changes_[*entry.second.summary];
      summary.line = summary.key + ": " + counted(summary.leftOut, "more change", "more changes") +
                     " in " + counted(summary.leftOutElements, "more element", "more elements") +
                     ", not listed";
    }
    return std::move(changes_);
  }

 private:
  struct List {
    std::vector<std::size_t> shown;      // at most kShownElements
    std::vector<std::size_t> hidden;     // in order
    std::optional<std::size_t> summary;  // the summary's index in changes_
  };

  List& listOf(std::string_view path) {
    if (list_ == nullptr || path != lastList_) {
      lastList_ = path;
      list_ = &lists_[lastList_];
    }
    return *list_;
  }

  void count(List& list, std::size_t index, bool written) {
    if (!list.summary) {
      list.summary = changes_.size();
      Change summary;
      summary.key = lastList_;
      summary.kind = ChangeKind::kSummary;
      summary.written = written;
      changes_.push_back(std::move(summary));
    }
    Change& summary = changes_[*list.summary];
    ++summary.leftOut;
    // The changes of an element come together and the elements in order; one comes again only
    // with the members of the file that are not carried.
    std::vector<std::size_t>& hidden = list.hidden;
    if (hidden.empty() || hidden.back() < index) {
      hidden.push_back(index);
      ++summary.leftOutElements;
    } else {
      const auto at = std::lower_bound(hidden.begin(), hidden.end(), index);
      if (*at != index) {
        hidden.insert(at, index);
        ++summary.leftOutElements;
      }
    }
  }
  bool summarise_;
  std::vector<Change> changes_;
  std::map<std::string, List, std::less<>> lists_;
  std::string lastList_;
  List* list_ = nullptr;
};

// A record's fields against another's listing (before), taken one at a time as they are
// listed: an entry that before lacks is compared with its new-entry defaults; a list of another
// length is reported once, then its elements.
class ListingDiff : public ListingSink {
 public:
  ListingDiff(const Listing& before, bool summarise) : old_(before), changes_(summarise) {}

  void take(const ListedItem& item, const FieldLister&) override { compare(item); }

  void compare(const ListedItem& item) {
    if (!unwrittenEntry_.empty() && isInside(item.path, unwrittenEntry_)) return;
    const ListedItem* was = previous(item.path);
    if (!item.written && item.kind != ListedItem::Kind::kEntry) {
      if (auto change = unwrittenChange(item, was, unwrittenChanged_)) {
        changes_.add(std::move(*change));
      }
      return;
    }
    switch (item.kind) {
      case ListedItem::Kind::kEntry:
        if (was != nullptr) return;
        if (item.written) {
          Change change;
          change.key = item.path;
          change.kind = ChangeKind::kEntry;
          change.line = item.path + ": entry inserted with the new-entry defaults";
          changes_.add(std::move(change));
        } else {
          changes_.add(unwrittenEntryInserted(item.path));
          unwrittenEntry_ = item.path;
        }
        insertedEntry_ = item.path;
        // The item goes once taken: its defaults are kept for the fields that follow.
        entryDefaults_ = item.baseline;
        baseline_ = indexByPath(entryDefaults_);
        break;
      case ListedItem::Kind::kList: {
        const std::size_t oldSize = was != nullptr ? was->size : 0;
        if (oldSize == item.size || !changes_.listed(item.path, item.written)) return;
        changes_.push(listRebuilt(item, oldSize));
        break;
      }
      case ListedItem::Kind::kField: {
        const std::optional<Json> oldValue = was != nullptr ? was->value : std::nullopt;
        if (oldValue == item.value || !changes_.listed(item.path, item.written)) return;
        changes_.push(valueChange(item, oldValue));
        break;
      }
    }
  }

  std::vector<Change> finish() { return changes_.finish(); }

 private:
  const ListedItem* previous(const std::string& path) {
    if (!insertedEntry_.empty() && isInside(path, insertedEntry_)) {
      const auto it = baseline_.find(path);
      return it == baseline_.end() ? nullptr : it->second;
    }
    return old_.find(path);
  }

  InOrder old_;
  ChangeList changes_;
  Listing entryDefaults_;
  std::map<std::string, const ListedItem*> baseline_;  // of the entry inserted last
  std::string insertedEntry_;
  std::string unwrittenEntry_;
  std::set<std::string> unwrittenChanged_;
};

}  // namespace

std::vector<Change> diffListings(const Listing& before, const Listing& after) {
  ListingDiff diff(before, false);
  for (const ListedItem& item : after) diff.compare(item);
  return diff.finish();
}

namespace {
bool isNegative(const Json& n) {
  return n.is_number_integer() && !n.is_number_unsigned() && n.get<std::int64_t>() < 0;
}

// Exactly the same number, whatever its JSON kinds: the JSON library compares an integer with
// a floating number through double, which rounds past 2^53.
bool sameNumber(const Json& a, const Json& b) {
  if (a.is_number_float() && b.is_number_float()) return a.get<double>() == b.get<double>();
  if (!a.is_number_float() && !b.is_number_float()) {
    if (isNegative(a) || isNegative(b)) {
      return isNegative(a) && isNegative(b) && a.get<std::int64_t>() == b.get<std::int64_t>();
    }
    return a.get<std::uint64_t>() == b.get<std::uint64_t>();
  }
  const double d = (a.is_number_float() ? a : b).get<double>();
  const Json& n = a.is_number_float() ? b : a;
  if (d != std::trunc(d)) return false;
  if (!isNegative(n)) {
    return d >= 0 && d < 18446744073709551616.0 &&
           static_cast<std::uint64_t>(d) == n.get<std::uint64_t>();
  }
  return d >= -9223372036854775808.0 && static_cast<std::int64_t>(d) == n.get<std::int64_t>();
}

// Equal as the documents hold them: a 32-bit float compared as the float it reads as, so that
// 0.05 in a file and 0.05000000074505806 written are the same value (a number past the float
// range, which reads as the largest float, is not); everything else exactly.
bool sameValue(const Json& was, const Json& now, bool single) {
  if (was.is_number() && now.is_number()) {
    if (!single) return sameNumber(was, now);
    if (was.is_number_float() && std::abs(was.get<double>()) > std::numeric_limits<float>::max()) {
      return false;
    }
    return paramtrans::settings::reading::float32(was) ==
           paramtrans::settings::reading::float32(now);
  }
  if (was.type() != now.type() || was.size() != now.size()) return false;
  if (was.is_array()) {
    for (std::size_t i = 0; i < was.size(); ++i) {
      if (!sameValue(was[i], now[i], single)) return false;
    }
    return true;
  }
  if (was.is_object()) {
    for (auto it = was.begin(); it != was.end(); ++it) {
      const auto other = now.find(it.key());
      if (other == now.end() || !sameValue(*it, *other, single)) return false;
    }
    return true;
  }
  return was == now;
}

bool sameValue(const Json* was, const std::optional<Json>& now, bool single) {
  if (was == nullptr || !now) return was == nullptr && !now;
  return sameValue(*was, *now, single);
}

// A value short enough for one line: a large object or array by its size.
std::string brief(const Json* value) {
  if (value == nullptr) return "absent";
  const std::string text = value->dump();
  if (text.size() <= 60 || !value->is_structured()) return text;
  const std::size_t n = value->size();
  if (value->is_array()) return "an array of " + elements(n);
  return "an object of " + std::to_string(n) + (n == 1 ? " member" : " members");
}

std::string listSize(const Json* list) {
  if (list == nullptr) return "absent";
  if (!list->is_array()) return brief(list);
  return elements(list->size());
}

// The written document's fields against the file, taken one at a time as they are listed (over
// the file: each item holds the file's values at its read and written path), then the members
// of the file that no field covers. The file's values are told apart by their address.
class FileDiff : public ListingSink {
 public:
  FileDiff(const Json& file, const DocumentLoad& loaded, const Listing& asRead, const Json& written)
      : file_(file),
        stoppedAt_(loaded.stoppedAt.value_or(std::string())),
        stopped_(loaded.state == LoadState::kStopped),
        old_(indexByPath(asRead)),
        written_(written) {
    for (const NotCarried& note : loaded.notCarried)
      notCarried_[toJson(note.at).dump()] = note.reason;
  }

  // The elements whose changes are counted, not listed, are compared without their paths: their
  // list is inside no other list's element nor an entry the file lacks or cannot name, and its
  // elements hold no list or entry.
  bool valuesOnly(const std::string& listPath, std::size_t index) override {
    if (listPath.find('[') != std::string::npos || nested_.count(listPath) != 0 ||
        (!entry_.empty() && isInside(listPath, entry_)) ||
        (!unwrittenEntry_.empty() && isInside(listPath, unwrittenEntry_)) ||
        !changes_.counts(listPath, index)) {
      return false;
    }
    countedList_ = listPath;
    countedElement_ = index;
    return true;
  }

  void take(const ListedItem& item, const FieldLister& from) override {
    if (item.path.empty()) {
      // Inside an element taken by values alone: a field.
      // (The file's value is noted as compared below, which covers it.)
      if (!sameValue(item.inDocument, item.value, item.single)) {
        changes_.count(countedList_, countedElement_, item.written);
      }
    } else {
      if (item.kind != ListedItem::Kind::kField) {
        if (const auto element = elementOf(item.path)) nested_.emplace(element->first);
      }
      compare(item);
    }
    // What removed() must not report as not carried: the file's values that a field was compared
    // with, and those that hold a listed item (sections, entries, lists, elements).
    for (const Json* inFile : {item.inDocument, item.underDocument}) {
      if (inFile == nullptr) continue;
      if (item.kind == ListedItem::Kind::kField) {
        compared_.insert(inFile);
      } else {
        enclosing_.insert(inFile);
      }
      if (item.kind == ListedItem::Kind::kList) lists_.insert(inFile);
    }
    noteEnclosing(&from, &FieldLister::inDocument, lastNotedIn_);
    noteEnclosing(&from, &FieldLister::underDocument, lastNotedUnder_);
  }

  std::vector<Change> finish() {
    // A document that is not an object is one member that is not carried; nothing is none.
    if (file_.is_object()) enclosing_.insert(&file_);
    if (!file_.is_null()) removed(file_, Json::array(), "");
    return changes_.finish();
  }

 private:
  void compare(const ListedItem& item) {
    if (!unwrittenEntry_.empty() && isInside(item.path, unwrittenEntry_)) return;
    if (!item.written) {
      unwritten(item);
    } else if (!entry_.empty() && isInside(item.path, entry_)) {
      insideNewEntry(item);
    } else {
      switch (item.kind) {
        case ListedItem::Kind::kEntry:
          entry(item);
          break;
        case ListedItem::Kind::kList:
          list(item);
          break;
        case ListedItem::Kind::kField:
          if (item.path != item.readPath) {
            renamedField(item);
          } else {
            field(item);
          }
          break;
      }
    }
  }

  // The file's values that hold the items of a lister: its own and its parents' (the top's, the
  // document, aside), at its read or its written prefix (member). A value noted once has had
  // those above it noted with it; deeper than the file goes there is none.
  void noteEnclosing(const FieldLister* lister, const Json* (FieldLister::*member)() const,
                     const Json*& lastNoted) {
    for (; lister != nullptr && lister->parent() != nullptr; lister = lister->parent()) {
      const Json* inFile = (lister->*member)();
      if (inFile == nullptr) continue;
      // Most items follow one of the same place.
      if (inFile == lastNoted) return;
      lastNoted = inFile;
      if (!enclosing_.insert(inFile).second) return;
    }
  }

  const ListedItem* wasRead(const std::string& path) const {
    const auto it = old_.find(path);
    return it == old_.end() ? nullptr : it->second;
  }

  // A field the translation left as the load made it, whose written value is not the file's:
  // why.
  std::string untouched(const ListedItem& item, const Json* inFile) const {
    if (inFile == nullptr) return " (default)";
    if (!item.read) return " (never read)";
    if (item.readPath == stoppedAt_) {
      return item.value ? " (the load stopped here; takes its default)"
                        : " (the load stopped here)";
    }
    std::optional<Json> asRead;
    bool refused = item.reread == nullptr;
    try {
      if (!refused) asRead = item.reread(*inFile);
    } catch (const std::exception&) {
      refused = true;
    }
    if (!refused && asRead &&
        (item.value ? sameValue(*asRead, *item.value, item.single) : asRead->is_null())) {
      return " (as read)";
    }
    return item.value ? " (not read; takes its default)" : " (not read)";
  }

  // Whether a change at key, of the file's value inFile (null: none), is to be listed, its text
  // made; either way the value is covered.
  bool listed(const Json* inFile, const std::string& key, bool written = true) {
    if (inFile != nullptr) covered_.insert(inFile);
    return changes_.listed(key, written);
  }

  static Change valueChangeOf(const std::string& key, const Json* old,
                              const std::optional<Json>& now) {
    Change change;
    change.key = key;
    change.kind = ChangeKind::kValue;
    if (old != nullptr) change.old = *old;
    change.now = now;
    return change;
  }

  void field(const ListedItem& item) {
    const Json* inFile = item.inDocument;
    if (sameValue(inFile, item.value, item.single) || !listed(inFile, item.path)) return;
    const ListedItem* read = wasRead(item.path);
    const bool byTranslation = read == nullptr || read->value != item.value;
    Change change = valueChangeOf(item.path, inFile, item.value);
    change.line = item.path + ": " + brief(inFile) + " -> " + showValue(item.value, item.single) +
                  (byTranslation ? std::string() : untouched(item, inFile));
    changes_.push(std::move(change));
  }

  // A field read under one section's name and written under another's: what the file holds
  // under each name, and where the value went.
  void renamedField(const ListedItem& item) {
    const Json* read = item.inDocument;
    const Json* under = item.underDocument;
    if (read != nullptr && listed(read, item.readPath)) {
      Change change = valueChangeOf(item.readPath, read, item.value);
      change.writtenAs = item.path;
      change.line =
          item.readPath + ": " + brief(read) + " -> " +
          (item.value ? "written as " + item.path + " = " + showValue(item.value, item.single)
                      : std::string("absent") + untouched(item, read));
      changes_.push(std::move(change));
    }
    if (sameValue(under, item.value, item.single) || (read != nullptr && under == nullptr) ||
        !listed(under, item.path)) {
      return;
    }
    Change change = valueChangeOf(item.path, under, item.value);
    std::string why;
    if (under != nullptr) {
      why = read != nullptr ? " (replaced by " + item.readPath + ")"
                            : " (not read: the value is read from " + item.readPath + ")";
    }
    change.line =
        item.path + ": " + brief(under) + " -> " + showValue(item.value, item.single) + why;
    changes_.push(std::move(change));
  }

  void list(const ListedItem& item) {
    const Json* inFile = item.inDocument;
    const bool same =
        inFile != nullptr ? inFile->is_array() && inFile->size() == item.size : item.size == 0;
    if (same || !listed(inFile, item.path)) return;
    const ListedItem* read = wasRead(item.path);
    Change change;
    change.key = item.path;
    change.kind = ChangeKind::kList;
    if (inFile != nullptr && inFile->is_array()) {
      change.oldSize = inFile->size();
    } else if (inFile != nullptr) {
      change.old = *inFile;
    }
    change.newSize = item.size;
    std::string line = item.path + ": ";
    if (read == nullptr || read->size != item.size) {
      line += "list rebuilt, " + listSize(inFile) + " -> " + elements(item.size);
    } else {
      line += listSize(inFile) + " -> " + (item.size == 0 ? "absent" : elements(item.size));
      if (inFile == nullptr) {
        line += " (default)";
      } else if (!inFile->is_array() || inFile->empty()) {
        line += " (not read: not a non-empty array; keeps its default elements)";
      } else if (startsWith(stoppedAt_, item.readPath + "[")) {
        line += " (the load stopped inside it; the elements before the stop are kept)";
      } else {
        line += " (not read; keeps its default elements)";
      }
    }
    change.line = std::move(line);
    changes_.push(std::move(change));
  }

  // An entry the file does not hold as an object: reported once, and its fields compared with
  // what it started from (the record's entry, or the new-entry defaults) rather than one by one
  // as new.
  void entry(const ListedItem& item) {
    const Json* inFile = item.inDocument;
    if (inFile != nullptr && inFile->is_object()) return;
    const ListedItem* read = wasRead(item.path);
    entry_ = item.path;
    baseline_.clear();
    if (read == nullptr) {
      // The item goes once taken: its defaults are kept for the fields that follow.
      entryDefaults_ = item.baseline;
      baseline_ = indexByPath(entryDefaults_);
    } else {
      for (const auto& [path, listed] : old_) {
        if (isInside(path, item.path)) baseline_.emplace(path, listed);
      }
    }
    // A null or other value: said where it is not carried.
    if (inFile != nullptr || !listed(nullptr, item.path)) return;
    Change change;
    change.key = item.path;
    change.kind = ChangeKind::kEntry;
    change.line =
        item.path + (read == nullptr ? std::string(": entry inserted with the new-entry defaults")
                                     : std::string(": absent -> the entry's defaults"));
    changes_.push(std::move(change));
  }

  void insideNewEntry(const ListedItem& item) {
    const auto it = baseline_.find(item.path);
    const ListedItem* was = it == baseline_.end() ? nullptr : it->second;
    if (item.kind == ListedItem::Kind::kList) {
      const std::size_t oldSize = was != nullptr ? was->size : 0;
      if (oldSize == item.size || !listed(item.inDocument, item.path)) return;
      changes_.push(listRebuilt(item, oldSize));
    } else {
      const std::optional<Json> oldValue = was != nullptr ? was->value : std::nullopt;
      if (oldValue == item.value || !listed(item.inDocument, item.path)) return;
      changes_.push(valueChange(item, oldValue));
    }
  }

  // Inside an entry that the document cannot name: no file holds it, so the change from the
  // record as loaded is reported once, as such.
  void unwritten(const ListedItem& item) {
    const ListedItem* was = wasRead(item.path);
    if (item.kind == ListedItem::Kind::kEntry) {
      if (was != nullptr) return;
      unwrittenEntry_ = item.path;
      changes_.add(unwrittenEntryInserted(item.path));
      return;
    }
    if (auto change = unwrittenChange(item, was, unwrittenChanged_)) {
      changes_.add(std::move(*change));
    }
  }

  // What no change above covers: each member of the file, at the highest level, that the
  // written document does not hold as it stands (the fields compared above aside).
  void removed(const Json& inFile, const Json& at, const std::string& path) {
    if (covered_.count(&inFile) != 0 || compared_.count(&inFile) != 0) return;
    const Json* now = lookUp(written_, at);
    // Where listed items lie inside, the items were compared one by one; a container of
    // another kind than the written one is one difference.
    const bool written = now != nullptr && !now->is_null();
    const bool kindAsListed = inFile.is_array() == (lists_.count(&inFile) != 0);
    if (inFile.is_structured() && enclosing_.count(&inFile) != 0 && kindAsListed &&
        (!written || now->type() == inFile.type())) {
      if (inFile.is_object()) {
        for (const auto& member : inFile.items()) {
          Json inner = at;
          inner.push_back(member.key());
          removed(member.value(), inner, joinKeyPath(path, member.key()));
        }
      } else {
        for (std::size_t i = 0; i < inFile.size(); ++i) {
          Json inner = at;
          inner.push_back(i);
          removed(inFile[i], inner, path + paramtrans::text::indexKey(i));
        }
      }
      return;
    }
    if (now != nullptr && sameValue(inFile, *now, false)) return;
    std::string why = stopped_ ? "not read: the load stopped before it" : "not carried";
    if (const auto note = notCarried_.find(at.dump()); note != notCarried_.end()) {
      why = "not carried: " + reasonText(note->second);
    }
    Change change;
    change.key = path;
    change.kind = ChangeKind::kRemoved;
    change.old = inFile;
    change.line = (path.empty() ? std::string("(the document)") : path) + ": " + brief(&inFile) +
                  " -> " + (now != nullptr ? brief(now) : "absent") + " (" + why + ")";
    changes_.add(std::move(change));
  }

  static std::string reasonText(NotCarriedReason reason) {
    switch (reason) {
      case NotCarriedReason::kUnknownMember:
        return "not a member the record knows";
      case NotCarriedReason::kNoRank:
        return "it names no rank of RankOptions";
      case NotCarriedReason::kOtherName:
        return "read into an entry written under another name";
      case NotCarriedReason::kNotAnObject:
        return "not an object";
      default:
        return "see above";
    }
  }

  const Json& file_;
  std::string stoppedAt_;
  bool stopped_;
  std::map<std::string, NotCarriedReason> notCarried_;  // by the dump of its keys and indices
  std::map<std::string, const ListedItem*> old_;
  const Json& written_;
  ChangeList changes_;
  std::string entry_;  // an entry the file does not hold, with what it started from
  Listing entryDefaults_;
  std::map<std::string, const ListedItem*> baseline_;
  std::string unwrittenEntry_;
  std::set<std::string> unwrittenChanged_;
  // The file's values by address: of a change, of a compared field, and those that hold a
  // listed item (sections, entries, lists, elements).
  std::set<const Json*> covered_, compared_, enclosing_, lists_;
  // The lists whose elements hold a list or an entry, and the element taken by values alone.
  std::set<std::string, std::less<>> nested_;
  std::string countedList_;
  std::size_t countedElement_ = 0;
  const Json* lastNotedIn_ = nullptr;  // the file's values noted last as holding an item
  const Json* lastNotedUnder_ = nullptr;
};

}  // namespace

namespace {

template <class Settings>
std::vector<Change> diffWithFileOf(const Json& file, const DocumentLoad& loaded,
                                   const Listing& asRead, const Settings& after,
                                   const Json& written) {
  const LoadState state = loaded.state;
  const bool inFolder = state != LoadState::kMissing && state != LoadState::kUnreadable &&
                        state != LoadState::kInvalid;
  // The fields are compared as they are listed: a record of long lists is never listed whole.
  Listing making;
  if (inFolder) {
    FileDiff diff(file, loaded, asRead, written);
    {
      FieldLister io(making, diff, &file);
      listFields(after, io);
    }
    return diff.finish();
  }
  // No document to compare with: said once, and the fields compared with the defaults.
  ListingDiff diff(asRead, true);
  {
    FieldLister io(making, diff, nullptr);
    listFields(after, io);
  }
  std::vector<Change> changes(1);
  changes.front().kind = ChangeKind::kDocument;
  changes.front().line = std::string("(the document): ") +
                         (state == LoadState::kMissing      ? "absent"
                          : state == LoadState::kUnreadable ? "cannot be opened"
                                                            : "not JSON") +
                         " -> written from the defaults, with the changes below";
  for (Change& change : diff.finish()) changes.push_back(std::move(change));
  return changes;
}

}  // namespace

std::vector<Change> diffWithFile(const Json& file, const DocumentLoad& loaded,
                                 const Listing& asRead, const InspectSettings& after,
                                 const Json& written) {
  return diffWithFileOf(file, loaded, asRead, after, written);
}

std::vector<Change> diffWithFile(const Json& file, const DocumentLoad& loaded,
                                 const Listing& asRead, const LearnSettings& after,
                                 const Json& written) {
  return diffWithFileOf(file, loaded, asRead, after, written);
}

}  // namespace paramtrans::explain
