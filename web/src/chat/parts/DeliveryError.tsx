import type { ToolCall } from "../types";

// The last hand-over of the call's answer failed; the call waits to be
// answered again.
export function DeliveryError({ call }: { call: ToolCall }) {
  if (call.deliveryError === undefined) return null;
  return (
    <div className="quenro-chat-op-delivery" role="alert">
      Could not send the answer: {call.deliveryError}
    </div>
  );
}
