// Reads an answer's body as UTF-8 text while it holds at most `limit` bytes.
// A longer body is cancelled as soon as it passes the limit, so memory stays
// bounded however much the other side sends, and answers null: a text cut off
// in the middle would be misread.
export async function readTextUpTo(response: Response, limit: number): Promise<string | null> {
  if (response.body === null) return "";
  const reader = response.body.getReader();
  const decoder = new TextDecoder();
  let size = 0;
  let text = "";
  try {
    for (;;) {
      const { done, value } = await reader.read();
      if (done) return text + decoder.decode();
      size += value.byteLength;
      if (size > limit) {
        void reader.cancel().catch(() => {});
        return null;
      }
      text += decoder.decode(value, { stream: true });
    }
  } finally {
    reader.releaseLock();
  }
}

// Never more than this much is read of an answer that only has a few words
// to say (what went wrong, a token, an address).
export const ANSWER_TEXT_LIMIT = 1024 * 1024;

// The body of such an answer; one that is longer than the limit, or cannot
// be read, reads as "", so the caller's own words or the status speak for it.
export async function readAnswerText(response: Response): Promise<string> {
  try {
    return (await readTextUpTo(response, ANSWER_TEXT_LIMIT)) ?? "";
  } catch {
    return "";
  }
}
