// What the code highlighter knows of each language it colours. Maps, not
// objects, so a language named "constructor" finds nothing.

const ALIASES = new Map(Object.entries({
  js: "javascript",
  jsx: "javascript",
  ts: "typescript",
  tsx: "typescript",
  py: "python",
  rb: "ruby",
  rs: "rust",
  sh: "shell",
  bash: "shell",
  zsh: "shell",
  yml: "yaml",
  md: "markdown",
  html: "html",
  xml: "html",
}));

// The first word of the info string, lower case, with its alias resolved.
export function codeLanguage(info: string | undefined): string {
  const word = (info ?? "").trim().toLowerCase().split(/\s+/)[0] ?? "";
  return ALIASES.get(word) ?? word;
}

const words = (list: string) => new Set(list.split(" "));

const GENERIC_KEYWORDS = words(
  "and as async await break case catch class const continue default defer do else enum export extends false finally for from func function guard if import in interface let match mut new nil null or package private public return self static struct switch throw true try type var while yield",
);

const KEYWORDS = new Map(Object.entries({
  javascript: words(
    "async await break case catch class const continue default delete do else export extends false finally for from function if import in instanceof let new null of return static super switch this throw true try typeof undefined var void while yield",
  ),
  typescript: words(
    "abstract as async await break case catch class const continue default delete do else enum export extends false finally for from function if implements import in instanceof interface keyof let namespace new null of private protected public readonly return satisfies static super switch this throw true try type typeof undefined var void while yield",
  ),
  swift: words(
    "actor as async await break case catch class continue default defer do else enum extension false fileprivate for func guard if import in init inout internal let nil open operator private protocol public repeat rethrows return self static struct subscript super switch throw throws true try typealias var where while",
  ),
  python: words(
    "and as assert async await break class continue def del elif else except false finally for from global if import in is lambda none nonlocal not or pass raise return self true try while with yield",
  ),
  rust: words(
    "as async await break const continue crate dyn else enum extern false fn for if impl in let loop match mod move mut pub ref return self static struct super trait true type unsafe use where while",
  ),
  shell: words("case do done elif else esac export fi for function if in local readonly return set shift then unset while"),
  css: words("and important media not only root supports"),
  html: words("doctype html head body script style div span main section article header footer button input img a p h1 h2 h3 ul ol li"),
}));

const GENERIC_TYPES = words("Array Boolean Data Date Dict Double Error Int Map Number Object Promise Record Result Set String Void");

const TYPES = new Map(Object.entries({
  typescript: words("Array Promise Record Set Map string number boolean unknown never void any"),
  swift: words("Any Bool Data Date Double Error Int String Task Void"),
  python: words("bool bytes dict float int list set str tuple"),
  rust: words("Bool Box Error Option Result String Vec i32 i64 u32 u64 usize"),
}));

const HASH_COMMENTS = new Set(["python", "ruby", "shell", "yaml", "toml"]);

export interface LanguageRules {
  keywords: Set<string>;
  types: Set<string>;
  hashComments: boolean;
  htmlComments: boolean;
  backtickStrings: boolean;
}

export function languageRules(language: string): LanguageRules {
  return {
    keywords: KEYWORDS.get(language) ?? GENERIC_KEYWORDS,
    types: TYPES.get(language) ?? GENERIC_TYPES,
    hashComments: HASH_COMMENTS.has(language),
    htmlComments: language === "html",
    backtickStrings: language !== "markdown",
  };
}
