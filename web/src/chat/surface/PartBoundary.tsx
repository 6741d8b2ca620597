import { Component, type ReactNode } from "react";

interface Props {
  // The record the part is drawn from: a new one (a later event or
  // snapshot) is tried again.
  of: unknown;
  children: ReactNode;
}

interface State {
  failedFor: unknown;
  failed: boolean;
}

// One part of a message, or one row of a run, that fails to draw fails
// alone: the rest of the conversation and the composer stay.
export class PartBoundary extends Component<Props, State> {
  state: State = { failedFor: undefined, failed: false };

  static getDerivedStateFromError(): Partial<State> {
    return { failed: true };
  }

  static getDerivedStateFromProps(props: Props, state: State): Partial<State> | null {
    if (!state.failed) return { failedFor: props.of };
    return state.failedFor === props.of ? null : { failed: false, failedFor: props.of };
  }

  render() {
    if (!this.state.failed) return this.props.children;
    return (
      <div className="quenro-chat-part-failed" role="note">
        This part could not be shown.
      </div>
    );
  }
}
