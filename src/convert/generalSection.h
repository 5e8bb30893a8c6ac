#pragma once

#include "convert/treeReader.h"
#include "usercfg/ParamNode.h"

namespace paramtrans::convert {

using usercfg::ParamNodePtr;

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

// The tokens of "General" in a variant's record.
template <typename Record>
struct GeneralParams {
  template <ParamUse Use, ParamNodePtr GeneralSection::*Member>
  static constexpr auto kParam = paramtrans::convert::parameter<Use, &Record::general, Member>;

  static constexpr auto contourizeHighThreshold =
      kParam<ParamUse::kDouble, &GeneralSection::contourizeHighThreshold>;
  static constexpr auto contourizeMiddleThreshold =
      kParam<ParamUse::kDouble, &GeneralSection::contourizeMiddleThreshold>;
  static constexpr auto contourizeLowThreshold =
      kParam<ParamUse::kDouble, &GeneralSection::contourizeLowThreshold>;
  static constexpr auto etchValue = kParam<ParamUse::kUnused, &GeneralSection::etchValue>;
  static constexpr auto mergeDistance = kParam<ParamUse::kDouble, &GeneralSection::mergeDistance>;
  static constexpr auto mergeType = kParam<ParamUse::kEnum, &GeneralSection::mergeType>;
  static constexpr auto thinkness = kParam<ParamUse::kUnused, &GeneralSection::thinkness>;
};

// The "General" section of a variant's tree: no sub-sections, seven parameters of its own.
template <typename Record>
SectionSpec<Record> generalSectionSpec() {
  using P = GeneralParams<Record>;
  return {"General",
          {},
          {{"ContourizeHighThreshold", P::contourizeHighThreshold},
           {"ContourizeMiddleThreshold", P::contourizeMiddleThreshold},
           {"ContourizeLowThreshold", P::contourizeLowThreshold},
           {"EtchValue", P::etchValue},
           {"MergeDistance", P::mergeDistance},
           {"MergeType", P::mergeType},
           {"Thinkness", P::thinkness}},
          0};
}

}  // namespace paramtrans::convert
