import { createRoot } from "react-dom/client";
import { ErrorBoundary } from "./start/ErrorBoundary";
import { StartModeSwitch } from "./start/StartModeSwitch";
import "./index.css";

createRoot(document.getElementById("root")!).render(
  <ErrorBoundary>
    <StartModeSwitch />
  </ErrorBoundary>,
);
