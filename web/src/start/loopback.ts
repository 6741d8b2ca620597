// The development sign-in exists only on a developer's own machine.
const LOOPBACK_SERVER = /^https?:\/\/(localhost|127\.0\.0\.1)(:\d+)?\/?$/;

export function isLoopbackServer(text: string): boolean {
  return LOOPBACK_SERVER.test(text);
}
