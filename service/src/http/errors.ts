// A handler throws an HttpError to answer with a status and a plain-text body;
// the dispatcher turns it into the answer, so handlers stay straight-line code.
export class HttpError extends Error {
  constructor(
    readonly status: number,
    message: string,
    readonly headers: Record<string, string> = {},
  ) {
    super(message);
  }
}

export const badRequest = (message: string) => new HttpError(400, message);
export const notFound = (message: string) => new HttpError(404, message);
