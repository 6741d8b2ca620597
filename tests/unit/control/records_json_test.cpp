/*
 * Pins down how control requests are read from JSON and how replies are written, down to the exact
 * error text and output bytes. Each request type has two readers, one for a parsed value and one
 * for raw text; read_both runs the same input through both and demands the same outcome. Inputs on
 * which the two may differ, such as duplicate keys, broken syntax and key order, have a test of
 * their own. The writers are compared with literal strings, so key order and number format count
 * too.
 */
#include "control/bridge/records_json.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quenro {
namespace {

using nlohmann::json;

// Both readers of one request, so every rule is checked on both paths.
template <class T>
struct Readers {
    // Plain function pointers, so a table entry can name its two readers directly. Default
    // arguments do not carry over to such a pointer, so the fault argument has to be passed.
    Result<T> (*from_value)(const json&);
    Result<T> (*from_json)(std::string_view, JsonTextFault*);
};
const Readers<GetAppStateInput> kGetAppState{get_app_state_input_from_value, get_app_state_input_from_json};
const Readers<PerformActionInput> kPerformAction{perform_action_input_from_value, perform_action_input_from_json};
const Readers<SetValueInput> kSetValue{set_value_input_from_value, set_value_input_from_json};
const Readers<TypeTextInput> kTypeText{type_text_input_from_value, type_text_input_from_json};
const Readers<PressKeyInput> kPressKey{press_key_input_from_value, press_key_input_from_json};

// Takes well-formed JSON alone, because json::parse throws on anything else. The text reader's
// result is returned, and the checks here tie it to the other one.
template <class T>
Result<T> read_both(const Readers<T>& readers, const char* text) {
    auto from_value = readers.from_value(json::parse(text));
    // Starts as the opposite of what a refusal must report, so the check for data below passes
    // only if the reader has set it.
    JsonTextFault fault = JsonTextFault::syntax;
    auto from_json = readers.from_json(text, &fault);
    EXPECT_EQ(from_value.ok(), from_json.ok()) << text;
    if (!from_value.ok() && !from_json.ok()) {
        EXPECT_EQ(from_value.error(), from_json.error()) << text;
        EXPECT_EQ(fault, JsonTextFault::data) << text;
    }
    return from_json;
}

struct RefusedCase {
    const char* input;
    const char* error;
};

template <class T>
void expect_refused(const Readers<T>& readers, std::initializer_list<RefusedCase> cases) {
    for (const auto& c : cases) {
        auto read = read_both(readers, c.input);
        // Guards the call to error. A failure leaves this helper, skipping the rest of its table,
        // but the calling test goes on to its next table.
        ASSERT_FALSE(read.ok()) << c.input;
        EXPECT_EQ(read.error(), c.error) << c.input;
    }
}

TEST(ControlRecordReaders, RefuseAlikeFromValuesAndText) {
    // The range ends at 4294967295, so 4294967296, which is 2 to the power 32, is one too many. A
    // fraction is refused by its type even when it is whole, as 3.0 is.
    expect_refused(kGetAppState, {
        {R"({"app": "A", "max_depth": 4294967296})", "invalid value: integer `4294967296`, expected u32"},
        {R"({"app": "A", "max_depth": -1})", "invalid value: integer `-1`, expected u32"},
        {R"({"app": "A", "max_depth": 2.5})", "invalid type: floating point `2.5`, expected u32"},
        {R"({"app": "A", "max_depth": 3.0})", "invalid type: floating point `3.0`, expected u32"},
        {R"({"app": "A", "include_ax_tree": "yes"})", "invalid type: string \"yes\", expected a boolean"},
        {R"({})", "missing field `app`"},
        {R"([])", "invalid type: sequence, expected struct GetAppStateInput"},
    });
    // Unlike max_depth, confirm may be left out but may not be null. The missing-field cases show
    // the order of checks: element_id, then action, and app last. A null app is a wrong type, not
    // a missing field.
    expect_refused(kPerformAction, {
        {R"({"app": "A", "element_id": "e", "action": "press", "confirm": null})",
         "invalid type: null, expected a boolean"},
        {R"({"app": "A", "element_id": null, "action": "press"})", "invalid type: null, expected a string"},
        {R"({})", "missing field `element_id`"},
        {R"({"app": "A", "element_id": "e"})", "missing field `action`"},
        {R"({"element_id": "e", "action": "press"})", "missing field `app`"},
        {R"({"app": 5, "element_id": "e", "action": "press"})", "invalid type: integer `5`, expected a string"},
        {R"({"app": null, "element_id": "e", "action": "press"})", "invalid type: null, expected a string"},
        // The request's own keys are judged before the target.
        {R"({"app": 5, "element_id": "e"})", "missing field `action`"},
        {R"(["A", "e", "press", false])", "invalid type: sequence, expected struct PerformActionInput"},
    });
    expect_refused(kSetValue, {
        {R"({"app": "A", "element_id": "e"})", "missing field `value`"},
        {R"({"app": "A", "element_id": "e", "value": 3})", "invalid type: integer `3`, expected a string"},
        {R"({"app": "A", "element_id": "e", "value": "v", "confirm": "yes"})",
         "invalid type: string \"yes\", expected a boolean"},
    });
    // An error names the kind of value found: text and integers are quoted in the message, while
    // an object is just called a map.
    expect_refused(kTypeText, {
        {R"("hello")", "invalid type: string \"hello\", expected struct TypeTextInput"},
        {R"({"app": "A", "text": {"t": 1}})", "invalid type: map, expected a string"},
        {R"({"app": {}, "text": "t"})", "invalid type: map, expected a string"},
    });
    // A bare null, number or boolean is refused as a whole, before any key is looked for.
    expect_refused(kPressKey, {
        {R"(null)", "invalid type: null, expected struct PressKeyInput"},
        {R"(12)", "invalid type: integer `12`, expected struct PressKeyInput"},
        {R"(true)", "invalid type: boolean `true`, expected struct PressKeyInput"},
        {R"({"app": "A"})", "missing field `key`"},
    });
}

TEST(ControlRecordReaders, ReadRequestsAndIgnoreForeignKeys) {
    // Optional keys that are absent stay unset, and the explicit nulls further down read the same
    // way.
    auto only_app = read_both(kGetAppState, R"({"app": "Finder"})");
    ASSERT_TRUE(only_app.ok()) << only_app.error();
    EXPECT_EQ(only_app->target.app, "Finder");
    EXPECT_FALSE(only_app->include_ax_tree);
    EXPECT_FALSE(only_app->max_depth);

    // The largest value that fits, one below the refused 4294967296. The keys come in another
    // order than in the other requests, with app last.
    auto full = read_both(kGetAppState, R"({"include_ax_tree": true, "max_depth": 4294967295, "app": "F"})");
    ASSERT_TRUE(full.ok()) << full.error();
    EXPECT_EQ(full->include_ax_tree, true);
    EXPECT_EQ(full->max_depth, 4294967295u);

    auto nulls = read_both(kGetAppState, R"({"app": "F", "include_ax_tree": null, "max_depth": null})");
    ASSERT_TRUE(nulls.ok()) << nulls.error();
    EXPECT_FALSE(nulls->include_ax_tree);
    EXPECT_FALSE(nulls->max_depth);

    // A missing confirm reads as false, so confirmation has to be given explicitly.
    auto no_confirm = read_both(kPerformAction, R"({"app": "A", "element_id": "e", "action": "press"})");
    ASSERT_TRUE(no_confirm.ok()) << no_confirm.error();
    EXPECT_FALSE(no_confirm->confirm);
    EXPECT_EQ(no_confirm->element_id, "e");
    EXPECT_EQ(no_confirm->action, "press");

    // The unknown keys x and z are skipped whatever they hold, here an array with a nested object
    // and an empty object.
    auto confirmed = read_both(
        kSetValue, R"({"app": "A", "element_id": "e", "value": "v", "confirm": true, "x": [1, {"y": null}], "z": {}})");
    ASSERT_TRUE(confirmed.ok()) << confirmed.error();
    EXPECT_TRUE(confirmed->confirm);
    EXPECT_EQ(confirmed->value, "v");

    // A key that only occurs inside a foreign value is not the request's.
    auto nested = read_both(kPressKey, R"({"app": "A", "x": {"key": 1, "app": 2}, "key": "Enter"})");
    ASSERT_TRUE(nested.ok()) << nested.error();
    EXPECT_EQ(nested->key, "Enter");
    EXPECT_EQ(nested->target.app, "A");
}

// Covers what a parsed value can no longer show: duplicates, escapes in keys, the written order,
// and text before or after the object. A wrong value is reported as soon as it is met, so {"text":
// 5 is a data fault although the brace is missing, while the same cut after good values is a
// syntax fault. Broken JSON inside an unknown key still counts as a syntax fault, and so does a
// leading byte order mark.
TEST(ControlRecordTextReaders, SeeKeysAsWrittenAndStopAtTheClosingBrace) {
    const struct {
        const char* text;
        const char* error;  // nullptr: read
        JsonTextFault fault;
    } cases[] = {
        {R"({"app": "a", "app": "b", "text": "t"})", "duplicate field `app`", JsonTextFault::data},
        {R"({"app": 5, "app": "b", "text": "t"})", "invalid type: integer `5`, expected a string", JsonTextFault::data},
        {R"({"app": "a", "text": "t", "text": null})", "duplicate field `text`", JsonTextFault::data},
        // In the text the first key as written is judged first.
        {R"({"text": 2, "app": 1})", "invalid type: integer `2`, expected a string", JsonTextFault::data},
        {R"({"text": 5)", "invalid type: integer `5`, expected a string", JsonTextFault::data},
        {R"({"app": "a", "text": -0})", "invalid type: floating point `-0.0`, expected a string", JsonTextFault::data},
        {" \t\r\n{\"app\": \"a\", \"text\": \"t\"} trailing, not JSON", nullptr, JsonTextFault::data},
        {R"({"\u0061pp": "a", "t\u0065xt": "t"})", nullptr, JsonTextFault::data},
        {R"({"app": "a", "text": "t")", "", JsonTextFault::syntax},
        {R"({"app": "a", "x": [1, 2}, "text": "t"})", "", JsonTextFault::syntax},
        {"", "", JsonTextFault::syntax},
        {"nope", "", JsonTextFault::syntax},
        {"\xEF\xBB\xBF{\"app\": \"a\", \"text\": \"t\"}", "", JsonTextFault::syntax},
    };
    for (const auto& c : cases) {
        // Starts as the other fault, so a reader that leaves it alone cannot pass the comparison
        // below.
        JsonTextFault fault = c.fault == JsonTextFault::data ? JsonTextFault::syntax : JsonTextFault::data;
        auto read = type_text_input_from_json(c.text, &fault);
        if (!c.error) {
            ASSERT_TRUE(read.ok()) << c.text << ": " << read.error();
            EXPECT_EQ(read->target.app, "a");
            EXPECT_EQ(read->text, "t");
            continue;
        }
        ASSERT_FALSE(read.ok()) << c.text;
        EXPECT_EQ(fault, c.fault) << c.text;
        // Syntax rows give no exact wording. Their message must mention a syntax error but must
        // not carry the JSON library's own exception tag.
        if (*c.error) {
            EXPECT_EQ(read.error(), c.error) << c.text;
        } else {
            EXPECT_NE(read.error().find("syntax error"), std::string::npos) << read.error();
            EXPECT_EQ(read.error().find("json.exception"), std::string::npos) << read.error();
        }
    }
    // A parsed value keeps the keys in byte order, so "app" comes before "text".
    EXPECT_EQ(type_text_input_from_value(json::parse(R"({"text": 2, "app": 1})")).error(),
              "invalid type: integer `2`, expected a string");
    // Above, text is judged before app because app belongs to the target. Here both keys are the
    // request's own, and the parsed value holds action before element_id, so the 1 is reported.
    // The text reader meets element_id first and reports the 2.
    EXPECT_EQ(perform_action_input_from_value(json::parse(R"({"element_id": 2, "action": 1})")).error(),
              "invalid type: integer `1`, expected a string");
    EXPECT_EQ(perform_action_input_from_json(R"({"element_id": 2, "action": 1})").error(),
              "invalid type: integer `2`, expected a string");
}

TEST(ControlRecordWriters, WriteOnlyTheKeysTheirRulesAllow) {
    // The empty braces leave the optional members unset and both lists empty. All of them are then
    // left out of the output, including actions and children.
    UiElement bare{"e1", "button", {}, {}, {}, {}, {}, {}, {}, {}};
    EXPECT_EQ(ui_element_to_json(bare), R"({"element_id":"e1","role":"button"})");

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // A flag that is set to false is still written, unlike one that is unset. JSON has no notation
    // for NaN or infinity, so those two sizes become null, and the child is written by the same
    // rules as its parent.
    UiElement full{"w", "window", "Main \"1\"", "v", true, false, true, ElementFrame{1.0, 2.5, nan, -inf},
                   {"raise", "close"}, {bare}};
    EXPECT_EQ(ui_element_to_json(full),
              R"({"element_id":"w","role":"window","label":"Main \"1\"","value":"v","enabled":true,)"
              R"("selected":false,"focused":true,"frame":{"x":1.0,"y":2.5,"width":null,"height":null},)"
              R"("actions":["raise","close"],"children":[{"element_id":"e1","role":"button"}]})");

