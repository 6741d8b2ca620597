// Random contents of control.channel.json: the reader answers a configuration
// or an error text, and a configuration it accepts can be written back.

#include <cstdint>
#include <string_view>

#include "common/utf8.hpp"
#include "control/channel/channel_config.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // The file's loader refuses what is not UTF-8 before the reader sees it.
    if (!quenro::is_valid_utf8(text)) return 0;
    auto config = quenro::channel_config_from_json(text);
    if (config) (void)quenro::channel_config_text(*config);
    return 0;
}
