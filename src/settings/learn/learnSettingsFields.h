/*
 * Pairs the JSON keys of the learn settings with the record members that hold them, so that
 * reading, writing and schema building share one walk. The io object decides what happens at a
 * pair; a section call hands its lambda a nested io, and keys given to that one belong to the
 * section. The walk must name the same keys in the same order whatever the record holds, because a
 * StagedReader finds values by counting calls in the order a SchemaBuilder numbered them. Keys are
 * matched exactly, so after a rename the old key in existing documents goes unread.
 */
#pragma once

#include "settings/fieldIo.h"

namespace paramtrans::settings {

// The learn settings' one field list, in reading order. Walked with a
// paramtrans::settings::FieldReader over a LearnSettings it reads a document; with a
// paramtrans::settings::FieldWriter over a const LearnSettings it writes one. Settings is
// LearnSettings or const LearnSettings (settings/learn/LearnSettings.h), which whoever walks
// the list has at hand: the record's own functions are made from this list, so the list does
// not include the record's header.
template <typename Io, typename Settings>
void mapLearnSettings(Io& io, Settings& s) {
  // A SchemaBuilder makes this section node 1, its seven fields nodes 2 to 8 and its end 9. When
  // the document has no such object, a StagedReader jumps to 9 without calling the lambda, and the
  // seven members keep their values.
  io.section("Binarization", [&](auto& b) {
    b.field("relativeLowThresh", s.binarization.relativeLowThresh);
    b.field("relativeHighThresh", s.binarization.relativeHighThresh);
    b.field("absoluteLowThresh", s.binarization.absoluteLowThresh);
    b.field("absoluteHighThresh", s.binarization.absoluteHighThresh);
    b.field("laminateHighGrayLevel", s.binarization.laminateHighGrayLevel);
    b.field("laminateLowGrayLevel", s.binarization.laminateLowGrayLevel);
    b.field("histThresh", s.binarization.histThresh);
  });
  io.section("ColorWidth", [&](auto& c) {
    c.field("red", s.colorWidth.red);
    c.field("green", s.colorWidth.green);
    c.field("blue", s.colorWidth.blue);
  });
  // Called on io itself, so the key sits at the top level of the document, beside the sections.
  io.field("DrillThickness", s.drillThickness);
  io.section("Etch", [&](auto& e) { e.field("thinLength", s.etch.thinLength); });
  io.section("GlobalSettings", [&](auto& g) {
    g.field("winBorder", s.globalSettings.winBorder);
    g.field("border", s.globalSettings.border);
  });
  io.section("OnlinePanelInfo", [&](auto& p) {
    p.field("conductorThresh", s.onlinePanelInfo.conductorThresh);
    p.field("laminateThresh", s.onlinePanelInfo.laminateThresh);
  });
  io.section("OnlineAlign", [&](auto& a) {
    a.field("highThresh", s.onlineAlign.highThresh);
    a.field("lowThresh", s.onlineAlign.lowThresh);
    a.field("lowThreshSize", s.onlineAlign.lowThreshSize);
    a.field("preOffset", s.onlineAlign.preOffset);
    a.field("matchWindowSize", s.onlineAlign.matchWindowSize);
  });
  io.section("POA", [&](auto& p) {
    p.field("searchSize", s.poa.searchSize);
    p.field("lengthWeight", s.poa.lengthWeight);
  });
  io.section("Registration", [&](auto& r) {
    r.field("refScale", s.registration.refScale);
    r.field("matchScale", s.registration.matchScale);
    r.field("uniqueThresh", s.registration.uniqueThresh);
    r.field("mismatchThresh", s.registration.mismatchThresh);
    r.field("erodeKernel", s.registration.erodeKernel);
    r.field("offsetThresh", s.registration.offsetThresh);
  });
  io.section("Stretching", [&](auto& st) {
    st.field("mode", s.stretching.mode);
    st.field("modeOptions", s.stretching.modeOptions);
    // Opened on st, which nests the key inside Stretching; without a Stretching object the nested
    // sections are passed over too.
    st.section("initGrayWeight", [&](auto& w) {
      w.field("gray", s.stretching.initGrayWeight.gray);
      w.field("bias", s.stretching.initGrayWeight.bias);
    });
    // The next section repeats these four keys. A SchemaBuilder refuses a repeated key only within
    // one section.
    st.section("initColorWeight", [&](auto& w) {
      w.field("red", s.stretching.initColorWeight.red);
      w.field("green", s.stretching.initColorWeight.green);
      w.field("blue", s.stretching.initColorWeight.blue);
      w.field("bias", s.stretching.initColorWeight.bias);
    });
    st.section("defaultColorWeight", [&](auto& w) {
      w.field("red", s.stretching.defaultColorWeight.red);
      w.field("green", s.stretching.defaultColorWeight.green);
      w.field("blue", s.stretching.defaultColorWeight.blue);
      w.field("bias", s.stretching.defaultColorWeight.bias);
    });
    // Nested staged readers advance the counter of their parent, so the numbering simply continues
    // here after the weights.
    st.field("greenMin", s.stretching.greenMin);
    st.field("greenMax", s.stretching.greenMax);
    st.field("conductGLMin", s.stretching.conductGLMin);
    st.field("conductGLMax", s.stretching.conductGLMax);
  });
}

}  // namespace paramtrans::settings
