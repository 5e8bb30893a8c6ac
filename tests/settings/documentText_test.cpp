// The store writes a record's text without building its document first. That text must be the
// document's dump, byte for byte: for hand-made walks of the writer's calls, for records read
// from every document we keep, and for records that the import filled.
#include "settings/documentText.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "entry/importUserConfig.h"
#include "settings/inspect/InspectSettings.h"
#include "settings/inspect/inspectSettingsFields.h"
#include "settings/learn/LearnSettings.h"
#include "testSupport.h"

using paramtrans::importUserConfigToSettings;
using paramtrans::Json;
using paramtrans::settings::InspectSettings;
using paramtrans::settings::inspectSettingsFromJson;
using paramtrans::settings::inspectSettingsText;
using paramtrans::settings::inspectSettingsToJson;
using paramtrans::settings::LearnSettings;
using paramtrans::settings::learnSettingsFromJson;
using paramtrans::settings::learnSettingsText;
using paramtrans::settings::learnSettingsToJson;
using paramtrans::settings::mapInspectSettings;
using paramtrans::settings::RankOptions;

namespace {

using paramtrans::settings::FieldWriter;
using paramtrans::settings::TextWriter;
using testing_support::examplesPath;
using testing_support::readJson;
using testing_support::testDataPath;

// What a walk gives with each writer: the dump of the built document, or the text made
// without it; the JSON library's error text when one was raised.
template <typename Walk>
std::string dumped(Walk walk) {
  try {
    Json document;
    FieldWriter io(document);
    walk(io);
    return document.dump(4);
  } catch (const nlohmann::json::exception& error) {
    return std::string("error: ") + error.what();
  }
}

template <typename Walk>
std::string direct(Walk walk) {
  try {
    paramtrans::settings::DocumentParts parts;
    TextWriter io(parts);
    walk(io);
    return parts.text();
  } catch (const nlohmann::json::exception& error) {
    return std::string("error: ") + error.what();
  }
}

const std::optional<std::int32_t> kOne = 1;
const std::optional<std::int32_t> kTwo = 2;
const std::optional<std::int32_t> kAbsent;
const std::optional<float> kTenth = 0.1f;
const std::optional<double> kThird = 1.0 / 3.0;
const std::optional<bool> kYes = true;
const std::optional<std::string> kPlain = std::string("text");

}  // namespace

