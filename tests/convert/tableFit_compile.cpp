// Compiled, not run, by tableFit_compile.cmake: with FIT every factory reads a parameter of a
// kind it takes and the file compiles; with one of the other cases a single step misreads its
// parameter and the file must not compile.
#include "convert/conversionTable.h"
#include "convert/copper/CopperUserConfig.h"
#include "convert/enumWords.h"
#include "convert/generalSection.h"
#include "convert/paper/PaperUserConfig.h"

using paramtrans::convert::CopperUserConfig;
using paramtrans::convert::GeneralParams;
using paramtrans::convert::mergeTypeWords;
using paramtrans::convert::PaperUserConfig;
using paramtrans::settings::InspectSettings;
using paramtrans::settings::LearnSettings;
using paramtrans::settings::TopologyCriterion;

namespace {

using namespace paramtrans::convert;
using S = InspectSettings;
using LS = LearnSettings;
using T = TableOf<CopperUserConfig>;
namespace cp = paramtrans::convert::copper::params;
namespace pp = paramtrans::convert::paper::params;
using General = GeneralParams<CopperUserConfig>;

// Each handle pairs a pointer to a settings group with a pointer to a member inside it. The FIT
// branch and the failing branches share these handles, so a failing case differs from a working
// one in the parameter it reads, not in where the value goes.
constexpr auto kLength = setting<&S::drillDetector, &S::DrillDetector::shiftThresh>;
constexpr auto kLow = setting<&S::drillDetector, &S::DrillDetector::radiusLower>;
constexpr auto kHigh = setting<&S::drillDetector, &S::DrillDetector::radiusUpper>;
constexpr auto kMode = setting<&S::summerize, &S::Summerize::mode>;
constexpr auto kLearn = learnSetting<&LS::binarization, &LS::Binarization::relativeLowThresh>;

}  // namespace

// The preprocessor keeps at most one branch. RANGE_OF_A_DOUBLE, for example, repeats FIT's range
// call with the same rule and the same two bounds, and swaps only the parameter. With
// LEARN_OF_A_RANGE no branch matches and the inner list stays empty, which leaves the misread to
// learnValues().
std::vector<Step<CopperUserConfig>> steps() {
  return {{cp::drill::Size::enable,
           {},
           {
#if defined(FIT)
               T::value<Rule::kLength>(cp::drill::Shift::distance, kLength),
               T::range<Rule::kFloat>(cp::drill::Size::sizeRatioRange, kLow, kHigh),
               T::word(General::mergeType, mergeTypeWords(), kMode),
#elif defined(VALUE_OF_A_RANGE)
               T::value<Rule::kFloat>(cp::drill::Size::sizeRatioRange, kLow),
#elif defined(VALUE_OF_AN_ENUM)
               T::value<Rule::kTruncate>(General::mergeType, kMode),
#elif defined(RANGE_OF_A_DOUBLE)
               T::range<Rule::kFloat>(cp::drill::Island::sizeRatio, kLow, kHigh),
#elif defined(WORD_OF_A_DOUBLE)
               T::word(cp::drill::Shift::distance, mergeTypeWords(), kMode),
#elif defined(VALUE_OF_A_RANGE_LIST)
               T::value<Rule::kLength>(cp::line::Width::widths, kLength),
#elif defined(VALUE_OF_A_FLAG)
               T::value<Rule::kLength>(cp::drill::Shift::enable, kLength),
#endif
           }}};
}

// Every case but LEARN_OF_A_RANGE takes the fitting read here, so a refusal in those cases has to
// come from steps().
std::vector<LearnValue<CopperUserConfig>> learnValues() {
#if defined(LEARN_OF_A_RANGE)
  // Same rule and same target as the fitting read below; only the parameter's kind differs.
  return {T::learn<Rule::kThroughFloat>(cp::drill::detectDrillSizeRange, kLearn)};
#else
  return {T::learn<Rule::kThroughFloat>(General::contourizeMiddleThreshold, kLearn)};
#endif
}

// A ranked list reads by value(), in the other variant's table.
std::vector<Value<PaperUserConfig>> paperValues() {
  // No condition guards this read, so it has to fit in every case, or the failing cases would be
  // refused for the wrong reason. It names TableOf in full because T is bound to the copper
  // config.
  return {TableOf<PaperUserConfig>::value<Rule::kLength>(
      pp::Island::size,
      entry<&S::topologyDetector, &TopologyCriterion::island, &TopologyCriterion::Group::size>)};
}
