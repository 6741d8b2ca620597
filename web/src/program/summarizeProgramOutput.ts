import { ellipsize, summarizeOutput } from "../chat/parts/summaries";

const PREFERRED = /summary|result|answer|report|message|conclusion/i;

const nonBlank = (value: unknown): value is string => typeof value === "string" && value.trim() !== "";

// One line for what a program answered: the binding that reads like its
// conclusion, else whatever of its bindings can be summed up.
export function summarizeProgramOutput(output: unknown): string {
  if (typeof output !== "object" || output === null || Array.isArray(output)) return summarizeOutput(output);
  const record = output as Record<string, unknown>;
  const bindings =
    typeof record.bindings === "object" && record.bindings !== null && !Array.isArray(record.bindings)
      ? Object.entries(record.bindings as Record<string, unknown>)
      : [];
  const texts = bindings.filter(([, value]) => nonBlank(value));
  const preferred = texts.filter(([name]) => PREFERRED.test(name));
  const chosen = (preferred.length > 0 ? preferred : texts).at(-1);
  if (chosen) return ellipsize(chosen[1] as string);
  for (const [, value] of [...bindings].reverse()) {
    const line = summarizeOutput(value);
    if (line !== "") return line;
  }
  if (Array.isArray(record.unbound)) {
    for (const value of [...record.unbound].reverse()) {
      const line = summarizeOutput(value);
      if (line !== "") return line;
    }
  }
  const lists = bindings.filter(([, value]) => Array.isArray(value) && value.length > 0);
  if (lists.length > 0) return ellipsize(lists.map(([name, value]) => `${(value as unknown[]).length} ${name.replace(/_/g, " ")}`).join(" · "));
  return "";
}
