export interface QuestionOption {
  label: string;
  description?: string;
}

export interface Question {
  question: string;
  header?: string;
  multiSelect: boolean;
  options: QuestionOption[];
}

export type Answers = Record<string, string | string[]>;

const nonBlank = (value: unknown): value is string => typeof value === "string" && value.trim() !== "";

function readOption(entry: unknown): QuestionOption | null {
  if (typeof entry === "string") return { label: entry };
  if (typeof entry !== "object" || entry === null || typeof (entry as { label?: unknown }).label !== "string") return null;
  const { label, description } = entry as { label: string; description?: unknown };
  return typeof description === "string" ? { label, description } : { label };
}

// The questions of an "ask_user" call, as far as they can be asked.
export function readQuestions(input: unknown): Question[] {
  const list = (input as { questions?: unknown } | null)?.questions;
  if (!Array.isArray(list)) return [];
  const questions: Question[] = [];
  for (const entry of list) {
    if (typeof entry !== "object" || entry === null) continue;
    const raw = entry as Record<string, unknown>;
    const text = [raw.question, raw.text, raw.prompt, raw.label].find(nonBlank);
    if (text === undefined) continue;
    const question: Question = {
      question: text,
      multiSelect: raw.multiSelect === true,
      options: (Array.isArray(raw.options) ? raw.options : []).map(readOption).filter((o): o is QuestionOption => o !== null),
    };
    if (typeof raw.header === "string") question.header = raw.header;
    questions.push(question);
  }
  return questions;
}

export interface Draft {
  chosen: string[];
  text: string;
}

export function isAnswered(draft: Draft | undefined): boolean {
  return draft !== undefined && (draft.chosen.length > 0 || draft.text.trim() !== "");
}

// What the user's choices and typing answer, question by question.
export function buildAnswers(questions: readonly Question[], drafts: readonly (Draft | undefined)[]): Answers {
  const answers: Answers = {};
  questions.forEach((question, i) => {
    const draft = drafts[i] ?? { chosen: [], text: "" };
    const text = draft.text.trim();
    answers[question.question] = question.multiSelect
      ? text === ""
        ? [...draft.chosen]
        : [...draft.chosen, text]
      : text !== ""
        ? text
        : (draft.chosen[0] ?? "");
  });
  return answers;
}
