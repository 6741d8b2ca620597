// A failed request's text, in the screen it came from; nothing when there is none.
export function ErrorLine({ error }: { error: string | null }) {
  if (error === null) return null;
  return (
    <p className="error pad" role="alert">
      {error}
    </p>
  );
}
