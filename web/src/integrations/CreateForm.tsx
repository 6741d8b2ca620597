import { useState } from "react";
import { providerAction, type AssetTypeDef, type Integration } from "../api/integrations";
import type { CreateDef } from "../api/integrationTypes";
import { createAsset } from "../api/resources";
import { ErrorLine } from "../sheets/ErrorLine";
import { assetFromItem, initialValues, isVisible, type FormValues } from "./createFlow";
import { FormField } from "./FormField";
import { ProviderGlyph } from "./ProviderGlyph";

interface CreateFormProps {
  entry: Integration;
  type: AssetTypeDef;
  create: CreateDef;
  worldId: string;
  sceneId: string;
  onCreated: () => void;
  onCancel: () => void;
}

export function CreateForm({ entry, type, create, worldId, sceneId, onCreated, onCancel }: CreateFormProps) {
  const fields = create.fields ?? [];
  const [values, setValues] = useState<FormValues>(() => initialValues(fields));
  const [error, setError] = useState<string | null>(null);
  const [creating, setCreating] = useState(false);

  const submit = async () => {
    if (creating) return;
    setCreating(true);
    setError(null);
    try {
      const name = values.name;
      const answer = await providerAction(entry.id, {
        orgId: worldId,
        sceneId,
        type: type.id,
        operation: "create",
        fields: values,
        name: name !== undefined && name !== null && name !== "" ? String(name) : undefined,
      });
      if (answer.error) throw new Error(answer.error);
      if (!answer.item) throw new Error(answer.message || "Create failed");
      await createAsset(sceneId, assetFromItem(entry, type, answer.item));
      onCreated();
    } catch (e) {
      setError((e as Error).message);
    } finally {
      setCreating(false);
    }
  };

  return (
    <form
      className="ab-flow ab-form"
      aria-label={create.buttonLabel || `Add ${type.name}`}
      onSubmit={(e) => {
        e.preventDefault();
        void submit();
      }}
    >
      <ProviderGlyph integration={entry} size={72} />
      <h3 className="ab-flow-title">{create.buttonLabel || `Add ${type.name}`}</h3>
      {create.buttonSubtitle && <p className="ab-flow-text">{create.buttonSubtitle}</p>}
      <div className="ab-form-fields">
        {fields
          .filter((f) => isVisible(f, values))
          .map((f) => (
            <FormField key={f.id} field={f} entry={entry} value={values[f.id]} onChange={(v) => setValues((old) => ({ ...old, [f.id]: v }))} />
          ))}
      </div>
      <ErrorLine error={error} />
      <button type="submit" className="ab-main-button" disabled={creating}>
        {creating ? "Creating…" : create.buttonLabel || "Create"}
      </button>
      <button type="button" className="link-button ab-cancel" onClick={onCancel}>
        Cancel
      </button>
    </form>
  );
}