    // Whole numbers keep a fraction, as in 0.0 and -3.0, large ones switch to the short form 1e16,
    // and 0.1 is written without rounding digits.
    const ElementFrame frame{0.0, -3.0, 1e16, 0.1};
    EXPECT_EQ(element_frame_to_json(frame), R"({"x":0.0,"y":-3.0,"width":1e16,"height":0.1})");

    const AppInfo app{"Finder", "com.apple.finder", -7, true, false};
    EXPECT_EQ(app_info_to_json(app),
              R"({"name":"Finder","bundle_id":"com.apple.finder","pid":-7,"running":true,"frontmost":false})");
    EXPECT_EQ(app_list_to_json({}), "[]");
    EXPECT_EQ(app_list_to_json({app, app}), "[" + app_info_to_json(app) + "," + app_info_to_json(app) + "]");

    // An observation differs from an element here: an empty window list is written as [], while an
    // unset focused element is left out.
    const AppStateObservation empty{"o1", app, {}, {}};
    EXPECT_EQ(app_state_observation_to_json(empty),
              R"({"observation_id":"o1","app":)" + app_info_to_json(app) + R"(,"windows":[]})");
    const AppStateObservation focused{"o2", app, {bare}, "e1"};
    EXPECT_EQ(app_state_observation_to_json(focused), R"({"observation_id":"o2","app":)" + app_info_to_json(app) +
                                                          R"(,"windows":[{"element_id":"e1","role":"button"}],)"
                                                          R"("focused_element_id":"e1"})");

    // The status text tells a client which kind of result it has, and the remaining keys depend on
    // that kind. An ok without a detail has no detail key.
    const struct {
        ActionResult result;
        const char* bytes;
    } results[] = {
        {ActionOk{}, R"({"status":"ok"})"},
        {ActionOk{"done"}, R"({"status":"ok","detail":"done"})"},
        {ActionRequiresConfirmation{"high", "sure?"},
         R"({"status":"requires_confirmation","risk":"high","message":"sure?"})"},
        {ActionFailed{"no"}, R"({"status":"failed","message":"no"})"},
    };
    for (const auto& c : results)
        EXPECT_EQ(action_result_to_json(c.result), c.bytes);

    // The status is the exception to leaving out unset members: its three keys are present even
    // when unconfigured, with null for the two unset ones.
    EXPECT_EQ(control_status_to_json({}), R"({"configured":false,"server_url":null,"target_asset_id":null})");
    EXPECT_EQ(control_status_to_json({true, "http://s/", "a1"}),
              R"({"configured":true,"server_url":"http://s/","target_asset_id":"a1"})");
}

}  // namespace
}  // namespace quenro
