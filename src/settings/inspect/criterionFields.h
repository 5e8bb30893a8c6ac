#pragma once

#include <type_traits>
#include <utility>
#include <vector>

#include "settings/documentText.h"
#include "settings/fieldIo.h"
#include "settings/inspect/criteria.h"

// The JSON form of one criterion entry, walked with the visitors of settings/fieldIo.h like
// the record's own field list: each entry type lists its fields once, in reading order, and
// a group such as "island" is a section of the entry. A list is read only from a non-empty
// array, which replaces it whole; each array element starts from the list's element defaults.
// An entry or element with nothing present is written as null.

// Lists, for the reader: replaced only by a non-empty array. An element that is not an object
// still gives one element, with the element defaults. An element that fails part-way is not
// appended; the elements before it are.
template <class Element, class NewElement, class MapElement>
void mapList(fieldio::FieldReader& io, const char* key, std::vector<Element>& list,
             NewElement newElement, MapElement mapElement) {
  const fieldio::Json* member = io.member(key);
  if (member == nullptr || !member->is_array() || member->empty()) return;
  list.clear();
  const fieldio::FieldReader listIo = io.child(*member, key);
  for (std::size_t i = 0; i < member->size(); ++i) {
    const fieldio::Json& item = (*member)[i];
    Element element = newElement();
    fieldio::FieldReader elementIo = listIo.child(item, "[" + std::to_string(i) + "]");
    mapElement(elementIo, element);
    list.push_back(std::move(element));
  }
}

// Lists, for the writers: an empty list writes nothing, not even its key.
template <class Writer, class Element, class NewElement, class MapElement>
std::enable_if_t<fieldio::kIsDocumentWriter<Writer>> mapList(Writer& io, const char* key,
                                                             const std::vector<Element>& list,
                                                             NewElement /*newElement*/,
                                                             MapElement mapElement) {
  if (list.empty()) return;
  io.list(key, list.size(),
          [&](std::size_t i, auto& elementIo) { mapElement(elementIo, list[i]); });
}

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
  mapList(io, "nick", c.nick, &LineCriterion::newNickProtElement, nickProt);
  mapList(io, "prot", c.prot, &LineCriterion::newNickProtElement, nickProt);
  mapList(io, "minSize", c.minSize, &LineCriterion::newSizeElement,
          [](auto& eio, auto& e) { mapSizeElement(eio, e, "sizeRatio"); });
  mapList(io, "maxSize", c.maxSize, &LineCriterion::newSizeElement,
          [](auto& eio, auto& e) { mapSizeElement(eio, e, "ratio"); });
  io.field("minSizeAbsolute", c.minSizeAbsolute);
}

template <class Io, class C>
std::enable_if_t<kIsEntry<C, CirclePadCriterion>> mapCriterion(Io& io, C& c) {
  const auto nickProt = [](auto& eio, auto& e) { mapNickProtElement(eio, e); };
  const auto size = [](auto& eio, auto& e) { mapSizeElement(eio, e, "ratio"); };
  mapList(io, "nick", c.nick, &CirclePadCriterion::newNickProtElement, nickProt);
  mapList(io, "prot", c.prot, &CirclePadCriterion::newNickProtElement, nickProt);
  mapList(io, "minSize", c.minSize, &CirclePadCriterion::newSizeElement, size);
  mapList(io, "maxSize", c.maxSize, &CirclePadCriterion::newSizeElement, size);
}

template <class Io, class C>
std::enable_if_t<kIsEntry<C, RectangleCriterion>> mapCriterion(Io& io, C& c) {
  const auto nickProt = [](auto& eio, auto& e) { mapNickProtElement(eio, e); };
  mapList(io, "nick", c.nick, &RectangleCriterion::newNickProtElement, nickProt);
  mapList(io, "prot", c.prot, &RectangleCriterion::newNickProtElement, nickProt);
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
