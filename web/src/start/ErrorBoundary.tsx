import { Component, Fragment, type ErrorInfo, type ReactNode } from "react";

interface State {
  error: Error | null;
  generation: number;
}

export class ErrorBoundary extends Component<{ children: ReactNode }, State> {
  state: State = { error: null, generation: 0 };

  static getDerivedStateFromError(error: unknown): Partial<State> {
    return { error: error instanceof Error ? error : new Error(String(error)) };
  }

  componentDidCatch(error: unknown, info: ErrorInfo): void {
    console.error("[ErrorBoundary]", error, info.componentStack);
  }

  // A new key mounts the children afresh, so the start mode and the boot
  // check run again.
  private retry = () => this.setState((s) => ({ error: null, generation: s.generation + 1 }));

  render() {
    const { error, generation } = this.state;
    if (!error) return <Fragment key={generation}>{this.props.children}</Fragment>;
    return (
      <div className="error-boundary" role="alert">
        <div className="error-boundary-title">Something broke while rendering.</div>
        <div className="error-boundary-message">{error.message}</div>
        <pre className="error-boundary-stack">{error.stack}</pre>
        <button type="button" className="link-button" onClick={this.retry}>
          Retry
        </button>
      </div>
    );
  }
}
