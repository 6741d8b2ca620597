import { useId } from "react";
import { signInAddress, type Integration } from "../api/integrations";
import type { FieldDef } from "../api/integrationTypes";
import { tintColor } from "../shell/WorldBadge";
import { Switch } from "../sheets/Switch";
import { Glyph } from "../ui/glyphs/glyphs";
import { ProviderGlyph } from "./ProviderGlyph";

const LIMITED = new Set(["code", "file", "asset", "asset_multi", "view_select"]);

const text = (value: unknown) => (typeof value === "string" ? value : undefined);

interface FormFieldProps {
  field: FieldDef;
  entry: Integration;
  value: unknown;
  onChange: (value: unknown) => void;
}

// One field of a form the service describes, drawn by its kind.
export function FormField({ field, entry, value, onChange }: FormFieldProps) {
  const id = useId();
  const kind = field.type?.kind ?? "text";
  const t = field.type ?? { kind };

  if (kind === "header") {
    return (
      <div className="form-header">
        <h4 className="form-header-title">{text(t.title)}</h4>
        {text(t.subtitle) && <p className="form-header-subtitle">{text(t.subtitle)}</p>}
      </div>
    );
  }
  if (kind === "provider_icon") return <ProviderGlyph integration={entry} size={72} />;
  if (kind === "icon") {
    return (
      <span className="form-icon" style={{ color: tintColor(text(t.color)) ?? "var(--accent)" }}>
        <Glyph name={text(t.symbol)} size={32} />
      </span>
    );
  }
  if (kind === "oauth") {
    const provider = text(t.provider) ?? "";
    return (
      <div className="form-field">
        <span className="field-label">{field.label}</span>
        <button
          type="button"
          className="button"
          onClick={() => window.open(signInAddress(provider, "", text(t.service)), "_blank", "noopener,noreferrer")}
        >
          Connect {provider}
        </button>
      </div>
    );
  }

  // Only fields the client fully supports mark themselves as required.
  const label = (field.label ?? field.id) + (field.required && !LIMITED.has(kind) ? " *" : "");
  const helpId = field.description ? `${id}-help` : undefined;
  const placeholder = LIMITED.has(kind) ? `(${kind} field — limited support)` : text(t.placeholder);
  const common = { id, "aria-describedby": helpId, spellCheck: false, placeholder };

  let control;
  if (kind === "boolean") {
    control = <Switch id={id} checked={value === true} onChange={onChange} describedBy={helpId} />;
  } else if (kind === "select") {
    const options = Array.isArray(t.options) ? (t.options as { value: string; label: string }[]) : [];
    control = (
      <select id={id} className="field-input" aria-describedby={helpId} value={text(value) ?? ""} onChange={(e) => onChange(e.target.value)}>
        <option value="">Select…</option>
        {options.map((o) => (
          <option key={o.value} value={o.value}>
            {o.label}
          </option>
        ))}
      </select>
    );
  } else if (kind === "number") {
    control = (
      <input
        {...common}
        className="field-input"
        type="number"
        min={typeof t.min === "number" ? t.min : undefined}
        max={typeof t.max === "number" ? t.max : undefined}
        value={typeof value === "number" ? value : ""}
        onChange={(e) => onChange(e.target.value === "" ? null : Number(e.target.value))}
      />
    );
  } else {
    const type = kind === "secret" ? "password" : kind === "url" ? "url" : "text";
    control = (
      <input
        {...common}
        className="field-input"
        type={type}
        autoComplete={kind === "secret" ? "new-password" : "off"}
        value={text(value) ?? ""}
        onChange={(e) => onChange(e.target.value)}
      />
    );
  }

  return (
    <div className={"form-field" + (kind === "boolean" ? " form-field-switch" : "")}>
      <label className="field-label" htmlFor={id}>
        {label}
      </label>
      {control}
      {field.description && (
        <p className="form-help" id={helpId}>
          {field.description}
        </p>
      )}
    </div>
  );
}
