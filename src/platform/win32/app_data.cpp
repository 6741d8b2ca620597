#include "platform/app_data.hpp"

#include <windows.h>
#include <shlobj.h>
#include <knownfolders.h>

namespace quenro::platform {

std::optional<std::filesystem::path> roaming_app_data_dir() {
    PWSTR raw = nullptr;
    HRESULT hr = SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &raw);
    std::optional<std::filesystem::path> result;
    if (SUCCEEDED(hr) && raw) result = std::filesystem::path(raw);
    CoTaskMemFree(raw);
    return result;
}

}  // namespace quenro::platform
