#include "host/file_tools.hpp"

namespace quenro {

Result<ListDirOutput> host_list_dir(ListDirInput) { return fail("host_list_dir: not available yet"); }
Result<ReadFileOutput> host_read_file(ReadFileInput) { return fail("host_read_file: not available yet"); }
Result<WriteFileOutput> host_write_file(WriteFileInput) { return fail("host_write_file: not available yet"); }

}  // namespace quenro
