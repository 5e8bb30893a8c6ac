#include "entry/importUserConfig.h"

#include "entry/importSteps.h"

// The import of a user config's parsed document. The library imports the staged config only;
// this is an object of paramtrans_document_readers, for explain, the driver and the tests.

namespace paramtrans {

void importUserConfigToSettings(const Json& userConfig, settings::InspectSettings& inspect,
                                settings::LearnSettings& learn) {
  import_steps::importFrom(userConfig, inspect, learn);
}

}  // namespace paramtrans
