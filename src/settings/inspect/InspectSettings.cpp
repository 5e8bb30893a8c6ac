#include "settings/inspect/InspectSettings.h"

bool inspectSettingsToJson(const InspectSettings&, Json& target) {
  target = Json();
  return true;
}

bool inspectSettingsFromJson(const Json&, InspectSettings&) {
  return true;
}
