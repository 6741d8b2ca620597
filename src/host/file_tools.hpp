#pragma once
#include "common/result.hpp"
#include "host/records.hpp"

namespace quenro {

Result<ListDirOutput> host_list_dir(ListDirInput input);
Result<ReadFileOutput> host_read_file(ReadFileInput input);
Result<WriteFileOutput> host_write_file(WriteFileInput input);

}  // namespace quenro
