#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "settings/fieldIo.h"
#include "settings/inspect/criteria.h"

namespace paramtrans::settings {

// The JSON form of the rank table and of the criterion entries, walked with the visitors of
// settings/fieldIo.h like the record's own field list: each entry type lists its fields once,
// in reading order, and a group such as "island" is a section of the entry. A list is read
// only from a non-empty array, which replaces it whole; each array element starts from the
// list's element defaults. An entry or element with nothing present is written as null.

// The name the document gives the entry of rank value `rank`: the first name, in ascending
// order, whose value is rank. Null when there is none or that name is empty.
const std::string* rankName(const RankOptions& ranks, std::int32_t rank);

// "RankOptions" is one field. When the document holds it, the table is emptied and refilled
// from its items (an object's members by name, an array's elements named "0", "1", ..., a
// number or boolean as one item named ""). An item that is not a number or boolean raises the
// type error, and the table stays as far as it got. An empty table is not written.
template <>
struct FieldRule<RankOptions> {
  static void read(const Json& v, RankOptions& ranks);
  static bool present(const RankOptions& ranks) { return !ranks.empty(); }
  static Json write(const RankOptions& ranks);
};

// "criterions" of a detector as a keyed map. Reading: for each rank name, in ascending order,
// the member of that name is read into the entry of its rank value, inserted with the
// new-entry defaults when the map lacks it; entries no member names keep their values.
// Writing: each entry with a rank name becomes the member of that name; entries without a name
// are left out. Map is a CriterionMap, const for the writers.
template <class Map>
class CriterionEntries {
 public:
  using Entry = typename std::remove_const_t<Map>::mapped_type;

  CriterionEntries(const RankOptions& ranks, Map& map) : ranks_(&ranks), map_(&map) {}

  template <class Fn>
  void forEachKey(Fn fn) const {
    for (const auto& rank : *ranks_) {
      fn(rank.first, [&]() -> Entry& { return (*map_)[rank.second]; });
    }
  }

  template <class Fn>
  void forEachItem(Fn fn) const {
    for (const auto& item : *map_) fn(rankName(*ranks_, item.first), item.first, item.second);
  }

  static Entry newValue() { return Entry{}; }

  // The rank table that names the entries, and the entries.
  const RankOptions& ranks() const { return *ranks_; }
  Map& items() const { return *map_; }

 private:
  const RankOptions* ranks_;
  Map* map_;
};

template <class Io, class E>
void mapNickProtElement(Io& io, E& e) {
  io.field("begin", e.begin);
  io.field("end", e.end);
  io.field("disAbsolute", e.disAbsolute);
  io.field("disRatio", e.disRatio);
  io.field("length", e.length);
  io.field("area", e.area);
}

template <class Io, class E>
void mapSizeElement(Io& io, E& e, const char* ratioKey) {
  io.field("begin", e.begin);
  io.field("end", e.end);
  io.field(ratioKey, e.ratio);
}

template <class C, class Entry>
constexpr bool kIsEntry = std::is_same_v<std::remove_const_t<C>, Entry>;

template <class Io, class C>
std::enable_if_t<kIsEntry<C, TopologyCriterion>> mapCriterion(Io& io, C& c) {
  io.section("island", [&](auto& g) {
    g.field("size", c.island.size);
    g.field("area", c.island.area);
  });
  io.section("pinhole", [&](auto& g) {
    g.field("size", c.pinhole.size);
    g.field("area", c.pinhole.area);
  });
}

template <class Io, class C>
std::enable_if_t<kIsEntry<C, LineCriterion>> mapCriterion(Io& io, C& c) {
  const auto nickProt = [](auto& eio, auto& e) { mapNickProtElement(eio, e); };
  io.list("nick", c.nick, &LineCriterion::newNickProtElement, nickProt);
  io.list("prot", c.prot, &LineCriterion::newNickProtElement, nickProt);
  io.list("minSize", c.minSize, &LineCriterion::newSizeElement,
          [](auto& eio, auto& e) { mapSizeElement(eio, e, "sizeRatio"); });
  io.list("maxSize", c.maxSize, &LineCriterion::newSizeElement,
          [](auto& eio, auto& e) { mapSizeElement(eio, e, "ratio"); });
  io.field("minSizeAbsolute", c.minSizeAbsolute);
}

template <class Io, class C>
std::enable_if_t<kIsEntry<C, CirclePadCriterion>> mapCriterion(Io& io, C& c) {
  const auto nickProt = [](auto& eio, auto& e) { mapNickProtElement(eio, e); };
  const auto size = [](auto& eio, auto& e) { mapSizeElement(eio, e, "ratio"); };
  io.list("nick", c.nick, &CirclePadCriterion::newNickProtElement, nickProt);
  io.list("prot", c.prot, &CirclePadCriterion::newNickProtElement, nickProt);
  io.list("minSize", c.minSize, &CirclePadCriterion::newSizeElement, size);
  io.list("maxSize", c.maxSize, &CirclePadCriterion::newSizeElement, size);
}

template <class Io, class C>
std::enable_if_t<kIsEntry<C, RectangleCriterion>> mapCriterion(Io& io, C& c) {
  const auto nickProt = [](auto& eio, auto& e) { mapNickProtElement(eio, e); };
  io.list("nick", c.nick, &RectangleCriterion::newNickProtElement, nickProt);
  io.list("prot", c.prot, &RectangleCriterion::newNickProtElement, nickProt);
}

template <class Io, class G>
void mapPolygonGroup(Io& io, const char* key, G& group) {
  io.section(key, [&](auto& g) {
    g.field("dis", group.dis);
    g.field("length", group.length);
    g.field("area", group.area);
  });
}

template <class Io, class C>
std::enable_if_t<kIsEntry<C, PolygonCriterion>> mapCriterion(Io& io, C& c) {
  mapPolygonGroup(io, "highFreqNick", c.highFreqNick);
  mapPolygonGroup(io, "highFreqProt", c.highFreqProt);
  mapPolygonGroup(io, "lowFreqNick", c.lowFreqNick);
  mapPolygonGroup(io, "lowFreqProt", c.lowFreqProt);
  io.field("etchTolerance", c.etchTolerance);
}

template <class Io, class G>
void mapAnomalyColorGroup(Io& io, const char* key, G& group) {
  io.section(key, [&](auto& g) {
    g.field("threshold", group.threshold);
    g.field("size", group.size);
    g.field("area", group.area);
  });
}

template <class Io, class C>
std::enable_if_t<kIsEntry<C, AnomalyColorCriterion>> mapCriterion(Io& io, C& c) {
  mapAnomalyColorGroup(io, "conductor", c.conductor);
  mapAnomalyColorGroup(io, "laminate", c.laminate);
}

template <class Io, class C>
std::enable_if_t<kIsEntry<C, SpacingCriterion>> mapCriterion(Io& io, C& c) {
  io.field("distance", c.distance);
}

template <class Io, class Map>
void mapCriterions(Io& io, const RankOptions& ranks, Map& map) {
  io.keyedMap("criterions", CriterionEntries<Map>(ranks, map),
              [](auto& entryIo, auto& entry) { mapCriterion(entryIo, entry); });
}

}  // namespace paramtrans::settings
