#pragma once

#include "convert/conversionTable.h"
#include "convert/enumWords.h"
#include "convert/generalSection.h"

// The "General" steps that both variants run alike, each writing one setting from one
// parameter of the record's `general`. ("ContourizeMiddleThreshold" goes to the inspect
// settings in the Copper variant alone, so that step is Copper's own.)

namespace paramtrans::convert {

template <class Record>
struct GeneralSteps {
  using T = TableOf<Record>;
  using IS = InspectSettings;

  static Step<Record> highThreshold() {
    return {nullptr,
            {},
            {T::template value<Rule::kThroughFloat>(
                [](const Record& r) -> const ParamNodePtr& {
                  return r.general.contourizeHighThreshold;
                },
                setting<&IS::binarization, &IS::Binarization::multiHighThresh>)}};
  }

  static Step<Record> lowThreshold() {
    return {
        nullptr,
        {},
        {T::template value<Rule::kThroughFloat>(
            [](const Record& r) -> const ParamNodePtr& { return r.general.contourizeLowThreshold; },
            setting<&IS::binarization, &IS::Binarization::multiLowThresh>)}};
  }

  static Step<Record> mergeType() {
    return {nullptr,
            {},
            {T::word([](const Record& r) -> const ParamNodePtr& { return r.general.mergeType; },
                     mergeTypeWords(), setting<&IS::summerize, &IS::Summerize::mode>)}};
  }

  static Step<Record> mergeDistance() {
    return {nullptr,
            {},
            {T::template value<Rule::kThousandth>(
                [](const Record& r) -> const ParamNodePtr& { return r.general.mergeDistance; },
                setting<&IS::summerize, &IS::Summerize::distance>)}};
  }
};

}  // namespace paramtrans::convert
