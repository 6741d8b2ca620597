#include "control/channel/channel_config.hpp"

#include <array>

#include "common/json_record.hpp"
#include "common/utf8.hpp"
#include "platform/private_file.hpp"

namespace quenro {
namespace {

using nlohmann::json;

constexpr std::array<std::string_view, 4> field_names = {"server_url", "user_token", "target_asset_id",
                                                         "heartbeat_fields"};
constexpr std::string_view expected_struct = "struct ChannelConfig";
constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

// A duplicate own key, seen while parsing (a parsed value can no longer show it).
struct DuplicateField {
    std::string name;
};

Error invalid_type(const json& value, std::string_view expected) {
    return fail(json_record::invalid_type(json_record::found_in(value), expected));
}

Result<std::string> read_text(const json& value) {
    if (!value.is_string()) return invalid_type(value, "a string");
    return value.get<std::string>();
}

// The value is written back and sent in every heartbeat, both of which
// recurse per level; a deeper one is refused as the argument is.
Result<std::optional<json>> read_optional_fields(const json& value) {
    if (value.is_null()) return std::optional<json>();
    if (json_record::nested_deeper_than(value, json_record::kMaxJsonNesting))
        return fail("heartbeat_fields " + std::string(json_record::kTooDeeplyNested));
    return std::optional<json>(value);
}

Result<ChannelConfig> from_array(const json& array) {
    if (array.size() < 3)
        return fail(json_record::invalid_length(array.size(), std::string(expected_struct) + " with 4 elements"));
    if (array.size() > 4) return fail(json_record::invalid_length(array.size(), "fewer elements in array"));
    ChannelConfig config;
    std::string* texts[] = {&config.server_url, &config.user_token, &config.target_asset_id};
    for (std::size_t i = 0; i < 3; ++i) {
        auto text = read_text(array[i]);
        if (!text) return std::move(text).take_error();
        *texts[i] = std::move(*text);
    }
    if (array.size() == 4) {
        auto fields = read_optional_fields(array[3]);
        if (!fields) return std::move(fields).take_error();
        config.heartbeat_fields = std::move(*fields);
    }
    return config;
}

Result<ChannelConfig> from_object(const json& object) {
    ChannelConfig config;
    std::string* texts[] = {&config.server_url, &config.user_token, &config.target_asset_id};
    // A present key with a wrong value is reported before a missing one.
    for (std::size_t i = 0; i < 3; ++i) {
        auto found = object.find(std::string(field_names[i]));
        if (found == object.end()) continue;
        auto text = read_text(*found);
        if (!text) return std::move(text).take_error();
        *texts[i] = std::move(*text);
    }
    for (std::size_t i = 0; i < 3; ++i) {
        if (!object.contains(std::string(field_names[i])))
            return fail(json_record::missing_field(field_names[i]));
    }
    if (auto found = object.find(std::string(field_names[3])); found != object.end()) {
        auto fields = read_optional_fields(*found);
        if (!fields) return std::move(fields).take_error();
        config.heartbeat_fields = std::move(*fields);
    }
    return config;
}

std::string parse_error_text(const json::exception& error) {
    // Drop the library's "[json.exception.parse_error.101] " tag.
    std::string_view text = error.what();
    if (auto end = text.find("] "); text.starts_with("[json.exception.") && end != std::string_view::npos)
        text.remove_prefix(end + 2);
    return std::string(text);
}

}  // namespace

Result<ChannelConfig> channel_config_from_json(std::string_view text) {
    // The JSON reader would skip a leading byte order mark; it is not white
    // space, so such a file holds no accepted form.
    if (text.starts_with(byte_order_mark))
        return fail("parse error at line 1, column 1: syntax error while parsing value - "
                    "a byte order mark is not JSON");
    json value;
    try {
        std::array<bool, 4> seen{};
        // Keys of the top-level object sit at depth 1; only our own keys
        // are refused when repeated, as unknown ones are ignored anyway.
        auto watch_duplicates = [&seen](int depth, json::parse_event_t event, json& parsed) {
            if (depth == 1 && event == json::parse_event_t::key) {
                const auto& key = parsed.get_ref<const std::string&>();
                for (std::size_t i = 0; i < field_names.size(); ++i) {
                    if (key != field_names[i]) continue;
                    if (seen[i]) throw DuplicateField{key};
                    seen[i] = true;
                }
            }
            return true;
        };
        value = json::parse(text.begin(), text.end(), watch_duplicates);
    } catch (const DuplicateField& duplicate) {
        return fail(json_record::duplicate_field(duplicate.name));
    } catch (const json::exception& error) {
        return fail(parse_error_text(error));
    }
    if (value.is_object()) return from_object(value);
    if (value.is_array()) return from_array(value);
    return invalid_type(value, expected_struct);
}

Result<std::optional<ChannelConfig>> load_channel_config(const std::filesystem::path& path) {
    auto content = platform::read_file_if_present(path);
    if (!content) return std::move(content).take_error();
    if (!*content) return std::optional<ChannelConfig>();
    if (!is_valid_utf8(**content)) return fail("stream did not contain valid UTF-8");
    auto config = channel_config_from_json(**content);
    if (!config) return std::move(config).take_error();
    return std::optional<ChannelConfig>(std::move(*config));
}

std::string channel_config_text(const ChannelConfig& config) {
    json written = json::object();
    written["heartbeat_fields"] = config.heartbeat_fields ? *config.heartbeat_fields : json(nullptr);
    written["server_url"] = config.server_url;
    written["target_asset_id"] = config.target_asset_id;
    written["user_token"] = config.user_token;
    return written.dump(2, ' ', false, json::error_handler_t::replace);
}

}  // namespace quenro
