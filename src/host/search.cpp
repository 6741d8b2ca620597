#include "host/search.hpp"

namespace quenro {

Result<SearchFilesOutput> host_search_files(SearchFilesInput) { return fail("host_search_files: not available yet"); }

}  // namespace quenro
