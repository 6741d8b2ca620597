#include "platform/app_data.hpp"

#include <windows.h>
#include <shlobj.h>
#include <knownfolders.h>

#include "common/os_error.hpp"

namespace quenro::platform {

Result<std::filesystem::path> roaming_app_data_dir() {
    PWSTR raw = nullptr;
    const HRESULT hr = SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &raw);
    if (SUCCEEDED(hr) && raw) {
        std::filesystem::path folder(raw);
        CoTaskMemFree(raw);
        return folder;
    }
    CoTaskMemFree(raw);
    // The system's table knows a wrapped system error by its own code.
    const int code = HRESULT_FACILITY(hr) == FACILITY_WIN32 ? HRESULT_CODE(hr) : static_cast<int>(hr);
    return fail("cannot resolve the roaming application-data folder: " + os_error_text(code));
}

}  // namespace quenro::platform
