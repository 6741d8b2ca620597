// The on/off switch of the settings-style sheets and the integration forms.
export function Switch({ checked, onChange, label, id, describedBy }: {
  checked: boolean;
  onChange: (next: boolean) => void;
  label?: string;
  id?: string;
  describedBy?: string;
}) {
  return (
    <button
      type="button"
      id={id}
      role="switch"
      aria-checked={checked}
      aria-label={label}
      aria-describedby={describedBy}
      className={"ios-switch focus-ring" + (checked ? " on" : "")}
      onClick={() => onChange(!checked)}
    >
      <span className="ios-switch-knob" />
    </button>
  );
}
