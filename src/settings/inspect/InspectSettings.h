#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "jsonio/jsonBasics.h"
#include "jsonio/loadRecord.h"
#include "settings/inspect/criteria.h"

namespace paramtrans::settings {

using jsonio::LoadRecord;

// The inspect settings document, PCBOnlineSettings.json, in memory. One nested struct per
// section of the document, one optional field per key, each with the value a new record holds
// (no initialiser: absent). A float default is the float nearest the decimal written.
struct InspectSettings {
  using Int32Pair = std::pair<std::int32_t, std::int32_t>;
  using FloatPair = std::pair<float, float>;

  std::optional<bool> debugView = false;
  RankOptions rankOptions{{"critical", 1}, {"default", 0}, {"cosmetic", -1}};

  // Read from "OnlinePanelInfo", written under "POnlinePanelInfo".
  struct OnlinePanelInfo {
    std::optional<double> laminateThresh;
    std::optional<double> conductorThresh;
  } onlinePanelInfo;

  struct GlobalSettings {
    std::optional<std::int32_t> winBorder = 16;
    std::optional<std::int32_t> border = 32;
  } globalSettings;

  struct OnlineAlign {
    std::optional<Int32Pair> refOffset;
    std::optional<Int32Pair> initErrorSize = Int32Pair{1024, 1024};
    std::optional<FloatPair> errorFactor;  // written, never read
    std::optional<float> highThresh = 0.7f;
    std::optional<float> lowThresh = 0.55f;
    std::optional<std::int32_t> lowThreshSize = 200;
  } onlineAlign;

  struct Registration {
    std::optional<float> refScale = 2.0f;
    std::optional<std::int32_t> matchScale = 2;
    std::optional<double> uniqueThresh = 0.02;
    std::optional<double> mismatchThresh = 0.5;
    std::optional<Int32Pair> erodeKernel = Int32Pair{3, 3};
    std::optional<double> offsetThresh;
  } registration;

  struct Binarization {
    std::optional<double> relativeLowThresh = 40.0;
    std::optional<double> relativeHighThresh = 15.0;
    std::optional<double> absoluteLowThresh;
    std::optional<double> absoluteHighThresh;
    std::optional<double> laminateHighGrayLevel;
    std::optional<double> laminateLowGrayLevel;
    std::optional<double> histThresh = 50.0;
    std::optional<double> multiLowThresh = 20.0;
    std::optional<double> multiHighThresh = 30.0;
  } binarization;

  struct ClearanceDetector {
    std::optional<bool> enable = true;
    std::optional<double> upper = 1.17;
    std::optional<double> lower = 0.82;
    std::optional<double> minSize = 0.01;
  } clearanceDetector;

  struct DrillMatcher {
    std::optional<float> shapeMissThresh = 0.05f;
    std::optional<bool> drillFilterEnable = true;
    std::optional<float> laminateDrillFilterAbsolute = 0.15f;
    std::optional<float> laminateDrillFilterRatio = 0.2f;
    std::optional<float> conductorDrillFilterAbsolute = 0.05f;
    std::optional<float> conductorDrillFilterRatio = 0.2f;
  } drillMatcher;

  struct DrillDetector {
    std::optional<float> minDrillRadius = 0.0f;
    std::optional<float> maxDrillRadius = 1.0f;
    std::optional<bool> missingEnable = true;
    std::optional<bool> radiusEnable = true;
    std::optional<float> radiusLower = 0.7f;
    std::optional<float> radiusUpper = 1.2f;
    std::optional<bool> nickProtEnable = true;
    std::optional<float> nickAbsolute = 0.05f;
    std::optional<float> protAbsolute = 0.05f;
    std::optional<float> nickRatio = 0.2f;
    std::optional<float> protRatio = 0.2f;
    std::optional<bool> shiftEnable = true;
    std::optional<float> shiftThresh = 0.2f;
    std::optional<bool> breakageEnable = true;
    std::optional<float> breakageThresh = 0.03f;
    std::optional<bool> ringThinEnable = true;
    std::optional<float> ringThinThresh = 0.05f;
    std::optional<bool> ringCutEnable = true;
    std::optional<bool> islandEnable = true;
    std::optional<float> islandSizeAbsolute = 0.08f;
    std::optional<float> islandSizeRatio = 0.3f;
    std::optional<bool> blockEnable = false;
    std::optional<float> blockAreaRatio = 0.2f;
  } drillDetector;

  struct NonCircleDrillDetector {
    std::optional<bool> missingEnable = true;
    std::optional<bool> nickProtEnable = true;
    std::optional<float> nickAbsolute = 0.05f;
    std::optional<float> protAbsolute = 0.05f;
    std::optional<bool> blockEnable = false;
    std::optional<float> blockAreaRatio = 0.2f;
  } nonCircleDrillDetector;

