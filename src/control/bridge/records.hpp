/*
 * Plain data passed between the JSON readers, the operations and the JSON writers. The records are
 * built by listing values in field order, so swapping two fields of the same type still compiles
 * but exchanges their contents.
 */
#pragma once
// The desktop-control request and result records.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace quenro {

// In JSON this is not a nested object: its "app" key stands beside the request's own keys.
struct AppTarget {
    std::string app;
};

struct GetAppStateInput {
    AppTarget target;
    // Empty means the request did not say, which stays distinct from false.
    std::optional<bool> include_ax_tree;
    std::optional<std::uint32_t> max_depth;
};

struct PerformActionInput {
    AppTarget target;
    std::string element_id;
    std::string action;
    // A request without this key reads as false.
    bool confirm = false;
};

struct SetValueInput {
    AppTarget target;
    std::string element_id;
    std::string value;
    bool confirm = false;
};

struct TypeTextInput {
    AppTarget target;
    std::string text;
};

struct PressKeyInput {
    AppTarget target;
    std::string key;
};

struct AppInfo {
    std::string name;
    std::string bundle_id;
    std::int32_t pid = 0;
    bool running = false;
    bool frontmost = false;
};

struct ElementFrame {
    double x = 0, y = 0, width = 0, height = 0;
};

struct UiElement {
    std::string element_id;
    std::string role;
    std::optional<std::string> label;
    std::optional<std::string> value;
    std::optional<bool> enabled;
    std::optional<bool> selected;
    std::optional<bool> focused;
    std::optional<ElementFrame> frame;
    std::vector<std::string> actions;
    // A vector of the type still being defined, which std::vector permits since C++17; elements
    // can therefore nest to any depth.
    std::vector<UiElement> children;
};

struct AppStateObservation {
    std::string observation_id;
    AppInfo app;
    std::vector<UiElement> windows;
    std::optional<std::string> focused_element_id;
};

struct ActionOk {
    std::optional<std::string> detail;
};
struct ActionRequiresConfirmation {
    std::string risk;
    std::string message;
};
struct ActionFailed {
    std::string message;
};
using ActionResult = std::variant<ActionOk, ActionRequiresConfirmation, ActionFailed>;

struct ControlStatus {
    bool configured = false;
    std::optional<std::string> server_url;
    std::optional<std::string> target_asset_id;
};

}  // namespace quenro
