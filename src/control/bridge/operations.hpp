#pragma once
// The desktop-control operations. This platform offers no desktop control, so
// each one drops its request and answers "control: NAME not implemented on
// this platform". They touch no shared state: any thread may call them.

#include <vector>

#include "common/result.hpp"
#include "control/bridge/records.hpp"

namespace quenro {

Result<std::vector<AppInfo>> list_apps();
Result<AppStateObservation> get_app_state(GetAppStateInput input);
Result<ActionResult> perform_action(PerformActionInput input);
Result<ActionResult> set_value(SetValueInput input);
Result<ActionResult> type_text(TypeTextInput input);
Result<ActionResult> press_key(PressKeyInput input);

}  // namespace quenro
