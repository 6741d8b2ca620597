#pragma once
// Finding files by name below a folder: a depth-first walk that never leaves
// the accessible area and never follows a link, a case-insensitive wildcard
// match, the newest matches first.

#include "common/result.hpp"
#include "host/records.hpp"

namespace quenro {

// At most `max_results` (100 when absent, kept within 1 to 1,000) matches;
// the walk looks at no more than 200,000 entries. `truncated` tells that the
// walk stopped early or the list was cut.
Result<SearchFilesOutput> host_search_files(SearchFilesInput input);

}  // namespace quenro
