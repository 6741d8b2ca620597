// The shell's injected command interface, answering by command name.
import type { ShellInterface } from "../src/native/commandInterface";

export interface ShellCall {
  name: string;
  args: Record<string, unknown>;
}

type Handler = (args: Record<string, unknown>) => unknown;

export function installFakeShell(handlers: Record<string, Handler>): ShellCall[] {
  const calls: ShellCall[] = [];
  let nextStream = 1;
  const shell: ShellInterface = {
    invoke: async (name, args) => {
      calls.push({ name, args });
      const handler = handlers[name];
      if (!handler) throw `command ${name} not found`;
      return handler(args);
    },
    createProgressStream: () => ({ __progressStream__: nextStream++ }),
  };
  window.__QUENRO_SHELL__ = shell;
  return calls;
}
