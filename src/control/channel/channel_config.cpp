/*
 * Converts the channel configuration between its JSON text and the struct, and loads it from disk.
 * Reading is driven by the field table: the record reader fills one slot per field, and the slots
 * are then moved into the struct by position. Writing names each key by hand, in another order
 * than the table.
 */
#include "control/channel/channel_config.hpp"

#include "common/json_record.hpp"
#include "common/json_writer.hpp"
#include "common/record_reader.hpp"
#include "common/utf8.hpp"
#include "platform/private_file.hpp"

namespace quenro {
namespace {

using json_record::Field;
using json_record::Kind;
using json_record::Presence;

// The heartbeat fields are written back and sent in every heartbeat; a value
// nested deeper than the readers allow is refused as the argument is.
constexpr Field kChannelFields[] = {
    {"server_url", Kind::text, Presence::required},
    {"user_token", Kind::text, Presence::required},
    {"target_asset_id", Kind::text, Presence::required},
    {"heartbeat_fields", Kind::value, Presence::optional},
};
constexpr json_record::Record kChannelConfig{"struct ChannelConfig", "struct ChannelConfig with 4 elements",
                                             kChannelFields};

}  // namespace

Result<ChannelConfig> channel_config_from_json(std::string_view text) {
    auto read = json_record::read_record_text(text, kChannelConfig, json_record::Trailing::refused);
    if (!read) return std::move(read).take_error();
    // Slot numbers follow the order of kChannelFields. The first three are all text, so swapping
    // two table rows without changing these indexes would still compile and put the token in the
    // wrong member.
    auto& slots = read->slots;
    return ChannelConfig{json_record::take_text(slots[0]), json_record::take_text(slots[1]),
                         json_record::take_text(slots[2]), json_record::take_optional_value(slots[3])};
}

Result<std::optional<ChannelConfig>> load_channel_config(const std::filesystem::path& path) {
    auto content = platform::read_file_if_present(path);
    if (!content) return std::move(content).take_error();
    // A missing file is a success without a configuration, which lets the caller tell it from a
    // broken one.
    if (!*content) return std::optional<ChannelConfig>();
    // Checked before parsing, so bad bytes give this message and not a JSON error.
    if (!is_valid_utf8(**content)) return fail("stream did not contain valid UTF-8");
    auto config = channel_config_from_json(**content);
    if (!config) return std::move(config).take_error();
    return std::optional<ChannelConfig>(std::move(*config));
}

// The text contains the user's token, so it must not be logged; save_channel_config_and_start
// hands it to write_private_file.
std::string channel_config_text(const ChannelConfig& config) {
    // Keys in byte order, as a map would sort them.
    JsonWriter out(2);
    out.begin_object();
    out.key("heartbeat_fields");
    // The key is already written, so a value must follow even when there are no fields.
    config.heartbeat_fields ? out.value(*config.heartbeat_fields) : out.null();
    out.key("server_url").string(config.server_url);
    out.key("target_asset_id").string(config.target_asset_id);
    out.key("user_token").string(config.user_token);
    out.end_object();
    return std::move(out).text();
}

}  // namespace quenro
