#pragma once
// The final path name that the system gives for an open handle, turned into
// the ordinary absolute form every other part of the program uses.

#include <string>

namespace quenro::platform {

// "\\?\C:\x" becomes "C:\x" and "\\?\UNC\server\share\x" becomes
// "\\server\share\x"; any other text is kept. Stripping only the four
// characters of the device prefix would leave "UNC\server\share\x", a
// relative path that a caller would use under its current folder.
std::wstring path_from_final_path_name(std::wstring text);

}  // namespace quenro::platform
