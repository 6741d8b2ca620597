import { useEffect, useState, type FormEvent } from "react";
import { BUILT_IN_SERVICE_URL } from "../config";
import { getServerUrl, setServerUrl, setToken } from "../api/session";
import { register, signIn } from "../api/resources";
import { errorText, invokeCommand, isInShell } from "../native/commandInterface";
import { isLoopbackServer } from "./loopback";
import { devLogin } from "./devLogin";
import { noteBrowserSignInPending } from "./signInReturn";

const logoUrl = new URL("../assets/quenro-flame.png", import.meta.url).href;

type Mode = "login" | "register";
type Provider = "google" | "github";

const PROVIDER_PATHS: Record<Provider, string> = { google: "/auth/google/signin", github: "/auth/github" };

interface LoginPageProps {
  onAuthed: () => Promise<void>;
  initialError?: string | null;
}

export function LoginPage({ onAuthed, initialError }: LoginPageProps) {
  const [server, setServer] = useState(getServerUrl);
  const [showServer, setShowServer] = useState(() => getServerUrl() !== BUILT_IN_SERVICE_URL);
  const [mode, setMode] = useState<Mode>("login");
  const [email, setEmail] = useState("");
  const [password, setPassword] = useState("");
  const [name, setName] = useState("");
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(initialError ?? null);

  // The sign-in page alone is light; the app around it is dark.
  useEffect(() => {
    const root = document.documentElement;
    const previous = root.style.colorScheme;
    root.style.colorScheme = "light";
    return () => {
      root.style.colorScheme = previous;
    };
  }, []);

  const commitServer = () => setServerUrl(server);

  // Every way in commits the server field first, so each request goes to the
  // address in the field.
  const attempt = async (action: () => Promise<void>, describe: (e: unknown) => string) => {
    commitServer();
    setError(null);
    setBusy(true);
    try {
      await action();
    } catch (e) {
      setError(describe(e));
    } finally {
      setBusy(false);
    }
  };

  const onSubmit = (event: FormEvent) => {
    event.preventDefault();
    if (busy || email === "" || password === "") return;
    void attempt(
      async () => {
        const answer = mode === "login" ? await signIn(email, password) : await register(email, password, name);
        setToken(answer.token);
        await onAuthed();
      },
      (e) => (e instanceof Error ? e.message : String(e)),
    );
  };

  const providerSignIn = (provider: Provider) => {
    if (!isInShell()) {
      commitServer();
      setError(null);
      setBusy(true);
      try {
        // Busy stays on: the page is leaving for the service's sign-in page.
        const query = new URLSearchParams({
          client: "web",
          returnTo: window.location.origin + window.location.pathname,
        });
        noteBrowserSignInPending();
        window.location.assign(`${getServerUrl()}${PROVIDER_PATHS[provider]}?${query}`);
      } catch (e) {
        setError(errorText(e));
        setBusy(false);
      }
      return;
    }
    void attempt(async () => {
      const token = await invokeCommand<string>("oauth_login", { server: getServerUrl(), provider });
      setToken(token);
      await onAuthed();
    }, errorText);
  };

  const devSignIn = () =>
    void attempt(
      async () => {
        setToken(await devLogin(server));
        await onAuthed();
      },
      (e) => `Dev login: ${e instanceof Error ? e.message : String(e)}`,
    );

  const toggleMode = () => {
    setMode((m) => (m === "login" ? "register" : "login"));
    setError(null);
  };

  return (
    <div className="login-page">
      <img className="login-logo" src={logoUrl} alt="Quenro" />
      <form className="login-form" onSubmit={onSubmit} noValidate>
        <h1 className="login-heading">{mode === "login" ? "Sign in." : "Create account."}</h1>
        {mode === "register" && (
          <label className="login-field">
            <span className="login-label">Name (optional)</span>
            <input type="text" autoComplete="name" value={name} onChange={(e) => setName(e.target.value)} />
          </label>
        )}
        <label className="login-field">
          <span className="login-label">Email</span>
          <input type="email" required autoComplete="email" value={email} onChange={(e) => setEmail(e.target.value)} />
        </label>
        <label className="login-field">
          <span className="login-label">Password</span>
          <input
            type="password"
            required
            autoComplete={mode === "login" ? "current-password" : "new-password"}
            value={password}
            onChange={(e) => setPassword(e.target.value)}
          />
        </label>

        <div className="login-buttons">
          <button type="submit" className="login-button primary" disabled={busy || email === "" || password === ""}>
            {busy ? "…" : mode === "login" ? "Sign in" : "Create account"}
          </button>
          <div className="login-divider">
            <span>or</span>
          </div>
          <button type="button" className="login-button" disabled={busy} onClick={() => providerSignIn("google")}>
            Continue with Google
          </button>
          <button type="button" className="login-button" disabled={busy} onClick={() => providerSignIn("github")}>
            Continue with GitHub
          </button>
          {isLoopbackServer(server) && (
            <button type="button" className="login-button" disabled={busy} onClick={devSignIn}>
              Dev sign-in (localhost)
            </button>
          )}
        </div>

        {error !== null && (
          <div className="login-error" role="alert">
            {error}
          </div>
        )}

        <div className="login-links">
          <button type="button" className="login-link" onClick={toggleMode}>
            {mode === "login" ? "Don't have an account? Create one" : "Already have an account? Sign in"}
          </button>
        </div>
        <div className="login-server">
          {showServer ? (
            <label className="login-field">
              <span className="login-label">Server URL</span>
              <input
                type="url"
                spellCheck={false}
                autoComplete="off"
                value={server}
                onChange={(e) => setServer(e.target.value)}
                onBlur={commitServer}
              />
            </label>
          ) : (
            <button type="button" className="login-link muted" onClick={() => setShowServer(true)}>
              Self-hosted? Change server
            </button>
          )}
        </div>
      </form>
    </div>
  );
}
