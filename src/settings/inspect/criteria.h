#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace paramtrans::settings {

// The per-rank limits of the seven detectors that keep criterion entries. A new entry holds
// the values below; a list element that reading or a conversion appends starts from the
// element defaults of its list (newNickProtElement(), newSizeElement()), which are not the
// values of the elements in a new entry.

// One band of feature sizes [begin, end] of a nick or protrusion list.
struct NickProtElement {
  std::optional<float> begin, end, disAbsolute, disRatio, length, area;
};

// One band of a minSize or maxSize list. `ratio` is "sizeRatio" in the document for the
// minSize list of LineCriterion and "ratio" everywhere else.
struct SizeElement {
  std::optional<float> begin, end, ratio;
};

namespace criteria_detail {

inline NickProtElement nickProt(float begin, float end, float disAbsolute, float disRatio) {
  NickProtElement e;
  e.begin = begin;
  e.end = end;
  e.disAbsolute = disAbsolute;
  e.disRatio = disRatio;
  return e;
}

inline SizeElement size(float begin, float end, float ratio) {
  SizeElement e;
  e.begin = begin;
  e.end = end;
  e.ratio = ratio;
  return e;
}

// The two bands that every nick/prot and minSize/maxSize list of a new entry holds.
inline std::vector<NickProtElement> newEntryNickProtList() {
  return {nickProt(0.0f, 0.1f, 0.03f, 0.25f), nickProt(0.1f, 0.6f, 0.03f, 0.2f)};
}

inline std::vector<SizeElement> newEntrySizeList() {
  return {size(0.0f, 0.1f, 0.3f), size(0.1f, 0.6f, 0.2f)};
}

}  // namespace criteria_detail

struct TopologyCriterion {
  struct Group {
    std::optional<float> size, area;
  };
  Group island{0.01f, 0.000025f};
  Group pinhole{0.01f, 0.000025f};
};

struct LineCriterion {
  std::vector<NickProtElement> nick = criteria_detail::newEntryNickProtList();
  std::vector<NickProtElement> prot = criteria_detail::newEntryNickProtList();
  std::vector<SizeElement> minSize = criteria_detail::newEntrySizeList();
  std::vector<SizeElement> maxSize = criteria_detail::newEntrySizeList();
  std::optional<float> minSizeAbsolute = 0.05f;

  static NickProtElement newNickProtElement() {
    return criteria_detail::nickProt(0.0f, 10.0f, 0.03f, 0.2f);
  }
  static SizeElement newSizeElement() { return criteria_detail::size(0.0f, 10.0f, 0.33f); }
};

struct CirclePadCriterion {
  std::vector<NickProtElement> nick = criteria_detail::newEntryNickProtList();
  std::vector<NickProtElement> prot = criteria_detail::newEntryNickProtList();
  std::vector<SizeElement> minSize = criteria_detail::newEntrySizeList();
  std::vector<SizeElement> maxSize = criteria_detail::newEntrySizeList();

  static NickProtElement newNickProtElement() {
    return criteria_detail::nickProt(0.0f, 10.0f, 3.0f, 0.33f);
  }
  static SizeElement newSizeElement() { return criteria_detail::size(0.0f, 10.0f, 0.33f); }
};

struct RectangleCriterion {
  std::vector<NickProtElement> nick = criteria_detail::newEntryNickProtList();
  std::vector<NickProtElement> prot = criteria_detail::newEntryNickProtList();

  static NickProtElement newNickProtElement() {
    return criteria_detail::nickProt(0.0f, 10.0f, 3.0f, 0.33f);
  }
};

struct PolygonCriterion {
  struct Group {
    std::optional<float> dis, length, area;
  };
  Group highFreqNick{0.02f, std::nullopt, std::nullopt};
  Group highFreqProt{0.02f, std::nullopt, std::nullopt};
  Group lowFreqNick{0.04f, std::nullopt, std::nullopt};
  Group lowFreqProt{0.04f, std::nullopt, std::nullopt};
  std::optional<float> etchTolerance = 0.02f;
};

struct AnomalyColorCriterion {
  struct Group {
    std::optional<std::int32_t> threshold;
    std::optional<float> size, area;
  };
  Group conductor{80, 0.01f, 0.000025f};
  Group laminate{80, 0.01f, 0.000025f};
};

struct SpacingCriterion {
  std::optional<float> distance = 0.53f;
};

// Criterion entries by rank value, ascending. Taking the entry of a missing rank with
// operator[] inserts a new entry with the values above.
template <typename Entry>
using CriterionMap = std::map<std::int32_t, Entry>;

// Rank names to rank values, ordered by name.
using RankOptions = std::map<std::string, std::int32_t>;

}  // namespace paramtrans::settings
