/*
 * Runs a record writer against a caller's buffer, so the JSON lands in the body without an
 * intermediate string. Each public function picks the writer for its record and passes it to one
 * shared helper, which sets up the sink and the JSON output over it. The sink turns the buffer's
 * size exception into a false return, and the JSON output's result carries the outcome to the
 * caller.
 */
#pragma once
// The HTTP-body writers of the desktop-control answers: the same layout as the
// command answers (control/bridge/records_writer.hpp), appended to a Beast
// dynamic buffer (the value of http::dynamic_body, a flat_buffer, ...). The
// only failure is the buffer's: a body that would outgrow its maximum size.

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/buffer.hpp>

#include "common/result.hpp"
#include "control/bridge/records_writer.hpp"

namespace quenro {

// Holds a reference, so the buffer must outlive the sink. Text is added after whatever the buffer
// already contains.
template <class DynamicBuffer>
class BodySink {
public:
    explicit BodySink(DynamicBuffer& body) : body_(body) {}
    bool append(std::string_view text) {
        try {
            // Throws std::length_error when the piece would pass the maximum size, before anything
            // of it is committed. Pieces committed earlier stay, so after a failure the buffer can
            // hold the start of a document.
            auto space = body_.prepare(text.size());
            body_.commit(boost::asio::buffer_copy(space, boost::asio::buffer(text.data(), text.size())));
            return true;
        } catch (const std::length_error&) {
            return false;
        }
    }
    std::string failure_text() const { return "the response body exceeds its size limit"; }

private:
    DynamicBuffer& body_;
};

namespace control_json {
// The sink and the output live only for this call; the result has to be taken after the write,
// when the outcome is known.
template <class DynamicBuffer, class Record, class Write>
Result<void> to_body(DynamicBuffer& body, const Record& record, Write&& write) {
    BodySink<DynamicBuffer> sink(body);
    JsonOut<BodySink<DynamicBuffer>> out(sink);
    write(out, record);
    return out.result();
}
}  // namespace control_json

template <class DynamicBuffer>
Result<void> element_frame_to_body(const ElementFrame& frame, DynamicBuffer& body) {
    // A generic lambda, because the output's type depends on the buffer type and is known only
    // inside the helper.
    return control_json::to_body(body, frame, [](auto& out, const auto& r) { control_json::write_element_frame(out, r); });
}

template <class DynamicBuffer>
Result<void> ui_element_to_body(const UiElement& element, DynamicBuffer& body) {
    return control_json::to_body(body, element, [](auto& out, const auto& r) { control_json::write_ui_element(out, r); });
}

template <class DynamicBuffer>
Result<void> app_state_observation_to_body(const AppStateObservation& observation, DynamicBuffer& body) {
    return control_json::to_body(body, observation,
                                 [](auto& out, const auto& r) { control_json::write_app_state_observation(out, r); });
}

template <class DynamicBuffer>
Result<void> action_result_to_body(const ActionResult& result, DynamicBuffer& body) {
    return control_json::to_body(body, result, [](auto& out, const auto& r) { control_json::write_action_result(out, r); });
}

template <class DynamicBuffer>
Result<void> app_info_to_body(const AppInfo& app, DynamicBuffer& body) {
    return control_json::to_body(body, app, [](auto& out, const auto& r) { control_json::write_app_info(out, r); });
}

// The answer of list_apps.
template <class DynamicBuffer>
Result<void> app_list_to_body(const std::vector<AppInfo>& apps, DynamicBuffer& body) {
    return control_json::to_body(body, apps, [](auto& out, const auto& r) { control_json::write_app_list(out, r); });
}

}  // namespace quenro
