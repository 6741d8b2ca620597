/*
 * Answers the page's update commands away from the calling thread. A check fetches a record from
 * the configured endpoint and, if its version is newer, registers it under a resource id that
 * later commands send back. A download is held in memory and verified against the configured key
 * before start_installer writes it to disk. The download command stores the verified bytes for a
 * later install, while download_and_install uses them at once. Calls share one Updater, whose
 * registry and pending updates carry their own mutexes. After the installer starts, the page is
 * answered first and the installer_started hook runs last.
 */
#include "shell/plugins/updater.hpp"

#include "common/base64.hpp"
#include "common/json_writer.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <sodium.h>

#include "common/os_error.hpp"
#include "platform/http_client.hpp"
#include "shell/async_runtime.hpp"
#include "shell/plugins/detached_launch.hpp"
#include "shell/plugins/minisign.hpp"

namespace quenro {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMaxUpdateAnswer = 1 << 20;
// 256 MiB. The package stays in memory as one string until it is verified, so raising this raises
// the memory a download may need.
constexpr std::size_t kMaxPackage = 256u << 20;
// Package downloads use this too, because http_get creates every client with it.
constexpr std::chrono::seconds kCheckTimeout{30};

// An offer made by a check. The three strings are filled in before the offer is registered and not
// changed afterwards, so they are read without the mutex; the mutex guards verified_package and
// makes downloads and installs of one offer take turns.
struct PendingUpdate {
    std::string version;
    std::string url;
    std::string signature;  // Base64 of the signature file
    std::mutex mutex;
    std::optional<std::string> verified_package;  // after `download`
};

// The updates a check has offered, by the resource id the page holds.
class PendingUpdates {
public:
    // Ids start at 1 and entries are not removed, so an id keeps naming the same offer. Two checks
    // that find the same version produce two separate offers.
    std::uint32_t add(std::shared_ptr<PendingUpdate> update) {
        std::lock_guard lock(mutex_);
        std::uint32_t rid = next_++;
        updates_[rid] = std::move(update);
        return rid;
    }
    // Returns a shared owner, so the caller can go on using the offer after the registry lock is
    // released; null when the id was never handed out.
    std::shared_ptr<PendingUpdate> find(std::uint32_t rid) {
        std::lock_guard lock(mutex_);
        auto found = updates_.find(rid);
        return found == updates_.end() ? nullptr : found->second;
    }

private:
    std::mutex mutex_;
    std::uint32_t next_ = 1;
    std::map<std::uint32_t, std::shared_ptr<PendingUpdate>> updates_;
};

struct Updater {
    UpdaterOptions options;
    PendingUpdates pending;
};

// --- versions ---------------------------------------------------------------

struct Version {
    std::uint64_t numbers[3] = {0, 0, 0};
    // These are views into the text given to parse_version, which must outlive the Version.
    std::vector<std::string_view> pre;  // dot-separated pre-release identifiers
};

// Accepts a whole run of digits without a leading zero: "0" and "10" pass, while "01", "1a", an
// empty text and a number too large for 64 bits do not.
bool read_number(std::string_view text, std::uint64_t& out) {
    if (text.empty() || (text.size() > 1 && text[0] == '0')) return false;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size();
}

// Reads exactly three numbers and an optional pre-release part. "1.2.3-rc.1+b5" loses "+b5", then
// gives 1, 2, 3 and the identifiers "rc" and "1".
std::optional<Version> parse_version(std::string_view text) {
    text = text.substr(0, text.find('+'));  // build metadata does not order
    Version version;
    std::size_t dash = text.find('-');
    std::string_view core = text.substr(0, dash);
    for (int i = 0; i < 3; ++i) {
        std::size_t dot = core.find('.');
        if ((i < 2) == (dot == std::string_view::npos)) return std::nullopt;
        if (!read_number(core.substr(0, dot), version.numbers[i])) return std::nullopt;
        core = dot == std::string_view::npos ? std::string_view() : core.substr(dot + 1);
    }
    if (dash != std::string_view::npos) {
        std::string_view pre = text.substr(dash + 1);
        for (;;) {
            std::size_t dot = pre.find('.');
            std::string_view part = pre.substr(0, dot);
            // An empty identifier, as in "1.0.0-" or "1.0.0-a..b", makes the whole version
            // unreadable.
            if (part.empty()) return std::nullopt;
            version.pre.push_back(part);
            if (dot == std::string_view::npos) break;
            pre.remove_prefix(dot + 1);
        }
    }
    return version;
}

// Returns -1, 0 or 1. Two numbers compare by value, so "2" comes before "10"; a number comes
// before a text, so "11" precedes "beta"; two texts compare character by character.
int compare_identifiers(std::string_view a, std::string_view b) {
    std::uint64_t x = 0, y = 0;
    bool a_number = read_number(a, x), b_number = read_number(b, y);
    if (a_number && b_number) return x < y ? -1 : x > y ? 1 : 0;
    if (a_number != b_number) return a_number ? -1 : 1;
    return a.compare(b) < 0 ? -1 : a.compare(b) > 0 ? 1 : 0;
}

// --- answers ----------------------------------------------------------------

std::string fill_template(std::string text, std::string_view placeholder, std::string_view value) {
    // The search resumes after the inserted value, so a placeholder inside the value is not
    // expanded again and the loop ends even when the value contains the placeholder.
    for (std::size_t at = 0; (at = text.find(placeholder, at)) != std::string::npos; at += value.size())
        text.replace(at, placeholder.size(), value);
    return text;
}

// Settings and answers may wrap the Base64 text over lines.
std::optional<std::string> decode_base64(std::string text) {
    std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
    auto decoded = base64_decode(text);
    if (!decoded) return std::nullopt;
    return std::move(*decoded);
}

// The pointer refers into the record and is valid only while the record lives unchanged; null
// means the field is absent or not a string.
const std::string* string_field(const nlohmann::json& record, const char* key) {
    auto found = record.find(key);
    return found != record.end() && found->is_string() ? &found->get_ref<const std::string&>() : nullptr;
}

// A client of its own for each call: a check and a download may run side by
// side, and a client carries one request at a time.
Result<platform::HttpGetAnswer> http_get(const std::string& url, const platform::HttpGetLimits& limits,
                                         const platform::HttpGetProgress& progress = {}) {
    auto client = platform::HttpClient::create(kCheckTimeout);
    if (!client) return std::move(client).take_error();
    return (*client)->get(url, limits, progress);
}

// Only the first configured endpoint is asked. The page gets null when there is nothing to
// install, an offer when there is, and a rejection when the question could not be settled.
void check(Updater& updater, shell::PluginCall call) {
    const shell::AppContext& context = call.app->context();
    if (context.updater.endpoints.empty()) {
        call.responder.reject_text("update check failed: no update endpoint is configured");
        return;
    }
    std::string url = fill_template(context.updater.endpoints[0], "{{target}}", updater.options.target);
    url = fill_template(url, "{{current_version}}", context.identity.version);

    auto answer = http_get(url, {kCheckTimeout, kCheckTimeout, kMaxUpdateAnswer});
    if (!answer) {
        call.responder.reject_text("update check failed: " + answer.error());
        return;
    }
    // HTTP 204 is the endpoint's way to say there is no update, so it is not an error.
    if (answer->status == 204) {
        call.responder.resolve("null");
        return;
    }
    if (answer->status != 200) {
        call.responder.reject_text("update check failed: the update endpoint answered HTTP " +
                                   std::to_string(answer->status));
        return;
    }
    // With exceptions turned off, malformed JSON yields a discarded value; that is not an object,
    // so it ends in the same rejection as a missing field.
    nlohmann::json record = nlohmann::json::parse(answer->body, nullptr, false);
    const std::string *version = nullptr, *package_url = nullptr, *signature = nullptr;
    if (record.is_object()) {
        version = string_field(record, "version");
        package_url = string_field(record, "url");
        signature = string_field(record, "signature");
    }
    // The version is parsed here as well because is_newer_version answers false for an unreadable
    // one, which would pass a broken record off as "no update".
    if (!version || !package_url || !signature || !parse_version(*version)) {
        call.responder.reject_text(
            "update check failed: the update endpoint's answer is not an update record (version, url, signature)");
        return;
    }
    // Only a newer version is an update; anything else would reinstall or downgrade.
    if (!is_newer_version(*version, context.identity.version)) {
        call.responder.resolve("null");
        return;
    }

    auto update = std::make_shared<PendingUpdate>();
    update->version = *version;
    update->url = *package_url;
    update->signature = *signature;
    nlohmann::json offered = {{"rid", updater.pending.add(update)},
                              {"currentVersion", context.identity.version},
                              {"version", *version},
                              {"date", nullptr},
                              {"rawJson", record}};
    // Without a publication date "date" stays null, whereas without notes "body" is left out
    // altogether.
    if (const std::string* date = string_field(record, "pub_date")) offered["date"] = *date;
    if (const std::string* notes = string_field(record, "notes")) offered["body"] = *notes;
    call.responder.resolve(json_text([&](JsonWriter& out) { out.value(offered); }));
}

// --- download, verify, install ----------------------------------------------

Result<std::shared_ptr<PendingUpdate>> pending_update(Updater& updater, const shell::PluginCall& call) {
    auto rid = call.arguments.is_object() ? call.arguments.find("rid") : call.arguments.end();
    if (rid == call.arguments.end() || !rid->is_number_unsigned())
        return fail("invalid argument `rid` of command `plugin:updater|" + call.command +
                    "`: expected the resource id of an update");
    // Read whole: cut to 32 bits, a larger number would name another update.
    const auto id = rid->get<std::uint64_t>();
    // For example, 4294967297 cut to 32 bits would become 1 and find the first offer.
    auto update = id <= UINT32_MAX ? updater.pending.find(static_cast<std::uint32_t>(id)) : nullptr;
    if (!update) return fail("no pending update with resource id " + rid->dump());
    return update;
}

// An empty result means the page gave no usable "onEvent" stream; the download then runs without
// reporting progress.
shell::ProgressSend progress_sender(const shell::PluginCall& call) {
    if (!call.arguments.is_object() || !call.progress_stream) return {};
    auto stream = call.arguments.find("onEvent");
    if (stream == call.arguments.end()) return {};
    return call.progress_stream(*stream);
}

// The key and the signature are each a complete minisign file wrapped in Base64, so both are
// decoded before minisign parses them. Any failure along the way rejects the package.
Result<void> verify_package(const shell::AppContext& context, const PendingUpdate& update, const std::string& package) {
    auto key_file = decode_base64(context.updater.pubkey);
    if (!key_file) return fail("update signature verification failed: the configured public key is not Base64");
    auto key = minisign::parse_public_key(*key_file);
    if (!key) return fail("update signature verification failed: the configured public key: " + key.error());
    auto signature_file = decode_base64(update.signature);
    if (!signature_file) return fail("update signature verification failed: the signature is not Base64");
    auto signature = minisign::parse_signature(*signature_file);
    if (!signature) return fail("update signature verification failed: " + signature.error());
    auto verified = minisign::verify(
        *key, *signature, {reinterpret_cast<const std::uint8_t*>(package.data()), package.size()});
    if (!verified) return fail("update signature verification failed: " + verified.error());
    return {};
}

// Downloads and verifies; the bytes never touch the disk before they verify.
Result<std::string> download_verified(const shell::AppContext& context, const PendingUpdate& update,
                                      const shell::ProgressSend& send) {
    auto emit = [&](const nlohmann::json& event) {
        if (send) send(json_text([&](JsonWriter& out) { out.value(event); }));
    };
    // The callbacks capture locals by reference, so they must not be called once this function has
    // returned.
    platform::HttpGetProgress progress;
    progress.started = [&](std::optional<std::uint64_t> length) {
        emit({{"event", "Started"}, {"data", {{"contentLength", length ? nlohmann::json(*length) : nlohmann::json()}}}});
    };
    progress.chunk = [&](std::size_t length) { emit({{"event", "Progress"}, {"data", {{"chunkLength", length}}}}); };
    auto answer = http_get(update.url, {std::chrono::seconds(0), std::chrono::seconds(60), kMaxPackage}, progress);
    if (!answer) return fail("update download failed: " + answer.error());
    if (answer->status != 200)
        return fail("update download failed: the package address answered HTTP " + std::to_string(answer->status));
    // Sent before verification: it tells the page that the bytes have arrived, not that the
    // package was accepted.
    emit({{"event", "Finished"}});

    auto verified = verify_package(context, update, answer->body);
    if (!verified) return std::move(verified).take_error();
    return std::move(answer->body);
}

// Writes the verified installer into a private folder of its own, executable
// by us alone, and starts it.
Result<void> start_installer(const UpdaterOptions& options, const std::string& package) {
    // mkdtemp replaces the six X characters in place, so the string holds the real path
    // afterwards. The folder it creates is open to the owner only.
    std::string folder_template = (options.installer_parent / "quenro-update-XXXXXX").string();
    if (!::mkdtemp(folder_template.data())) return fail("cannot start the update installer: " + last_os_error_text());
    fs::path folder = folder_template;
    fs::path installer = folder / "quenro-installer";
    auto discard = [&] {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    };

    // O_EXCL refuses an existing file, and O_CLOEXEC keeps the descriptor out of programs started
    // meanwhile.
    int fd = ::open(installer.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        // The text is taken before discard, whose file operations may overwrite errno.
        std::string error = last_os_error_text();
        discard();
        return fail("cannot start the update installer: " + error);
    }
    std::size_t written = 0;
    // One write may accept only part of the data, so the loop continues from the count reached and
    // repeats a call interrupted by a signal.
    while (written < package.size()) {
        ssize_t n = ::write(fd, package.data() + written, package.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        written += static_cast<std::size_t>(n);
    }
    int write_error = written == package.size() ? 0 : errno;
    // The file becomes executable only after the writing has ended. From here on the first error
    // is kept, so a later failure does not hide the cause.
    if (::fchmod(fd, 0700) != 0 && write_error == 0) write_error = errno;
    // Closing must come before the launch, since Linux refuses to execute a file that is still
    // open for writing.
    if (::close(fd) != 0 && write_error == 0) write_error = errno;
    if (write_error) {
        discard();
        return fail("cannot start the update installer: " + os_error_text(write_error));
    }

    // On success the folder stays, because the installer runs from it.
    auto launched = shell::launch_detached(installer.string(), {});
    if (!launched) {
        discard();
        return fail("cannot start the update installer: " + launched.error());
    }
    return {};
}

// The promise is resolved before the hook because the default hook ends the process, after which
// no answer could be sent.
void finish_install(Updater& updater, shell::Responder& responder, const std::string& package) {
    auto started = start_installer(updater.options, package);
    if (!started) {
        responder.reject_text(started.error());
        return;
    }
    responder.resolve("null");
    updater.options.installer_started();
}

void download_and_install(Updater& updater, shell::PluginCall call, bool install) {
    auto update = pending_update(updater, call);
    if (!update) {
        call.responder.reject_text(update.error());
        return;
    }
    shell::ProgressSend send = progress_sender(call);
    // Held through the whole download, so a second download or an install of the same offer waits
    // for it; other offers are not held up.
    std::lock_guard lock((*update)->mutex);
    auto package = download_verified(call.app->context(), **update, send);
    if (!package) {
        call.responder.reject_text(package.error());
        return;
    }
    if (!install) {
        (*update)->verified_package = std::move(*package);
        call.responder.resolve("null");
        return;
    }
    finish_install(updater, call.responder, *package);
}

// The stored package is kept after use, so the page can ask again if the installer could not be
// started.
void install_downloaded(Updater& updater, shell::PluginCall call) {
    auto update = pending_update(updater, call);
    if (!update) {
        call.responder.reject_text(update.error());
        return;
    }
    std::lock_guard lock((*update)->mutex);
    if (!(*update)->verified_package) {
        call.responder.reject_text("the update has not been downloaded yet");
        return;
    }
    finish_install(updater, call.responder, *(*update)->verified_package);
}

}  // namespace

// Numbers decide first, then the pre-release parts: 1.10.0 is newer than 1.9.0, and 1.0.0 is newer
// than 1.0.0-rc.1. Equal versions give false.
bool is_newer_version(std::string_view candidate, std::string_view current) {
    auto a = parse_version(candidate), b = parse_version(current);
    if (!a || !b) return false;
    for (int i = 0; i < 3; ++i)
        if (a->numbers[i] != b->numbers[i]) return a->numbers[i] > b->numbers[i];
    // A release follows every pre-release of its numbers.
    if (a->pre.empty() || b->pre.empty()) return a->pre.empty() && !b->pre.empty();
    for (std::size_t i = 0; i < a->pre.size() && i < b->pre.size(); ++i)
        if (int order = compare_identifiers(a->pre[i], b->pre[i])) return order > 0;
    // When all shared identifiers are equal the longer list wins: 1.0.0-rc.1 is newer than
    // 1.0.0-rc.
    return a->pre.size() > b->pre.size();
}

shell::Plugin make_updater_plugin() { return make_updater_plugin(UpdaterOptions{}); }

shell::Plugin make_updater_plugin(UpdaterOptions options) {
    if (!options.installer_started) {
        // The installer replaces this program; nothing of ours must outlast it
        // starting, and the shell's loop and threads need no orderly stop.
        options.installer_started = [] {
            // _Exit does not flush the C streams, so buffered output would be lost without this.
            std::fflush(nullptr);
            std::_Exit(0);
        };
    }
    // Owned jointly by the handler and every running job, so it lives until the last of them is
    // done.
    auto updater = std::make_shared<Updater>();
    updater->options = std::move(options);

    shell::Plugin plugin;
    plugin.name = "updater";
    plugin.handle = [updater](shell::PluginCall call) {
        // Network work never runs on the caller's (the main) thread.
        auto shared_call = std::make_shared<shell::PluginCall>(std::move(call));
        // The call is held by a shared_ptr because its Responder can only be moved; the closure
        // itself stays copyable.
        shell::AsyncRuntime::instance().spawn_blocking([updater, shared_call] {
            shell::PluginCall& c = *shared_call;
            if (c.command == "check") {
                check(*updater, std::move(c));
            } else if (c.command == "download_and_install") {
                download_and_install(*updater, std::move(c), true);
            } else if (c.command == "download") {
                download_and_install(*updater, std::move(c), false);
            } else if (c.command == "install") {
                install_downloaded(*updater, std::move(c));
            } else {
                c.responder.reject_text("unknown command `plugin:updater|" + c.command + "`");
            }
        });
    };
    return plugin;
}

}  // namespace quenro
