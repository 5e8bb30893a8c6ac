#pragma once

#include "usercfg/stagedUserConfig.h"

namespace paramtrans::convert {

// The places a user config is staged at: "Version", and the sections, sub-sections, "Enable"
// switches and parameters of both variants' trees, taken from the trees themselves. Built once.
const usercfg::PlaceSchema& userConfigPlaces();

}  // namespace paramtrans::convert
