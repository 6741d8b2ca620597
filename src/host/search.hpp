#pragma once
#include "common/result.hpp"
#include "host/records.hpp"

namespace quenro {

Result<SearchFilesOutput> host_search_files(SearchFilesInput input);

}  // namespace quenro
