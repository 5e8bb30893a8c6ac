#include "entry/importSteps.h"

// The import of a user config staged from its text: the library's own.

namespace paramtrans {

void importStagedUserConfigToSettings(const usercfg::StagedUserConfig& userConfig,
                                      settings::InspectSettings& inspect,
                                      settings::LearnSettings& learn) {
  import_steps::importFrom(userConfig, inspect, learn);
}

}  // namespace paramtrans