  struct TopologyDetector {
    std::optional<bool> islandEnable = true;
    std::optional<bool> pinholeEnable = true;
    CriterionMap<TopologyCriterion> criterions{{0, TopologyCriterion{}}};
  } topologyDetector;

  struct LineDetector {
    std::optional<bool> nickEnable = true;
    std::optional<bool> protEnable = true;
    std::optional<bool> minSizeEnable = true;
    std::optional<bool> maxSizeEnable = true;  // read as a number: true when not 0
    CriterionMap<LineCriterion> criterions{{0, LineCriterion{}}};
  } lineDetector;

  struct CirclePadDetector {
    std::optional<bool> nickEnable = true;
    std::optional<bool> protEnable = true;
    std::optional<bool> minSizeEnable = true;
    std::optional<bool> maxSizeEnable = true;  // read as a number: true when not 0
    CriterionMap<CirclePadCriterion> criterions{{0, CirclePadCriterion{}}};
  } circlePadDetector;

  struct RectangleDetector {
    std::optional<bool> nickEnable = true;
    std::optional<bool> protEnable = true;
    CriterionMap<RectangleCriterion> criterions{{0, RectangleCriterion{}}};
  } rectangleDetector;

  struct PolygonDetector {
    std::optional<bool> highFreqNickEnable = true;
    std::optional<bool> highFreqProtEnable = true;
    std::optional<bool> lowFreqNickEnable = true;
    std::optional<bool> lowFreqProtEnable = true;
    std::optional<float> lowFreqWHRatio = 5.0f;
    CriterionMap<PolygonCriterion> criterions{{0, PolygonCriterion{}}};
  } polygonDetector;

  struct AnomalyColor {
    std::optional<bool> conductorEnable = false;
    std::optional<bool> laminateEnable = false;
    CriterionMap<AnomalyColorCriterion> criterions{{0, AnomalyColorCriterion{}}};
  } anomalyColor;

  struct Poa {
    std::optional<float> searchSize;
    std::optional<float> lengthWeight;
  } poa;

  struct SpacingDetector {
    std::optional<bool> enable = true;
    CriterionMap<SpacingCriterion> criterions{{0, SpacingCriterion{}}};
  } spacingDetector;

  struct PostProcessing {
    struct UncriticalFilter {
      std::optional<float> polygonNick = 0.03f;
      std::optional<float> polygonProt = 0.03f;
      std::optional<float> criticalIsland = 0.07f;
      std::optional<float> cosmeticIsland = 0.07f;
      std::optional<float> criticalPinhole = 0.07f;
      std::optional<float> cosmeticPinhole = 0.07f;
      std::optional<bool> criticalIslandEnable = true;
      std::optional<bool> cosmeticIslandEnable = true;
      std::optional<bool> criticalPinholeEnable = true;
      std::optional<bool> cosmeticPinholeEnable = true;
    } uncriticalFilter;

    struct OxideFilter {
      std::optional<float> circleNick = 90.0f;
      std::optional<float> lineNick = 90.0f;
      std::optional<float> pinhole = 90.0f;
      std::optional<float> polygonNick = 90.0f;
    } oxideFilter;
  } postProcessing;

  struct Summerize {
    std::optional<double> distance = 0.2;
    std::optional<std::int32_t> mode = 2;
  } summerize;

  std::optional<std::string> version;

  // The reload guard's memory of the last load; no part of the document.
  LoadRecord loadRecord;
};

// Fills target with the record's present fields, its rank names and its named criterion
// entries; whatever target held is cleared first. Always true.
bool inspectSettingsToJson(const InspectSettings& settings, Json& target);

// The text that a fresh document filled by inspectSettingsToJson gives with Json::dump(4),
// made without building the document. A text field that is not valid UTF-8 raises the
// library's type error 316, as the dump would.
std::string inspectSettingsText(const InspectSettings& settings);

// Lays the document over the record: each member it holds replaces its field, the rest keep
// their values. A member of the wrong JSON type raises the library's type error 302 and stops
// the reading there; what was read before it stays read. True otherwise.
bool inspectSettingsFromJson(const Json& source, InspectSettings& settings);

// Lays the document text over the record as inspectSettingsFromJson lays the parsed text, but
// without building the document. A text that is not valid JSON raises the library's parse
// error (as parseJsonText does) and leaves the record as it was. With stoppedAt set, it is
// left naming the last member looked up: where a type error stopped the reading.
bool inspectSettingsFromText(const std::string& text, InspectSettings& settings,
                             std::string* stoppedAt = nullptr);

}  // namespace paramtrans::settings
