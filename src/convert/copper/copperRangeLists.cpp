/*
 * Turns the band lists of a Copper config into pairs of tolerance lists: nick with prot, and
 * minimum with maximum size. Both converters empty their two lists in the rank-0 entry, then walk
 * the range list through one shared filter that passes on complete bands in list order. A band
 * adds one element to both lists of the pair, so elements at the same index cover the same feature
 * sizes.
 */
#include "convert/copper/copperRangeLists.h"

#include <optional>

#include "convert/conversionTable.h"
#include "settings/numbers.h"
#include "usercfg/paramParser.h"

namespace paramtrans::convert {

using settings::CirclePadCriterion;
using settings::CriterionMap;
using settings::LineCriterion;
using settings::NickProtElement;
using settings::RectangleCriterion;
using settings::roundToFloat;
using settings::SizeElement;
using usercfg::asArrayNode;
using usercfg::asDoubleNode;
using usercfg::asDoubleRangeNode;
using usercfg::asSectionNode;
using usercfg::ParamNodePtr;

namespace {

using paramtrans::convert::kLengthScale;

struct Band {
  double rangeLow, rangeHigh;  // the band of feature sizes, user units
  double valueLow, valueHigh;  // the tolerated ratios below and above 1
};

// The first node of the wrong kind ends the check, so a band is taken whole or dropped. Low and
// high are copied as they stand, without a test that low is the smaller.
std::optional<Band> usableBand(const ParamNodePtr& child) {
  const auto section = asSectionNode(child);
  if (!section) return std::nullopt;
  const auto range = asDoubleRangeNode(section->range);
  const auto value = asDoubleRangeNode(section->value);
  if (!range || !value) return std::nullopt;
  return Band{range->low, range->high, value->low, value->high};
}

// Divides in double and rounds once at the end, so 50 user units become 0.05 as a float. An empty
// result means no usable number, which callers keep apart from a real zero.
std::optional<float> scaledLength(const ParamNodePtr& node) {
  const auto d = asDoubleNode(node);
  if (!d) return std::nullopt;
  return roundToFloat(d->value / kLengthScale);
}

template <typename Visit>
void forEachUsableBand(const ParamNodePtr& rangeList, Visit visit) {
  const auto list = asArrayNode(rangeList);
  if (!list) return;
  for (const ParamNodePtr& child : list->children) {
    if (const auto band = usableBand(child)) visit(*band);
  }
}

}  // namespace

template <typename Entry>
void convertNickProtList(CriterionMap<Entry>& criterions, const ParamNodePtr& generalNick,
                         const ParamNodePtr& generalProt, const ParamNodePtr& rangeList,
                         float defaultDisAbsolute) {
  const std::optional<float> nickAbsolute = scaledLength(generalNick);
  const std::optional<float> protAbsolute = scaledLength(generalProt);
  Entry& entry = criterions[0];
  entry.nick.clear();
  entry.prot.clear();
  forEachUsableBand(rangeList, [&](const Band& band) {
    NickProtElement element;
    element.begin = roundToFloat(band.rangeLow / kLengthScale);
    element.end = roundToFloat(band.rangeHigh / kLengthScale);
    element.disAbsolute = nickAbsolute.value_or(defaultDisAbsolute);
    // With a value band of 0.8 to 1.3, nick gets the ratio 1 - 0.8 = 0.2 and prot gets 1.3 - 1 =
    // 0.3.
    element.disRatio = roundToFloat(1.0 - band.valueLow);
    entry.nick.push_back(element);
    // The element is reused after its copy went into nick, so disAbsolute still holds the nick
    // value here. With GeneralNick 20 and no usable GeneralProt, both lists get 0.02.
    if (protAbsolute) element.disAbsolute = *protAbsolute;
    element.disRatio = roundToFloat(band.valueHigh - 1.0);
    entry.prot.push_back(element);
  });
}

template <typename Entry>
void convertSizeList(CriterionMap<Entry>& criterions, const ParamNodePtr& rangeList) {
  Entry& entry = criterions[0];
  entry.minSize.clear();
  entry.maxSize.clear();
  forEachUsableBand(rangeList, [&](const Band& band) {
    SizeElement element;
    element.begin = roundToFloat(band.rangeLow / kLengthScale);
    element.end = roundToFloat(band.rangeHigh / kLengthScale);
    element.ratio = roundToFloat(1.0 - band.valueLow);
    entry.minSize.push_back(element);
    // Only the ratio changes between the two pushes; begin and end stay those of the band.
    element.ratio = roundToFloat(band.valueHigh - 1.0);
    entry.maxSize.push_back(element);
  });
}

// The template bodies live in this source file, so other sources can link only against the types
// instantiated here. A new criterion type needs a line here and a matching extern declaration in
// the header.
template void convertNickProtList<LineCriterion>(CriterionMap<LineCriterion>&, const ParamNodePtr&,
                                                 const ParamNodePtr&, const ParamNodePtr&, float);
template void convertNickProtList<CirclePadCriterion>(CriterionMap<CirclePadCriterion>&,
                                                      const ParamNodePtr&, const ParamNodePtr&,
                                                      const ParamNodePtr&, float);
template void convertNickProtList<RectangleCriterion>(CriterionMap<RectangleCriterion>&,
                                                      const ParamNodePtr&, const ParamNodePtr&,
                                                      const ParamNodePtr&, float);
template void convertSizeList<LineCriterion>(CriterionMap<LineCriterion>&, const ParamNodePtr&);
template void convertSizeList<CirclePadCriterion>(CriterionMap<CirclePadCriterion>&,
                                                  const ParamNodePtr&);

}  // namespace paramtrans::convert
