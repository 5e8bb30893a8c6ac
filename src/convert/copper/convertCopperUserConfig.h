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

using settings::InspectSettings;

const ConversionTable<CopperUserConfig>& conversionTable();

// The named procedures of the table.
using Report = ProcedureReport<CopperUserConfig>;
void compareIslands(InspectSettings& settings, const CopperUserConfig& config,
                    const Report& report);
void comparePinholes(InspectSettings& settings, const CopperUserConfig& config,
                     const Report& report);
void applyOxideLevels(InspectSettings& settings, const CopperUserConfig& config,
                      const Report& report);
void convertLineNickProt(InspectSettings& settings, const CopperUserConfig& config,
                         const Report& report);
void convertLineWidths(InspectSettings& settings, const CopperUserConfig& config,
                       const Report& report);
void convertPadNickProt(InspectSettings& settings, const CopperUserConfig& config,
                        const Report& report);
void convertPadRadius(InspectSettings& settings, const CopperUserConfig& config,
                      const Report& report);
void convertSmtNickProt(InspectSettings& settings, const CopperUserConfig& config,
                        const Report& report);

// The oxide-filter level of each "Dishdown" / "Senstivety" word.
const std::vector<EnumWord>& oxideLevels();

}  // namespace paramtrans::convert::copper
