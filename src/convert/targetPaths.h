#pragma once

#include <optional>
#include <stdexcept>
#include <utility>

#include "convert/conversionTable.h"
#include "settings/fieldPaths.h"
#include "settings/inspect/inspectSettingsFields.h"
#include "settings/learn/learnSettingsFields.h"

// The key path of a conversion target, from the inspect or learn settings' field list: the index
// that lets a step name its setting by the typed reference alone. A target inside a criterion entry
// is found in the entry of kScalarRank; its path is split into the map's path and the path
// inside the entry, for the entry of any rank.

namespace paramtrans::convert {

using settings::InspectSettings;
using settings::LearnSettings;
using settings::mapInspectSettings;
using settings::mapLearnSettings;

template <typename T>
paramtrans::settings::FieldPath keyPathOf(const Target<T>& target) {
  InspectSettings probe;
  const std::optional<T>& field = target.field(probe, kScalarRank);
  std::optional<paramtrans::settings::FieldPath> found;
  paramtrans::settings::FieldPathFinder finder(&field, found);
  mapInspectSettings(finder, std::as_const(probe));
  if (!found) throw std::logic_error("a conversion target is no field of the field list");
  return *found;
}

// The key path of a learn target, from the learn settings' field list.
inline paramtrans::settings::FieldPath keyPathOf(const LearnTarget& target) {
  LearnSettings probe;
  const std::optional<double>& field = target.field(probe);
  std::optional<paramtrans::settings::FieldPath> found;
  paramtrans::settings::FieldPathFinder finder(&field, found);
  mapLearnSettings(finder, std::as_const(probe));
  if (!found) throw std::logic_error("a learn target is no field of the field list");
  return *found;
}

inline paramtrans::settings::FieldPath keyPathOf(const AnyTarget& target) {
  return std::visit([](const auto& typed) { return keyPathOf(typed); }, target);
}

}  // namespace paramtrans::convert
