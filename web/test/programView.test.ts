import { describe, expect, it } from "vitest";
import type { ToolCall } from "../src/chat/types";
import { flattenProgram, nodeKind } from "../src/program/flattenProgram";
import { frontierOf, matchSteps } from "../src/program/programSteps";
import { buildAnswers, readQuestions } from "../src/program/readQuestions";
import { windowRange } from "../src/program/stepWindow";
import { summarizeProgramOutput } from "../src/program/summarizeProgramOutput";

const live = (id: string, name: string, extra: Partial<ToolCall> = {}): ToolCall => ({ id, name, input: {}, status: "completed", parentId: "p", ...extra });

describe("program nodes", () => {
  it.each<[unknown, string]>([
    [null, "unknown"],
    [{ op: 3 }, "unknown"],
    [{ op: "core.map" }, "map"],
    [{ op: "core.if" }, "if"],
    [{ op: "core.let" }, "transform"],
    [{ op: "core.ref" }, "transform"],
    [{ op: "flow.parallel" }, "parallel"],
    [{ op: "data.filter" }, "control"],
    [{ op: "github.list_issues" }, "tool"],
  ])("%j is %s", (node, kind) => {
    expect(nodeKind(node)).toBe(kind);
  });

  it("flattens maps, branches and bodies into rows with unique keys", () => {
    const steps = flattenProgram([
      { op: "github.search", params: { query: "bugs" }, title: "Find bugs" },
      { op: "core.map", params: { over: "issues" }, do: [{ op: "core.let" }, { op: "github.comment" }, { op: "slack.post" }] },
      { op: "core.map", do: [{ op: "core.let", body: [{ op: "x.y" }] }] },
      { op: "flow.parallel", branches: [[{ op: "a.one" }], { op: "b.two" }] },
      { op: "core.if", then: [{ op: "c.yes" }], else: [{ op: "c.no" }] },
      { op: "data.group", body: [{ op: "d.deep" }] },
      "junk",
    ]);
    expect(steps.map((s) => [s.name, s.summary, s.marker ?? ""])).toEqual([
      ["search", "bugs", ""],
      ["comment", "over issues", "loop"],
      ["post", "", "loop"],
      ["map", "", "loop"],
      ["y", "", "loop"],
      ["one", "", "par"],
      ["two", "", "par"],
      ["yes", "", ""],
      ["no", "", ""],
      ["deep", "", ""],
    ]);
    expect(steps[0]!.title).toBe("Find bugs");
    expect(new Set(steps.map((s) => s.key)).size).toBe(steps.length);
  });
});

describe("matching steps to live calls", () => {
  it("gives a loop every call of its tool, summing the durations", () => {
    const steps = flattenProgram([{ op: "core.map", params: { over: "pages" }, do: [{ op: "web.fetch" }] }, { op: "docs.write" }]);
    const views = matchSteps(steps, [live("1", "fetch", { durationMs: 100 }), live("2", "fetch", { durationMs: 250 }), live("3", "write", { status: "running" })], "running");
    expect(views.map((v) => [v.status, v.meta, v.calls.length])).toEqual([
      ["completed", "2× · 350ms", 2],
      ["running", "", 1],
    ]);
  });

  it("gives two steps of one name the first and the second call", () => {
    const steps = flattenProgram([{ op: "web.fetch" }, { op: "web.fetch" }, { op: "web.fetch" }]);
    const views = matchSteps(steps, [live("1", "fetch", { durationMs: 5 }), live("2", "fetch", { status: "failed" })], "running");
    expect(views.map((v) => [v.calls[0]?.id ?? "-", v.status, v.meta])).toEqual([
      ["1", "completed", "5ms"],
      ["2", "failed", "failed"],
      ["-", "pending", ""],
    ]);
    expect(frontierOf(views)).toBe(1);
  });

  it.each([
    ["completed", "completed"],
    ["failed", "failed"],
    ["running", "pending"],
  ])("a step without a call of a %s program is %s", (programStatus, status) => {
    expect(matchSteps(flattenProgram([{ op: "a.b" }]), [], programStatus)[0]!.status).toBe(status);
  });

  it("gives a finished loop that made no calls the duration 0", () => {
    const steps = flattenProgram([{ op: "core.map", params: { over: "pages" }, do: [{ op: "web.fetch" }] }]);
    expect(matchSteps(steps, [], "completed").map((v) => [v.status, v.meta])).toEqual([["completed", "0ms"]]);
  });
});

describe("step window", () => {
  it.each<[string, number, number, boolean, boolean, [number, number, number, number]]>([
    ["9 rows, frontier at the 6th: rows 2 to 6", 9, 5, true, false, [1, 6, 1, 3]],
    ["opened: everything", 9, 5, true, true, [0, 9, 0, 0]],
    ["five rows never hide", 5, 4, true, false, [0, 5, 0, 0]],
    ["all pending: the first five", 8, 0, true, false, [0, 5, 0, 3]],
    ["not windowed", 9, 5, false, false, [0, 9, 0, 0]],
  ])("%s", (_, count, frontier, windowed, open, [start, end, earlier, more]) => {
    expect(windowRange(count, frontier, windowed, open)).toEqual({ start, end, earlier, more });
  });
});

describe("program output", () => {
  it.each<[unknown, string]>([
    ["done", "done"],
    [{ bindings: { summary: "Two bugs fixed", notes: "later" } }, "Two bugs fixed"],
    [{ bindings: { a: "first", b: "second" } }, "second"],
    [{ bindings: { count: 3, rows: { items: [{ title: "x" }] } } }, "1 items · x"],
    [{ bindings: {}, unbound: [{ title: "last" }, ""] }, "last"],
    [{ bindings: { found_pages: [1, 2], open_issues: [] } }, "2 items · 1"],
    [{}, ""],
  ])("%j reads %j", (output, line) => {
    expect(summarizeProgramOutput(output)).toBe(line);
  });
});

describe("questions", () => {
  it("reads every kind and drops what cannot be asked", () => {
    const questions = readQuestions({
      questions: [
        { question: "Single?", header: "One", options: ["A", { label: "B", description: "bee" }, { label: 3 }, 7] },
        { text: "Many?", multiSelect: true, options: ["X", "Y"] },
        { prompt: "  ", label: "Free?" },
        { header: "no question" },
        "not an object",
      ],
    });
    expect(questions).toEqual([
      { question: "Single?", header: "One", multiSelect: false, options: [{ label: "A" }, { label: "B", description: "bee" }] },
      { question: "Many?", multiSelect: true, options: [{ label: "X" }, { label: "Y" }] },
      { question: "Free?", multiSelect: false, options: [] },
    ]);
    expect(readQuestions({ questions: "nope" })).toEqual([]);
  });

  it("answers single choice with the text first, multiple choice with the choices then the text", () => {
    const questions = readQuestions({ questions: [{ question: "S", options: ["A"] }, { question: "M", multiSelect: true, options: ["X", "Y"] }, { question: "F" }] });
    expect(buildAnswers(questions, [{ chosen: ["A"], text: "" }, { chosen: ["Y", "X"], text: " also Z " }, { chosen: [], text: " soon " }])).toEqual({
      S: "A",
      M: ["Y", "X", "also Z"],
      F: "soon",
    });
    expect(buildAnswers(questions, [{ chosen: ["A"], text: "mine" }])).toEqual({ S: "mine", M: [], F: "" });
  });
});