// The writer's calls one by one, each as both writers see it.
TEST(DocumentTextTest, EveryWriterCallGivesTheDumpOfItsDocument) {
  struct Case {
    const char* name;
    std::function<void(FieldWriter&)> withDocument;
    std::function<void(TextWriter&)> withoutDocument;
  };
  // One walk, written once, for both writers.
#define WALK(name, body)                                            \
  Case {                                                            \
    name, [](FieldWriter& io) { body }, [](TextWriter& io) { body } \
  }
  const std::vector<Case> cases = {
    WALK("nothing at all", (void)io;),
    WALK("members out of order", io.field("zeta", kOne); io.field("alpha", kTenth);
         io.field("Mid", kYes); io.field("mid", kThird);),
    WALK("absent fields and an empty section leave nothing", io.field("a", kAbsent);
         io.section("empty", [](auto& s) { s.field("x", kAbsent); });),
    WALK("nested sections indent per level", io.section("outer",
                                                        [](auto& o) {
                                                          o.field("b", kOne);
                                                          o.section("inner", [](auto& i) {
                                                            i.section("deepest", [](auto& d) {
                                                              d.field("z", kPlain);
                                                            });
                                                            i.field("a", kTwo);
                                                          });
                                                        });),
    WALK("a member stored twice keeps the last value", io.field("same", kOne);
         io.field("other", kTwo); io.field("same", kTwo);),
    WALK("a section opened twice merges", io.section("s", [](auto& s) { s.field("b", kOne); });
         io.section("s", [](auto& s) { s.field("a", kTwo); });),
    WALK("a value after a section under its key replaces it",
         io.section("k", [](auto& s) { s.field("x", kOne); });
         io.field("k", kTwo);),
    WALK("a section after a value under its key", io.field("k", kTwo);
         io.section("k", [](auto& s) { s.field("x", kOne); });),
    WALK("a member or null met again keeps what it holds",
         io.section("c",
                    [](auto& c) {
                      c.memberOrNull("m", [](auto& e) { e.field("x", kOne); });
                      c.memberOrNull("m", [](auto&) {});
                      c.memberOrNull("n", [](auto&) {});
                      c.memberOrNull("n", [](auto& e) { e.field("y", kTwo); });
                    });),
    WALK("a list written again replaces the first",
         io.elements("l", 2, [](std::size_t, auto& e) { e.field("a", kOne); });
         io.elements("l", 1, [](std::size_t, auto&) {});),
    WALK("members or null", io.section("criterions",
                                       [](auto& c) {
                                         c.memberOrNull("default",
                                                        [](auto& e) { e.field("x", kOne); });
                                         c.memberOrNull("critical", [](auto&) {});
                                       });),
    WALK("lists with null elements", io.elements("list", 3,
                                                 [](std::size_t i, auto& e) {
                                                   if (i != 1)
                                                     e.field("begin", i == 0 ? kOne : kTwo);
                                                 });),
    WALK("stored structures and pairs",
         io.store("table", Json{{"b", 2}, {"a", Json::array({1, 2.5})}});
         io.field("pair", std::optional<std::pair<float, float>>({0.5f, 0.25f}));
         io.store("emptyObject", Json::object()); io.store("emptyArray", Json::array());),
    WALK("keys that need escaping", io.field("quote\"d", kOne); io.field("back\\slash", kOne);
         io.field("tab\there", kOne); io.field("\xc3\xbc", kOne); io.field("\x7f", kOne);),
    WALK("a key that is not UTF-8", io.field("ok", kOne); io.field("bad\xff", kOne);),
    WALK("a text that is not UTF-8", io.field("bad", std::optional<std::string>("\xc3"));
         io.field("ok", kOne);),
  };
#undef WALK
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string expected = dumped(c.withDocument);
    EXPECT_EQ(direct(c.withoutDocument), expected);
  }
  EXPECT_EQ(dumped(cases[0].withDocument), "null");
}

// Records as the translator meets them: new ones, read from every document kept here, and
// filled by importing each example config over the example settings.
TEST(DocumentTextTest, RecordsGiveTheDumpOfTheirDocuments) {
  struct Source {
    std::string name;
    std::string document;    // read over a new record; empty for none
    std::string userConfig;  // imported afterwards; empty for none
  };
  const std::vector<Source> sources = {
      {"new records", "", ""},
      {"inspect defaults", testDataPath("inspect_defaults.json"), ""},
      {"full learn document", testDataPath("learn_full.json"), ""},
      {"golden copper inspect", testDataPath("golden/copper/PCBOnlineSettings.json"), ""},
      {"golden paper learn", testDataPath("golden/paper/PCBLearnSettings.json"), ""},
      {"example inspect", examplesPath("settings/PCBOnlineSettings.json"), ""},
      {"copper over the examples", examplesPath("settings/PCBOnlineSettings.json"),
       examplesPath("userconfig/copper.json")},
      {"paper over the examples", examplesPath("settings/PCBOnlineSettings.json"),
       examplesPath("userconfig/paper.json")},
  };
  const Json learnExample = readJson(examplesPath("settings/PCBLearnSettings.json"));
  for (const Source& source : sources) {
    SCOPED_TRACE(source.name);
    InspectSettings inspect;
    LearnSettings learn;
    if (!source.document.empty()) {
      const Json document = readJson(source.document);
      inspectSettingsFromJson(document, inspect);
      learnSettingsFromJson(document, learn);
    }
    if (!source.userConfig.empty()) {
      learnSettingsFromJson(learnExample, learn);
      importUserConfigToSettings(readJson(source.userConfig), inspect, learn);
    }
    Json inspectDocument;
    inspectSettingsToJson(inspect, inspectDocument);
    EXPECT_EQ(inspectSettingsText(inspect), inspectDocument.dump(4));
    Json learnDocument;
    learnSettingsToJson(learn, learnDocument);
    EXPECT_EQ(learnSettingsText(learn), learnDocument.dump(4));
  }
}

