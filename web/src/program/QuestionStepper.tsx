import "./program.css";
import { useEffect, useRef, useState, type KeyboardEvent } from "react";
import { ChatMarkdown } from "../chat/parts/ChatMarkdown";
import { DeliveryError } from "../chat/parts/DeliveryError";
import type { ToolCall } from "../chat/types";
import type { RowCallbacks } from "../chat/surface/callbacks";
import { buildAnswers, isAnswered, readQuestions, type Answers, type Draft, type Question } from "./readQuestions";

interface Props {
  call: ToolCall;
  approve: RowCallbacks["approve"];
}

const EMPTY: Draft = { chosen: [], text: "" };

function outputAnswers(output: unknown): Answers | null {
  const answers = (output as { answers?: unknown } | null)?.answers;
  return typeof answers === "object" && answers !== null && !Array.isArray(answers) && Object.keys(answers).length > 0 ? (answers as Answers) : null;
}

function Header({ question }: { question: Question }) {
  return question.header ? <span className="quenro-chat-ask-chip">{question.header}</span> : null;
}

function Settled({ call, questions, submitted }: { call: ToolCall; questions: Question[]; submitted: Answers | null }) {
  const dismissed = call.status === "rejected" || call.status === "failed";
  const answers = outputAnswers(call.output) ?? submitted;
  return (
    <div className="quenro-chat-ask quenro-chat-ask-settled" data-tool={call.name}>
      {questions.map((question, i) => {
        const answer = answers?.[question.question];
        const pills = answer === undefined ? [] : (Array.isArray(answer) ? answer : [answer]).filter((a) => typeof a === "string" && a !== "");
        return (
          <div key={i} className="quenro-chat-ask-settled-item">
            <Header question={question} />
            <div className="quenro-chat-ask-question">
              <ChatMarkdown text={question.question} />
            </div>
            {dismissed ? (
              <span className="quenro-chat-ask-none">Dismissed</span>
            ) : pills.length === 0 ? (
              <span className="quenro-chat-ask-none">No answer</span>
            ) : (
              <div className="quenro-chat-ask-pills">
                {pills.map((pill, j) => (
                  <span key={j} className="quenro-chat-ask-pill">
                    {pill}
                  </span>
                ))}
              </div>
            )}
          </div>
        );
      })}
    </div>
  );
}

// The agent's questions, one at a time; the answers go back as the call's result.
export function QuestionStepper({ call, approve }: Props) {
  const questions = readQuestions(call.input);
  const [current, setCurrent] = useState(0);
  const [drafts, setDrafts] = useState<Draft[]>([]);
  const [submitted, setSubmitted] = useState<Answers | null>(null);
  const [sending, setSending] = useState(false);
  const field = useRef<HTMLInputElement>(null);
  const question = questions[current];
  const noOptions = question !== undefined && question.options.length === 0;
  // Answers the service did not take are asked for again, as they were given.
  const active = call.status === "suspended" && (submitted === null || call.deliveryError !== undefined);
  useEffect(() => {
    if (active && noOptions) field.current?.focus();
  }, [active, noOptions, current]);
  if (questions.length === 0) return null;
  if (!active) return <Settled call={call} questions={questions} submitted={sending ? null : submitted} />;

  const draft = drafts[current] ?? EMPTY;
  const change = (next: Draft) => setDrafts((all) => Object.assign([...all], { [current]: next }));
  const choose = (label: string) => {
    if (question!.multiSelect) {
      change({ ...draft, chosen: draft.chosen.includes(label) ? draft.chosen.filter((c) => c !== label) : [...draft.chosen, label] });
    } else {
      change({ chosen: draft.chosen[0] === label ? [] : [label], text: "" });
    }
  };
  const type = (text: string) => change({ chosen: !question!.multiSelect && text.trim() !== "" ? [] : draft.chosen, text });
  const last = current === questions.length - 1;
  const allAnswered = questions.every((_, i) => isAnswered(drafts[i]));
  const submit = async () => {
    if (!allAnswered || sending) return;
    const answers = buildAnswers(questions, drafts);
    setSending(true);
    setSubmitted(answers);
    try {
      await approve(call.id, { result: { answers } });
    } finally {
      setSending(false);
    }
  };
  const next = () => {
    if (last) void submit();
    else if (isAnswered(draft)) setCurrent(current + 1);
  };
  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== "Enter") return;
    event.preventDefault();
    next();
  };
  const reachable = (i: number) => i <= current || questions.slice(0, i).every((_, j) => isAnswered(drafts[j]));
  const multi = question!.multiSelect;

  return (
    <div className="quenro-chat-ask" data-tool={call.name}>
      {questions.length > 1 && (
        <div className="quenro-chat-ask-bar">
          <div className="quenro-chat-ask-dots">
            {questions.map((_, i) => (
              <button
                key={i}
                type="button"
                aria-label={`Question ${i + 1}`}
                aria-current={i === current ? "step" : undefined}
                className={`quenro-chat-ask-dot${i === current ? " quenro-chat-ask-dot-current" : ""}${isAnswered(drafts[i]) ? " quenro-chat-ask-dot-answered" : ""}`}
                disabled={!reachable(i)}
                onClick={() => setCurrent(i)}
              />
            ))}
          </div>
          <span className="quenro-chat-ask-count">
            Question {current + 1} of {questions.length}
          </span>
        </div>
      )}
      <Header question={question!} />
      <div className="quenro-chat-ask-question">
        <ChatMarkdown text={question!.question} />
      </div>
      {question!.options.length > 0 && (
        <div className="quenro-chat-ask-options" role="group" aria-label={question!.question}>
          {question!.options.map((option) => {
            const chosen = draft.chosen.includes(option.label);
            return (
              <button
                key={option.label}
                type="button"
                role={multi ? "checkbox" : "radio"}
                aria-checked={chosen}
                className={`quenro-chat-ask-option${chosen ? " quenro-chat-ask-option-chosen" : ""}`}
                onClick={() => choose(option.label)}
              >
                <span className={`quenro-chat-ask-mark quenro-chat-ask-mark-${multi ? "square" : "round"}`} aria-hidden="true">
                  {chosen ? "✓" : ""}
                </span>
                <span className="quenro-chat-ask-option-text">
                  <span className="quenro-chat-ask-option-label">{option.label}</span>
                  {option.description && <span className="quenro-chat-ask-option-desc">{option.description}</span>}
                </span>
              </button>
            );
          })}
        </div>
      )}
      <input
        ref={field}
        className="quenro-chat-ask-input"
        aria-label={noOptions ? "Your answer" : "Your own answer"}
        placeholder={noOptions ? "Type your answer" : "Or type your own answer…"}
        value={draft.text}
        onChange={(event) => type(event.target.value)}
        onKeyDown={onKeyDown}
      />
      <DeliveryError call={call} />
      <div className="quenro-chat-ask-actions">
        {questions.length > 1 && (
          <button type="button" className="quenro-chat-ask-back" disabled={current === 0} onClick={() => setCurrent(current - 1)}>
            Back
          </button>
        )}
        {last ? (
          <button type="button" className="quenro-chat-ask-submit" disabled={!allAnswered || sending} onClick={() => void submit()}>
            {sending ? "Sending…" : "Submit"}
          </button>
        ) : (
          <button type="button" className="quenro-chat-ask-submit" disabled={!isAnswered(draft)} onClick={next}>
            Next
          </button>
        )}
      </div>
    </div>
  );
}
