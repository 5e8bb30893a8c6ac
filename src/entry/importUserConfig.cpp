/*
 * Holds the table of known user-config variants and finds an entry by its version text.
 */
#include "entry/importUserConfig.h"

#include "text/asciiCase.h"

namespace paramtrans {

namespace {

const std::vector<UserConfigVariant> kVariants = {{kCopperVariant, "Copper"},
                                                  {kPaperVariant, "Paper"}};

}  // namespace

const std::vector<UserConfigVariant>& userConfigVariants() {
  return kVariants;
}

const UserConfigVariant* findUserConfigVariant(const std::string& lowerVersion) {
  for (const UserConfigVariant& variant : kVariants) {
    // Only the table's name is lowered here: "paper" finds the second entry, "Paper" finds none.
    if (text::toLowerAscii(variant.name) == lowerVersion) return &variant;
  }
  return nullptr;
}

}  // namespace paramtrans
