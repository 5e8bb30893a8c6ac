#include "convert/userConfigPlaces.h"

#include "convert/copper/CopperUserConfig.h"
#include "convert/paper/PaperUserConfig.h"

namespace paramtrans::convert {

namespace {

using Role = usercfg::PlaceSchema::Role;

// A key that one variant reads as a sub-section and the other as a parameter would need both
// at one place: PlaceSchema refuses it, and the schema is built at the first translation.
template <typename Record>
void addTree(usercfg::PlaceSchema& root, const TreeSpec<Record>& tree) {
  for (const SectionSpec<Record>& section : tree) {
    usercfg::PlaceSchema& sectionPlace = root.place(section.key);
    for (const ParamSpec<Record>& param : section.params) sectionPlace.add(param.key, Role::kParam);
    for (const SubSectionSpec<Record>& sub : section.subSections) {
      usercfg::PlaceSchema& subPlace = sectionPlace.place(sub.key);
      subPlace.add("Enable", Role::kFlag);
      for (const ParamSpec<Record>& param : sub.params) subPlace.add(param.key, Role::kParam);
    }
  }
}

usercfg::PlaceSchema buildPlaces() {
  usercfg::PlaceSchema root;
  root.add("Version", Role::kText);
  addTree(root, copperUserConfigTree());
  addTree(root, paperUserConfigTree());
  return root;
}

}  // namespace

const usercfg::PlaceSchema& userConfigPlaces() {
  static const usercfg::PlaceSchema places = buildPlaces();
  return places;
}

}  // namespace paramtrans::convert
