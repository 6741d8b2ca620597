#pragma once
// Full Unicode lower-casing (the multi-character mappings such as U+0130 and
// the final-sigma rule included), as comparisons of names without regard to
// letter case need it: the credential blocklist and the file search.

#include <string>
#include <string_view>

namespace quenro {

// The UTF-8 text lower-cased; invalid bytes become U+FFFD first.
std::string unicode_lower(std::string_view text);

// The same, as code points, written into `out` (cleared first). Callers that
// lower-case many short names keep one buffer to avoid an allocation each.
void unicode_lower_code_points(std::string_view text, std::u32string& out);

}  // namespace quenro
