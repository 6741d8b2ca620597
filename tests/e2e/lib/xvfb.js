// A private X server on a display number it picks itself (-displayfd), so
// parallel runs never collide.
import { startProcess, stopProcess } from "./processes.js";

export async function startXvfb() {
  const child = startProcess("Xvfb", ["-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"], {
    stdio: ["ignore", "pipe", "pipe", "pipe"],
  });
  const display = await new Promise((resolve, reject) => {
    let text = "";
    const timer = setTimeout(() => reject(new Error(`Xvfb did not start; output:\n${child.output}`)), 15000);
    child.stdio[3].setEncoding("utf8");
    child.stdio[3].on("data", (chunk) => {
      text += chunk;
      if (text.includes("\n")) {
        clearTimeout(timer);
        resolve(`:${text.trim()}`);
      }
    });
    child.exited.then(() => {
      clearTimeout(timer);
      reject(new Error(`Xvfb ended before it chose a display; output:\n${child.output}`));
    });
  });
  return { display, stop: () => stopProcess(child) };
}
