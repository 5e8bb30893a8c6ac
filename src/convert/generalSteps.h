#pragma once

#include "convert/conversionTable.h"
#include "convert/enumWords.h"
#include "convert/generalSection.h"

// The "General" steps that both variants run alike, each writing one setting from one
// parameter of the record's `general`, and the learn value of both. ("ContourizeMiddleThreshold"
// goes to the inspect settings in the Copper variant alone, so that step is Copper's own.)

namespace paramtrans::convert {

using settings::InspectSettings;
using settings::LearnSettings;

template <class Record>
struct GeneralSteps {
  using T = TableOf<Record>;
  using IS = InspectSettings;
  using LS = LearnSettings;
  using P = GeneralParams<Record>;

  static Step<Record> highThreshold() {
    return {nullptr,
            {},
            {T::template value<Rule::kThroughFloat>(
                P::contourizeHighThreshold,
                setting<&IS::binarization, &IS::Binarization::multiHighThresh>)}};
  }

  static Step<Record> lowThreshold() {
    return {nullptr,
            {},
            {T::template value<Rule::kThroughFloat>(
                P::contourizeLowThreshold,
                setting<&IS::binarization, &IS::Binarization::multiLowThresh>)}};
  }

  static Step<Record> mergeType() {
    return {
        nullptr,
        {},
        {T::word(P::mergeType, mergeTypeWords(), setting<&IS::summerize, &IS::Summerize::mode>)}};
  }

  static Step<Record> mergeDistance() {
    return {nullptr,
            {},
            {T::template value<Rule::kThousandth>(
                P::mergeDistance, setting<&IS::summerize, &IS::Summerize::distance>)}};
  }

  // The one learn setting that a user config governs, in both variants.
  static std::vector<LearnValue<Record>> learnValues() {
    return {T::template learn<Rule::kThroughFloat>(
        P::contourizeMiddleThreshold,
        learnSetting<&LS::binarization, &LS::Binarization::relativeLowThresh>)};
  }
};

}  // namespace paramtrans::convert