// Rank names are the one kind of key the record brings itself: odd ones are written, escaped
// and ordered as the document would have them, and one that is not UTF-8 raises the same error.
TEST(DocumentTextTest, RankNamesAreWrittenAsTheDocumentWouldHaveThem) {
  const std::vector<RankOptions> tables = {
      {{"critical", 0}, {"cosmetic", 2}, {"default", 1}},
      {{"", 0}, {"\"quoted\"", 1}, {"\xc3\xa9", 2}, {"Z", 3}, {"line\nbreak", 4}},
      {{"ok", 0}, {"bad\xfe", 1}},
  };
  for (const RankOptions& ranks : tables) {
    InspectSettings settings;
    settings.rankOptions = ranks;
    for (const auto& entry : ranks) {
      settings.lineDetector.criterions[entry.second];
      settings.topologyDetector.criterions[entry.second].island.size = 1.5f;
    }
    std::string expected;
    try {
      Json document;
      inspectSettingsToJson(settings, document);
      expected = document.dump(4);
    } catch (const nlohmann::json::exception& error) {
      expected = error.what();
    }
    std::string got;
    try {
      got = inspectSettingsText(settings);
    } catch (const nlohmann::json::exception& error) {
      got = error.what();
    }
    EXPECT_EQ(got, expected);
  }
}

// The text is made in the room reserved for it: the bound counts at least every byte written,
// for values at their longest, keys and texts that need escaping, stored structures and keys
// written more than once; and for the records above, it is near the text's own size.
TEST(DocumentTextTest, TheTextFitsTheRoomCountedForIt) {
  using Limits = std::numeric_limits<double>;
  const std::vector<Json> values = {
      -1.7976931348623157e308,
      -2.2250738585072014e-308,
      Limits::denorm_min(),
      -0.0,
      0.0,
      1e15,
      999999999999999.0,
      -123456789012345.0,
      1e-5,
      -0.00012345678901234567,
      0.1f,
      Limits::quiet_NaN(),
      -Limits::infinity(),
      std::numeric_limits<std::int64_t>::min(),
      std::numeric_limits<std::uint64_t>::max(),
      0,
      -1,
      true,
      false,
      nullptr,
      "",
      "\x01\x1f\x7f",
      "\"quoted\" and back\\slash",
      "\b\f\n\r\t",
      "\xc3\xa9\xe2\x82\xac",
      Json::object(),
      Json::array(),
      Json{{"a", {{"b\n", Json::array({1, Json::object(), Json::array({-2.5, "x"})})}}}}};
  // Each value alone, so that no other's room hides a byte counted short.
  const auto fits = [](const std::function<void(TextWriter&)>& walk) {
    paramtrans::settings::DocumentParts parts;
    TextWriter io(parts);
    walk(io);
    EXPECT_LE(parts.text().size(), parts.textSizeBound());
  };
  fits([](TextWriter&) {});
  for (const Json& value : values) {
    SCOPED_TRACE(value.dump());
    fits([&](TextWriter& io) { io.section("section", [&](auto& s) { s.store("key", value); }); });
    fits([&](TextWriter& io) {
      io.elements("list", 1, [&](std::size_t, auto& e) { e.store("\x02key\"", value); });
    });
  }
  // Keys written more than once make one member of several parts.
  fits([](TextWriter& io) {
    io.section("s", [](auto& s) { s.field("b", kOne); });
    io.section("s", [](auto& s) { s.store("b", Json{{"deeper", 1.0 / 3.0}}); });
    io.section("c", [](auto& c) {
      c.memberOrNull("m", [](auto& e) { e.field("x", kThird); });
      c.memberOrNull("m", [](auto&) {});
    });
    io.elements("l", 3, [](std::size_t, auto& e) { e.field("a", kTenth); });
    io.elements("l", 1, [](std::size_t, auto&) {});
  });

  for (const char* name : {"golden/copper/PCBOnlineSettings.json",
                           "golden/paper/PCBOnlineSettings.json", "inspect_defaults.json"}) {
    SCOPED_TRACE(name);
    InspectSettings inspect;
    inspectSettingsFromJson(readJson(testDataPath(name)), inspect);
    paramtrans::settings::DocumentParts parts;
    TextWriter io(parts);
    mapInspectSettings(io, inspect);
    const std::size_t size = parts.text().size();
    EXPECT_LE(size, parts.textSizeBound());
    EXPECT_LT(parts.textSizeBound(), size + size / 4);
  }
}
