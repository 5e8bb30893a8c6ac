#pragma once

#include <vector>

#include "convert/conversionTable.h"
#include "convert/copper/CopperUserConfig.h"
#include "convert/enumWords.h"
#include "settings/inspect/InspectSettings.h"

// The Copper conversion as data: its steps in the order they run (see convert/conversionTable.h
// for what a step does). The few steps that are logic rather than a mapping name a short
// procedure.

namespace paramtrans::convert::copper {

const ConversionTable<CopperUserConfig>& conversionTable();

// The named procedures of the table.
void compareIslands(InspectSettings& settings, const CopperUserConfig& config);
void comparePinholes(InspectSettings& settings, const CopperUserConfig& config);
void applyOxideLevels(InspectSettings& settings, const CopperUserConfig& config);
void convertLineNickProt(InspectSettings& settings, const CopperUserConfig& config);
void convertLineWidths(InspectSettings& settings, const CopperUserConfig& config);
void convertPadNickProt(InspectSettings& settings, const CopperUserConfig& config);
void convertPadRadius(InspectSettings& settings, const CopperUserConfig& config);
void convertSmtNickProt(InspectSettings& settings, const CopperUserConfig& config);

// The oxide-filter level of each "Dishdown" / "Senstivety" word.
const std::vector<EnumWord>& oxideLevels();

}  // namespace paramtrans::convert::copper
