#pragma once

#include "convert/treeReader.h"
#include "usercfg/ParamNode.h"

// "General" holds the same parameters in both variants: binarisation thresholds, merging and
// two values that are kept but never used. Both records hold it as `general`.
struct GeneralSection {
  ParamNodePtr contourizeHighThreshold;
  ParamNodePtr contourizeMiddleThreshold;
  ParamNodePtr contourizeLowThreshold;
  ParamNodePtr etchValue;
  ParamNodePtr mergeDistance;
  ParamNodePtr mergeType;
  ParamNodePtr thinkness;
};

// The "General" section of a variant's tree: no sub-sections, seven parameters of its own.
template <typename Record>
SectionSpec<Record> generalSectionSpec() {
  using Use = ParamUse;
  return {
      "General",
      {},
      {{"ContourizeHighThreshold", Use::kDouble,
        [](Record& c) -> ParamNodePtr& { return c.general.contourizeHighThreshold; }},
       {"ContourizeMiddleThreshold", Use::kDouble,
        [](Record& c) -> ParamNodePtr& { return c.general.contourizeMiddleThreshold; }},
       {"ContourizeLowThreshold", Use::kDouble,
        [](Record& c) -> ParamNodePtr& { return c.general.contourizeLowThreshold; }},
       {"EtchValue", Use::kUnused, [](Record& c) -> ParamNodePtr& { return c.general.etchValue; }},
       {"MergeDistance", Use::kDouble,
        [](Record& c) -> ParamNodePtr& { return c.general.mergeDistance; }},
       {"MergeType", Use::kEnum, [](Record& c) -> ParamNodePtr& { return c.general.mergeType; }},
       {"Thinkness", Use::kUnused, [](Record& c) -> ParamNodePtr& { return c.general.thinkness; }}},
      0};
}
