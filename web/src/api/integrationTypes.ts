// The shapes of an integration's create form as the service sends them. Pure
// types with no imports, so the stand-in service checks what it serves
// against the same definitions.
export interface FieldDef {
  id: string;
  label?: string;
  description?: string;
  required?: boolean;
  defaultValue?: unknown;
  visibleWhen?: { field: string; value: string };
  type: { kind: string; [key: string]: unknown };
}

export interface CreateDef {
  method?: string;
  buttonLabel?: string;
  buttonSubtitle?: string;
  fields?: FieldDef[];
  oauthProvider?: string;
  service?: string;
}
