#include "settings/learn/LearnSettings.h"

#include "settings/documentText.h"
#include "settings/fieldIo.h"
#include "settings/learn/learnSettingsFields.h"

bool learnSettingsToJson(const LearnSettings& settings, Json& target) {
  target.clear();
  fieldio::FieldWriter writer(target);
  mapLearnSettings(writer, settings);
  return true;
}

std::string learnSettingsText(const LearnSettings& settings) {
  fieldio::DocumentParts parts;
  fieldio::TextWriter writer(parts);
  mapLearnSettings(writer, settings);
  return parts.text();
}

bool learnSettingsFromJson(const Json& source, LearnSettings& settings) {
  const fieldio::FieldReader reader(source);
  mapLearnSettings(reader, settings);
  return true;
}
