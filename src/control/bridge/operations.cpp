/*
 * Each operation passes its own name to one helper, whose Error converts to the failed state of
 * whichever Result type that operation returns. The parameters are unnamed because nothing reads
 * them, and no success value is ever built here.
 */
#include "control/bridge/operations.hpp"

#include <string>
#include <string_view>

namespace quenro {

namespace {

Error not_implemented(std::string_view operation) {
    return fail("control: " + std::string(operation) + " not implemented on this platform");
}

}  // namespace

Result<std::vector<AppInfo>> list_apps() { return not_implemented("list_apps"); }
Result<AppStateObservation> get_app_state(GetAppStateInput) { return not_implemented("get_app_state"); }
Result<ActionResult> perform_action(PerformActionInput) { return not_implemented("perform_action"); }
Result<ActionResult> set_value(SetValueInput) { return not_implemented("set_value"); }
Result<ActionResult> type_text(TypeTextInput) { return not_implemented("type_text"); }
Result<ActionResult> press_key(PressKeyInput) { return not_implemented("press_key"); }

}  // namespace quenro
