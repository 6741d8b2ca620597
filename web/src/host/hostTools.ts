// The five native host tools an agent may call on this computer, each run by
// the native command of the same name.
export const hostToolCommands: Readonly<Record<string, string>> = {
  host_exec: "host_exec",
  host_read_file: "host_read_file",
  host_write_file: "host_write_file",
  host_list_dir: "host_list_dir",
  host_search_files: "host_search_files",
};

export const HOST_TOOL_NAMES: readonly string[] = Object.keys(hostToolCommands);
