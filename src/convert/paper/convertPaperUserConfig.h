#pragma once

#include "convert/conversionTable.h"
#include "convert/paper/PaperUserConfig.h"

// The Paper conversion as data: five scalar steps, then seventeen switch steps, each with the
// ranked lists it applies when its sub-section is enabled (see convert/conversionTable.h for
// what a step does). Each usable child of a ranked list of a known rank writes the rule's value
// into its target in that rank's criterion entry; a later child of a rank overwrites an
// earlier one.

namespace paramtrans::convert::paper {

const ConversionTable<PaperUserConfig>& conversionTable();

}  // namespace paramtrans::convert::paper
