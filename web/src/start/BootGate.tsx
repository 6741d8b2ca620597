import { useCallback, useEffect, useRef, useState } from "react";
import { clearToken, getToken, setServerUrl, setToken } from "../api/session";
import { fetchMe, type UserRecord } from "../api/resources";
import { registerMacWorkstation } from "../native/macWorkstation";
import { startUpdateCheck } from "../native/startUpdateCheck";
import { ContextMenuProvider } from "../ui/contextMenu";
import { ToastProvider } from "../ui/toast";
import { AppShell } from "../shell/AppShell";
import { LoginPage } from "./LoginPage";
import { isWebAddress, readSignInReturn } from "./signInReturn";
import { BootScreen } from "./BootScreen";

type Boot = { state: "loading" } | { state: "login" } | { state: "authed"; user: UserRecord };

// Runs after every confirmed sign-in; neither step waits for the other and
// neither shows anything to the user but the update question.
function afterSignIn(): void {
  void registerMacWorkstation().then((result) => console.log("[mac control]", result));
  startUpdateCheck();
}

export function BootGate() {
  const [boot, setBoot] = useState<Boot>({ state: "loading" });
  const [returnError, setReturnError] = useState<string | null>(null);
  const alive = useRef(true);
  // Once the page is asked to leave (a reload, another address), the engine
  // fails its requests in flight as it would for a lost network. Such a
  // failure says nothing of the token, which the next page checks again.
  const departures = useRef(0);

  const check = useCallback(async () => {
    if (!getToken()) {
      setBoot({ state: "login" });
      return;
    }
    const departuresBefore = departures.current;
    try {
      const user = await fetchMe();
      if (!alive.current) return;
      setBoot({ state: "authed", user });
      afterSignIn();
    } catch {
      if (departures.current === departuresBefore) clearToken();
      if (alive.current) setBoot({ state: "login" });
    }
  }, []);

  useEffect(() => {
    const onBeforeUnload = () => {
      departures.current++;
    };
    addEventListener("beforeunload", onBeforeUnload);
    return () => removeEventListener("beforeunload", onBeforeUnload);
  }, []);

  useEffect(() => {
    alive.current = true;
    const signInReturn = readSignInReturn();
    if (signInReturn) {
      if (signInReturn.server && isWebAddress(signInReturn.server)) setServerUrl(signInReturn.server);
      if (signInReturn.token) setToken(signInReturn.token);
      if (signInReturn.error) setReturnError(signInReturn.error);
    }
    void check();
    return () => {
      alive.current = false;
    };
  }, [check]);

  const signOut = useCallback(() => {
    clearToken();
    setReturnError(null);
    setBoot({ state: "login" });
  }, []);

  if (boot.state === "loading") return <BootScreen />;
  if (boot.state === "login") return <LoginPage onAuthed={check} initialError={returnError} />;
  return (
    <ContextMenuProvider>
      <ToastProvider>
        <AppShell user={boot.user} onSignOut={signOut} />
      </ToastProvider>
    </ContextMenuProvider>
  );
}
