// One request whose body upload reports progress. The page's fetch cannot
// tell how much of a body has gone out, so this is the request object.

export const NETWORK_ERROR_TEXT = "Upload failed — network error";
export const CANCELLED_TEXT = "Upload cancelled";

export interface TransferAnswer {
  status: number;
  statusText: string;
  body: string;
}

export interface TransferRequest {
  method: "POST" | "PUT";
  url: string;
  headers: Record<string, string>;
  body: XMLHttpRequestBodyInit;
  onProgress?: (fraction: number) => void;
  signal?: AbortSignal;
}

export function sendWithProgress(request: TransferRequest): Promise<TransferAnswer> {
  return new Promise((resolve, reject) => {
    const xhr = new XMLHttpRequest();
    xhr.open(request.method, request.url);
    for (const [name, value] of Object.entries(request.headers)) xhr.setRequestHeader(name, value);
    xhr.upload.onprogress = (event) => {
      if (event.lengthComputable && event.total > 0) request.onProgress?.(event.loaded / event.total);
    };
    const abort = () => xhr.abort();
    const settle = () => request.signal?.removeEventListener("abort", abort);
    xhr.onload = () => {
      settle();
      resolve({ status: xhr.status, statusText: xhr.statusText, body: xhr.responseText });
    };
    xhr.onerror = () => {
      settle();
      reject(new Error(NETWORK_ERROR_TEXT));
    };
    xhr.onabort = () => {
      settle();
      reject(new Error(CANCELLED_TEXT));
    };
    if (request.signal?.aborted) {
      reject(new Error(CANCELLED_TEXT));
      return;
    }
    request.signal?.addEventListener("abort", abort);
    xhr.send(request.body);
  });
}

export function isSuccess(status: number): boolean {
  return status >= 200 && status <= 299;
}
