#pragma once

namespace paramtrans::settings {
struct InspectSettings;
}  // namespace paramtrans::settings

namespace paramtrans::usercfg {
class StagedUserConfig;
}

// The driver's normal run counts the user config's mistakes without parsing it a second time:
// the library's own staged parse is screened for anything that a mistake needs, and only a
// config that may hold one is explained in full. The screen restates the findings' rules
// (userConfigFindings.cpp) in a form that errs towards "may hold one": a new kind of mistake
// there needs its check here too, and a case in the screen's table test.

namespace paramtrans::explain {

using settings::InspectSettings;

// False only when explainTranslation(…, Detail::kMistakes) finds no mistake in the user config
// staged so, over the inspect settings loaded so; true when it may find one (it may also find
// none: a stray member inside the node of a disabled sub-section's parameter, say).
// Never raises: a value the translation cannot search counts as a possible mistake.
bool mayHoldMistakes(const usercfg::StagedUserConfig& userConfig, const InspectSettings& loaded);

}  // namespace paramtrans::explain
