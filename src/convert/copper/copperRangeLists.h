#pragma once

#include "settings/inspect/criteria.h"
#include "usercfg/ParamNode.h"

namespace paramtrans::convert {

using settings::CirclePadCriterion;
using settings::CriterionMap;
using settings::LineCriterion;
using settings::RectangleCriterion;
using usercfg::ParamNodePtr;

// The range lists of a Copper config rebuild the list fields of a detector's rank-0 criterion
// entry. Each usable child of a list (a SECTION whose range and value are both usable
// DOUBLE_RANGEs) gives one element of each of two lists; other children are skipped. The lists
// are emptied first, whether or not the range list is usable, and nothing else of the entry
// or of other ranks changes.

// Rebuilds `nick` and `prot`. disAbsolute is f(GeneralNick / 1000) for nick and
// f(GeneralProt / 1000) for prot when those are usable; a missing one falls back to the nick
// value, and a missing "GeneralNick" to defaultDisAbsolute.
template <typename Entry>
void convertNickProtList(CriterionMap<Entry>& criterions, const ParamNodePtr& generalNick,
                         const ParamNodePtr& generalProt, const ParamNodePtr& rangeList,
                         float defaultDisAbsolute);

// Rebuilds `minSize` (ratio f(1 - low of the value)) and `maxSize` (ratio f(high - 1)).
template <typename Entry>
void convertSizeList(CriterionMap<Entry>& criterions, const ParamNodePtr& rangeList);

extern template void convertNickProtList<LineCriterion>(CriterionMap<LineCriterion>&,
                                                        const ParamNodePtr&, const ParamNodePtr&,
                                                        const ParamNodePtr&, float);
extern template void convertNickProtList<CirclePadCriterion>(CriterionMap<CirclePadCriterion>&,
                                                             const ParamNodePtr&,
                                                             const ParamNodePtr&,
                                                             const ParamNodePtr&, float);
extern template void convertNickProtList<RectangleCriterion>(CriterionMap<RectangleCriterion>&,
                                                             const ParamNodePtr&,
                                                             const ParamNodePtr&,
                                                             const ParamNodePtr&, float);
extern template void convertSizeList<LineCriterion>(CriterionMap<LineCriterion>&,
                                                    const ParamNodePtr&);
extern template void convertSizeList<CirclePadCriterion>(CriterionMap<CirclePadCriterion>&,
                                                         const ParamNodePtr&);

}  // namespace paramtrans::convert
