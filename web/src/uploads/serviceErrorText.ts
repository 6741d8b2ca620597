// The texts a failed upload request shows, built from what the service said.

function jsonError(body: string): string | null {
  try {
    const value: unknown = JSON.parse(body);
    if (value && typeof value === "object" && !Array.isArray(value)) {
      const error = (value as { error?: unknown }).error;
      if (typeof error === "string" && error !== "") return error;
    }
  } catch {
    // Not JSON: the body speaks for itself.
  }
  return null;
}

// The composer's attachment upload: the service's `error`, the body, or the status.
export function attachmentErrorText(status: number, statusText: string, body: string): string {
  return jsonError(body) ?? (body !== "" ? body : `${status} ${statusText}`);
}

// The scene upload: the service's `error`, the body, or the step's own words with the status.
export function sceneUploadErrorText(status: number, body: string, fallback: string): string {
  return jsonError(body) ?? (body !== "" ? body : `${fallback} (${status})`);
}
