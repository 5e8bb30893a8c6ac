/*
 * Ties the key paths of the inspect document to the members of the record, so that one walk serves
 * both loading and saving. The visitor passed in decides the direction, and each section callback
 * receives a visitor of its own for the keys inside that section. Seven detectors also hand their
 * entry maps to mapCriterions, which turns rank names into map keys through the shared
 * s.rankOptions. The rank table therefore has to be visited before them. The list itself compares
 * no values, so a lower limit above its upper one is passed on as it stands.
 */
#pragma once

#include "settings/fieldIo.h"
#include "settings/inspect/criterionFields.h"

namespace paramtrans::settings {

// The one field list of the inspect settings document, in reading order. Walked with a
// paramtrans::settings::FieldReader it reads a document over a record, with a
// paramtrans::settings::FieldWriter (over a const record) it writes one; the JSON object sorts its
// members, so the reading order serves writing too. The rank table is a field, the criterion maps
// are keyed maps (settings/inspect/criterionFields.h). Settings is InspectSettings or const
// InspectSettings (settings/inspect/InspectSettings.h), which whoever walks the list has at hand:
// the record's own functions are made from this list, so the list does not include the
// record's header.

template <class Io, class Settings>
void mapInspectSettings(Io& io, Settings& s) {
  io.field("DebugView", s.debugView);
  // Has to come before the detectors that call mapCriterions, because reading matches the members
  // of "criterions" against the names in s.rankOptions at that moment. With {"A": 1, "B": 2} in
  // the document, a detector's member "B" fills map entry 2. Placed later, names would be looked
  // up in the table the record held before. A document without this key leaves that earlier table
  // in use, and an empty table matches no member, so the criterion maps stay as they are.
  io.field("RankOptions", s.rankOptions);
  io.sectionAs("OnlinePanelInfo", "POnlinePanelInfo", [&](auto& o) {
    o.field("conductorThresh", s.onlinePanelInfo.conductorThresh);
    o.field("laminateThresh", s.onlinePanelInfo.laminateThresh);
  });
  io.section("GlobalSettings", [&](auto& o) {
    o.field("winBorder", s.globalSettings.winBorder);
    o.field("border", s.globalSettings.border);
  });
  io.section("OnlineAlign", [&](auto& o) {
    o.field("highThresh", s.onlineAlign.highThresh);
    o.field("lowThresh", s.onlineAlign.lowThresh);
    o.field("lowThreshSize", s.onlineAlign.lowThreshSize);
    o.field("refOffset", s.onlineAlign.refOffset);
    o.field("initErrorSize", s.onlineAlign.initErrorSize);
    o.writeOnly("errorFactor", s.onlineAlign.errorFactor);
  });
  io.section("Registration", [&](auto& o) {
    o.field("refScale", s.registration.refScale);
    o.field("matchScale", s.registration.matchScale);
    o.field("uniqueThresh", s.registration.uniqueThresh);
    o.field("mismatchThresh", s.registration.mismatchThresh);
    o.field("erodeKernel", s.registration.erodeKernel);
    o.field("offsetThresh", s.registration.offsetThresh);
  });
  io.section("Binarization", [&](auto& o) {
    o.field("relativeLowThresh", s.binarization.relativeLowThresh);
    o.field("relativeHighThresh", s.binarization.relativeHighThresh);
    o.field("absoluteLowThresh", s.binarization.absoluteLowThresh);
    o.field("absoluteHighThresh", s.binarization.absoluteHighThresh);
    o.field("laminateHighGrayLevel", s.binarization.laminateHighGrayLevel);
    o.field("laminateLowGrayLevel", s.binarization.laminateLowGrayLevel);
    o.field("histThresh", s.binarization.histThresh);
    o.field("multiLowThresh", s.binarization.multiLowThresh);
    o.field("multiHighThresh", s.binarization.multiHighThresh);
  });
  io.section("ClearanceDetector", [&](auto& o) {
    o.field("enable", s.clearanceDetector.enable);
    o.field("lower", s.clearanceDetector.lower);
    o.field("upper", s.clearanceDetector.upper);
    o.field("minSize", s.clearanceDetector.minSize);
  });
  io.section("DrillMatcher", [&](auto& o) {
    o.field("shapeMissThresh", s.drillMatcher.shapeMissThresh);
    o.field("drillFilterEnable", s.drillMatcher.drillFilterEnable);
    o.field("conductorDrillFilterAbsolute", s.drillMatcher.conductorDrillFilterAbsolute);
    o.field("conductorDrillFilterRatio", s.drillMatcher.conductorDrillFilterRatio);
    o.field("laminateDrillFilterAbsolute", s.drillMatcher.laminateDrillFilterAbsolute);
    o.field("laminateDrillFilterRatio", s.drillMatcher.laminateDrillFilterRatio);
  });
  io.section("DrillDetector", [&](auto& o) {
    // This must be a reference: reading stores through d into the record, and a copy would lose
    // the values. For a const record auto deduces a const type, so the same lines serve writing.
    auto& d = s.drillDetector;
    o.field("minDrillRadius", d.minDrillRadius);
    o.field("maxDrillRadius", d.maxDrillRadius);
    o.field("missingEnable", d.missingEnable);
    o.field("radiusEnable", d.radiusEnable);
    o.field("radiusLower", d.radiusLower);
    o.field("radiusUpper", d.radiusUpper);
    o.field("nickProtEnable", d.nickProtEnable);
    o.field("nickAbsolute", d.nickAbsolute);
    o.field("protAbsolute", d.protAbsolute);
    o.field("nickRatio", d.nickRatio);
    o.field("protRatio", d.protRatio);
    o.field("shiftEnable", d.shiftEnable);
    o.field("shiftThresh", d.shiftThresh);
    o.field("breakageEnable", d.breakageEnable);
    o.field("breakageThresh", d.breakageThresh);
    o.field("ringThinEnable", d.ringThinEnable);
    o.field("ringThinThresh", d.ringThinThresh);
    o.field("ringCutEnable", d.ringCutEnable);
    o.field("islandEnable", d.islandEnable);
    o.field("islandSizeAbsolute", d.islandSizeAbsolute);
    o.field("islandSizeRatio", d.islandSizeRatio);
    o.field("blockEnable", d.blockEnable);
    o.field("blockAreaRatio", d.blockAreaRatio);
  });
  io.section("NonCircleDrillDetector", [&](auto& o) {
    auto& d = s.nonCircleDrillDetector;
    o.field("missingEnable", d.missingEnable);
    o.field("nickProtEnable", d.nickProtEnable);
    o.field("nickAbsolute", d.nickAbsolute);
    o.field("protAbsolute", d.protAbsolute);
    o.field("blockEnable", d.blockEnable);
    o.field("blockAreaRatio", d.blockAreaRatio);
  });
  io.section("TopologyDetector", [&](auto& o) {
    o.field("islandEnable", s.topologyDetector.islandEnable);
    o.field("pinholeEnable", s.topologyDetector.pinholeEnable);
    // Two names may share a rank value. With {"A": 1, "B": 1} the members "A" and then "B" are
    // read into entry 1, so "B" wins where both hold a field, and writing stores the entry under
    // "A" alone.
    mapCriterions(o, s.rankOptions, s.topologyDetector.criterions);
  });
  io.section("LineDetector", [&](auto& o) {
    o.field("nickEnable", s.lineDetector.nickEnable);
    o.field("protEnable", s.lineDetector.protEnable);
    o.field("minSizeEnable", s.lineDetector.minSizeEnable);
    o.floatSwitch("maxSizeEnable", s.lineDetector.maxSizeEnable);
    // A list in the document replaces both bands of a new entry. An element {"begin": 0.2} in
    // "nick" becomes the single band 0.2 to 10 with disAbsolute 0.03 and disRatio 0.2, since its
    // missing members come from newNickProtElement().
    mapCriterions(o, s.rankOptions, s.lineDetector.criterions);
  });
  io.section("CirclePadDetector", [&](auto& o) {
    o.field("nickEnable", s.circlePadDetector.nickEnable);
    o.field("protEnable", s.circlePadDetector.protEnable);
    o.field("minSizeEnable", s.circlePadDetector.minSizeEnable);
    o.floatSwitch("maxSizeEnable", s.circlePadDetector.maxSizeEnable);
    // The same {"begin": 0.2} element in "nick" gets disAbsolute 3 and disRatio 0.33 here, unlike
    // in LineDetector, so the two entry types can't be swapped even though their nick lists look
    // alike.
    mapCriterions(o, s.rankOptions, s.circlePadDetector.criterions);
  });
  io.section("RectangleDetector", [&](auto& o) {
    o.field("nickEnable", s.rectangleDetector.nickEnable);
    o.field("protEnable", s.rectangleDetector.protEnable);
    mapCriterions(o, s.rankOptions, s.rectangleDetector.criterions);
  });
  io.section("PolygonDetector", [&](auto& o) {
    o.field("highFreqNickEnable", s.polygonDetector.highFreqNickEnable);
    o.field("highFreqProtEnable", s.polygonDetector.highFreqProtEnable);
    o.field("lowFreqNickEnable", s.polygonDetector.lowFreqNickEnable);
    o.field("lowFreqProtEnable", s.polygonDetector.lowFreqProtEnable);
    o.field("lowFreqWHRatio", s.polygonDetector.lowFreqWHRatio);
    // In a new entry length and area are empty in all four groups, so they are written only once a
    // document has supplied them; dis starts at 0.02 for the high and 0.04 for the low groups.
    mapCriterions(o, s.rankOptions, s.polygonDetector.criterions);
  });
  io.section("PostProcessing", [&](auto& p) {
    // Opened on p so that the filter lies inside "PostProcessing". Both filters have a
    // "polygonNick" key, and only their separate sections and record members keep the two values
    // apart.
    p.section("UncriticalFilter", [&](auto& o) {
      auto& f = s.postProcessing.uncriticalFilter;
      o.field("polygonNick", f.polygonNick);
      o.field("polygonProt", f.polygonProt);
      o.field("cosmeticIsland", f.cosmeticIsland);
      o.field("criticalIsland", f.criticalIsland);
      o.field("cosmeticPinhole", f.cosmeticPinhole);
      o.field("criticalPinhole", f.criticalPinhole);
      o.field("cosmeticIslandEnable", f.cosmeticIslandEnable);
      o.field("criticalIslandEnable", f.criticalIslandEnable);
      o.field("cosmeticPinholeEnable", f.cosmeticPinholeEnable);
      o.field("criticalPinholeEnable", f.criticalPinholeEnable);
    });
    p.section("OxideFilter", [&](auto& o) {
      auto& f = s.postProcessing.oxideFilter;
      o.field("circleNick", f.circleNick);
      o.field("lineNick", f.lineNick);
      o.field("pinhole", f.pinhole);
      o.field("polygonNick", f.polygonNick);
    });
  });
  io.section("POA", [&](auto& o) {
    o.field("searchSize", s.poa.searchSize);
    o.field("lengthWeight", s.poa.lengthWeight);
  });
  io.section("SpacingDetector", [&](auto& o) {
    o.field("enable", s.spacingDetector.enable);
    // Reading a new rank table does not remove entries from the maps. If an entry for rank 3
    // remains and the table is now {"A": 1}, it stays in memory but has no name and is not
    // written.
    mapCriterions(o, s.rankOptions, s.spacingDetector.criterions);
  });
  io.section("Summerize", [&](auto& o) {
    o.field("distance", s.summerize.distance);
    o.field("mode", s.summerize.mode);
  });
  io.section("AnomalyColor", [&](auto& o) {
    o.field("conductorEnable", s.anomalyColor.conductorEnable);
    o.field("laminateEnable", s.anomalyColor.laminateEnable);
    mapCriterions(o, s.rankOptions, s.anomalyColor.criterions);
  });
  // Visited last, so when a FieldReader raises a type error on an earlier member, the record keeps
  // its previous version beside the fields already read.
  io.field("Version", s.version);
}

}  // namespace paramtrans::settings
