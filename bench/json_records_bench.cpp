// The record reader and the JSON writer against the JSON library on the same
// input in the same run: a command answer written by our writer against the
// library's own serializer writing the same record from a value built
// beforehand; a control request body and a channel file read by our text pass
// against the library parsing the same text into a value (which a reader from
// values would still have to walk). `--smoke` uses small input, once.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <nlohmann/json.hpp>

#include "bench_timing.hpp"
#include "control/bridge/records_json.hpp"
#include "control/channel/channel_config.hpp"
#include "host/records_json.hpp"

namespace {

using quenro::bench::best_seconds;
using quenro::bench::report;

// Command output as it comes: lines of text, some of it beyond ASCII, tabs
// and the odd quote that the writer escapes.
std::string command_output(std::size_t bytes) {
    static const std::string line = "build\tstep 42: \"ok\" caf\xC3\xA9 \xE2\x9C\x93 compiled src/common/json_writer.cpp\n";
    std::string out;
    out.reserve(bytes + line.size());
    while (out.size() < bytes) out += line;
    return out;
}

// `count` members of the kind a page might send beside a request's own keys.
nlohmann::json filler(std::size_t count) {
    nlohmann::json members = nlohmann::json::object();
    for (std::size_t i = 0; i < count; ++i)
        members["key" + std::to_string(i)] = {{"name", "entry " + std::to_string(i)}, {"size", i * 7}, {"on", i % 2 == 0}};
    return members;
}

void must(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "%s failed\n", what);
    std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    bool smoke = false;
    for (int i = 1; i < argc; ++i) smoke = smoke || std::strcmp(argv[i], "--smoke") == 0;
    const int repetitions = smoke ? 1 : 9;
    const std::size_t output_bytes = smoke ? 10'000 : 8'000'000;
    const std::size_t members = smoke ? 100 : 50'000;

    const quenro::ExecOutput output{command_output(output_bytes), "warning: none\n", 0, false, false};
    nlohmann::ordered_json as_value = {{"stdout", output.stdout_text},
                                       {"stderr", output.stderr_text},
                                       {"exit_code", output.exit_code},
                                       {"truncated", output.truncated},
                                       {"timed_out", output.timed_out}};
    std::size_t ours_size = 0;
    std::size_t theirs_size = 0;
    const double write_ours = best_seconds(repetitions, [&] { ours_size = quenro::exec_output_to_json(output).size(); });
    const double write_theirs = best_seconds(repetitions, [&] { theirs_size = as_value.dump().size(); });
    must(ours_size == theirs_size, "writing the same answer");
    std::printf("answer of %zu bytes\n", ours_size);
    report("exec answer written", "library's dump of a value", write_ours, write_theirs, 1.0);

    nlohmann::json request = {{"app", "Finder"}, {"element_id", "e1"}, {"action", "press"}};
    request["extra"] = filler(members);
    const std::string body = request.dump();
    bool read_ok = false;
    const double body_ours =
        best_seconds(repetitions, [&] { read_ok = quenro::perform_action_input_from_json(body).ok(); });
    must(read_ok, "reading the request body");
    const double body_theirs = best_seconds(repetitions, [&] { read_ok = !nlohmann::json::parse(body).is_null(); });
    std::printf("request body of %zu bytes\n", body.size());
    report("control body read", "library's parse to a value", body_ours, body_theirs, 1.0);

    nlohmann::json channel = {{"server_url", "https://s/"}, {"user_token", "t"}, {"target_asset_id", "a"}};
    channel["heartbeat_fields"] = filler(members);
    const std::string file = channel.dump(2);
    const double file_ours = best_seconds(repetitions, [&] { read_ok = quenro::channel_config_from_json(file).ok(); });
    must(read_ok, "reading the channel file");
    const double file_theirs = best_seconds(repetitions, [&] { read_ok = !nlohmann::json::parse(file).is_null(); });
    std::printf("channel file of %zu bytes\n", file.size());
    report("channel file read", "library's parse to a value", file_ours, file_theirs, 1.5);
    return 0;
}
