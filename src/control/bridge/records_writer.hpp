/*
 * Writes records straight into a caller-chosen sink, one key and value at a time, without building
 * a document first. Records nest by passing what object.key(...) returns to another function here:
 * an observation holds an app and a list of windows, and each window is a tree of elements written
 * by recursion. Keys come out in the order of the calls, so moving a line changes the bytes of
 * every answer that holds the record.
 */
#pragma once
// How each desktop-control answer record is laid out in JSON, once, for any
// sink: the command-answer writers and the HTTP-body writers both call these,
// which is what makes their bytes identical.

#include <type_traits>
#include <variant>

#include "common/json_writer.hpp"
#include "control/bridge/records.hpp"

namespace quenro::control_json {

template <class Sink>
void write_element_frame(JsonOut<Sink>& out, const ElementFrame& frame) {
    JsonObject object(out);
    object.key("x").floating(frame.x);
    object.key("y").floating(frame.y);
    object.key("width").floating(frame.width);
    object.key("height").floating(frame.height);
    object.end();
}

// Calls itself for the children, so the call stack grows with the depth of the element tree.
template <class Sink>
void write_ui_element(JsonOut<Sink>& out, const UiElement& element) {
    JsonObject object(out);
    object.key("element_id").string(element.element_id);
    object.key("role").string(element.role);
    // An absent optional leaves its key out, which keeps "unknown" apart from "false": enabled
    // holding false writes "enabled":false, while an empty enabled writes nothing.
    if (element.label) object.key("label").string(*element.label);
    if (element.value) object.key("value").string(*element.value);
    if (element.enabled) object.key("enabled").boolean(*element.enabled);
    if (element.selected) object.key("selected").boolean(*element.selected);
    if (element.focused) object.key("focused").boolean(*element.focused);
    if (element.frame) write_element_frame(object.key("frame"), *element.frame);
    // Empty lists are left out too, so a leaf element has no children key. The windows of an
    // observation differ: their key is written even when there are none.
    if (!element.actions.empty())
        write_json_array(object.key("actions"), element.actions,
                         [](JsonOut<Sink>& o, const std::string& action) { o.string(action); });
    if (!element.children.empty())
        write_json_array(object.key("children"), element.children,
                         [](JsonOut<Sink>& o, const UiElement& child) { write_ui_element(o, child); });
    object.end();
}

template <class Sink>
void write_app_info(JsonOut<Sink>& out, const AppInfo& app) {
    JsonObject object(out);
    object.key("name").string(app.name);
    object.key("bundle_id").string(app.bundle_id);
    object.key("pid").integer(app.pid);
    object.key("running").boolean(app.running);
    object.key("frontmost").boolean(app.frontmost);
    object.end();
}

// The answer is the bare array, with no object around it.
template <class Sink>
void write_app_list(JsonOut<Sink>& out, const std::vector<AppInfo>& apps) {
    write_json_array(out, apps, [](JsonOut<Sink>& o, const AppInfo& app) { write_app_info(o, app); });
}

template <class Sink>
void write_app_state_observation(JsonOut<Sink>& out, const AppStateObservation& observation) {
    JsonObject object(out);
    object.key("observation_id").string(observation.observation_id);
    // The key is already out at this point, so the function called must write exactly one value.
    write_app_info(object.key("app"), observation.app);
    write_json_array(object.key("windows"), observation.windows,
                     [](JsonOut<Sink>& o, const UiElement& window) { write_ui_element(o, window); });
    if (observation.focused_element_id) object.key("focused_element_id").string(*observation.focused_element_id);
    object.end();
}

template <class Sink>
void write_action_result(JsonOut<Sink>& out, const ActionResult& result) {
    JsonObject object(out);
    // The alternatives have different members, so the choice is made with if constexpr: the
    // branches not taken are never compiled for that type. The last branch takes every alternative
    // not named above it, so a new one with a message member would be written as "failed" without
    // a compile error.
    std::visit(
        [&](const auto& variant) {
            using V = std::decay_t<decltype(variant)>;
            if constexpr (std::is_same_v<V, ActionOk>) {
                object.key("status").string("ok");
                if (variant.detail) object.key("detail").string(*variant.detail);
            } else if constexpr (std::is_same_v<V, ActionRequiresConfirmation>) {
                object.key("status").string("requires_confirmation");
                object.key("risk").string(variant.risk);
                object.key("message").string(variant.message);
            } else {
                object.key("status").string("failed");
                object.key("message").string(variant.message);
            }
        },
        result);
    object.end();
}

// For keys that stay in the record when there is no value: the key has been written already, so
// null has to follow it.
template <class Sink>
void write_optional_text(JsonOut<Sink>& out, const std::optional<std::string>& text) {
    if (text)
        out.string(*text);
    else
        out.null();
}

// Both text keys appear in every status, null when unset, unlike the optional keys of an element.
template <class Sink>
void write_control_status(JsonOut<Sink>& out, const ControlStatus& status) {
    JsonObject object(out);
    object.key("configured").boolean(status.configured);
    write_optional_text(object.key("server_url"), status.server_url);
    write_optional_text(object.key("target_asset_id"), status.target_asset_id);
    object.end();
}

}  // namespace quenro::control_json
