/*
 * Converts the learn settings record to and from its JSON document, either through a Json value or
 * directly as text. The four functions walk the same mapLearnSettings list with different
 * visitors, so a changed key reaches all of them. The bool results are constant and carry no sign
 * of failure.
 */
#include "settings/learn/LearnSettings.h"

#include "settings/documentText.h"
#include "settings/fieldIo.h"
#include "settings/learn/learnSettingsFields.h"
#include "settings/stagedReader.h"

namespace paramtrans::settings {

bool learnSettingsToJson(const LearnSettings& settings, Json& target) {
  // Needed because absent fields are not written: a member left from earlier content would
  // otherwise survive.
  target.clear();
  paramtrans::settings::FieldWriter writer(target);
  mapLearnSettings(writer, settings);
  return true;
}

std::string learnSettingsText(const LearnSettings& settings) {
  paramtrans::settings::DocumentParts parts;
  paramtrans::settings::TextWriter writer(parts);
  mapLearnSettings(writer, settings);
  return parts.text();
}

bool learnSettingsFromJson(const Json& source, LearnSettings& settings) {
  const paramtrans::settings::FieldReader reader(source);
  mapLearnSettings(reader, settings);
  return true;
}

bool learnSettingsFromText(const std::string& text, LearnSettings& settings,
                           std::string* stoppedAt) {
  paramtrans::settings::readStaged(
      text, settings, [](auto& io, LearnSettings& s) { mapLearnSettings(io, s); }, stoppedAt);
  return true;
}

}  // namespace paramtrans::settings
