// SHA-256 of a whole file as lower-case hex. The digest needs all of a file's
// bytes at once, so digests run one at a time into one buffer that is reused
// while more are waiting and let go when none is: a drop of many files holds
// one file's bytes, not one buffer per file waiting for the collector.
let turn: Promise<unknown> = Promise.resolve();
let waiting = 0;
let buffer: Uint8Array | null = null;

export function sha256Hex(file: Blob): Promise<string> {
  waiting += 1;
  const result = turn.then(() => digestHex(file)).finally(() => {
    waiting -= 1;
    if (waiting === 0) buffer = null;
  });
  turn = result.catch(() => undefined);
  return result;
}

async function digestHex(file: Blob): Promise<string> {
  if (!buffer || buffer.byteLength < file.size) {
    buffer = null;
    buffer = new Uint8Array(file.size);
  }
  const filled = await readInto(file, buffer);
  if (filled !== file.size) throw new Error("the file changed while it was read");
  const target = buffer!;
  const digest = new Uint8Array(await crypto.subtle.digest("SHA-256", target.subarray(0, filled) as Uint8Array<ArrayBuffer>));
  let hex = "";
  for (const byte of digest) hex += byte.toString(16).padStart(2, "0");
  return hex;
}

// Reads the file into `into` (whose memory the reads hand back and forth)
// and answers how many bytes came; the caller's buffer is replaced by the
// one the last read gave back.
async function readInto(file: Blob, into: Uint8Array): Promise<number> {
  if (typeof file.stream !== "function") {
    // A web view without blob streams: one read of the whole file.
    const whole = new Uint8Array(await file.arrayBuffer());
    into.set(whole);
    return whole.byteLength;
  }
  const stream = file.stream();
  // Read once: a view whose memory went to a read reports no length.
  const capacity = into.byteLength;
  let filled = 0;
  let memory = into.buffer as ArrayBuffer;
  let reader: ReadableStreamBYOBReader | null = null;
  try {
    reader = stream.getReader({ mode: "byob" });
  } catch {
    reader = null;
  }
  if (reader) {
    while (filled < capacity) {
      const { done, value } = await reader.read(new Uint8Array(memory, filled, capacity - filled));
      if (done || !value) break;
      memory = value.buffer as ArrayBuffer;
      filled += value.byteLength;
    }
    reader.releaseLock();
  } else {
    const chunks = stream.getReader();
    for (;;) {
      const { done, value } = await chunks.read();
      if (done) break;
      if (filled + value.byteLength > capacity) throw new Error("the file grew while it was read");
      new Uint8Array(memory).set(value, filled);
      filled += value.byteLength;
    }
  }
  buffer = new Uint8Array(memory);
  return filled;
}
