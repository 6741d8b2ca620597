import { useEffect, useMemo, useRef, useState, type KeyboardEvent } from "react";
import { search } from "../api/resources";
import { tintColor } from "../shell/WorldBadge";
import { Glyph } from "../ui/glyphs/glyphs";
import { navigateWithParams, useQueryParam } from "../view/viewState";
import { flatOrder, groupResults, kindName, kindStyle, moveSelection, type SearchResult } from "./searchResults";

const SEARCH_DELAY_MS = 60;

function useSearchResults(query: string) {
  const [results, setResults] = useState<SearchResult[]>([]);
  const [searching, setSearching] = useState(false);
  const [selected, setSelected] = useState(0);

  useEffect(() => {
    const q = query.trim();
    if (q === "") {
      setResults([]);
      setSearching(false);
      return;
    }
    setSearching(true);
    // Only the answer to the latest query counts.
    let latest = true;
    const timer = setTimeout(() => {
      search(q).then(
        (answer) => {
          if (!latest) return;
          setResults(Array.isArray(answer) ? (answer as SearchResult[]) : []);
          setSelected(0);
          setSearching(false);
        },
        () => {
          if (!latest) return;
          setResults([]);
          setSearching(false);
        },
      );
    }, SEARCH_DELAY_MS);
    return () => {
      latest = false;
      clearTimeout(timer);
    };
  }, [query]);

  return { results, searching, selected, setSelected };
}

export function SearchPanel({ onClose }: { onClose: () => void }) {
  const [q, setQ] = useQueryParam("q");
  const query = q ?? "";
  const { results, searching, selected, setSelected } = useSearchResults(query);
  const groups = useMemo(() => groupResults(results), [results]);
  const flat = useMemo(() => flatOrder(groups), [groups]);
  const input = useRef<HTMLInputElement>(null);

  useEffect(() => input.current?.focus(), []);

  const open = (result: SearchResult | undefined) => {
    if (!result) return;
    const target = result.navigate;
    if (!target) {
      onClose();
      return;
    }
    const setParams: Record<string, string | null> = { search: null, q: null };
    if (target.param) setParams[target.param.name] = target.param.value;
    navigateWithParams({ worldSlug: target.worldSlug, sceneSlug: target.sceneSlug, setParams });
  };

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "ArrowDown" || event.key === "ArrowUp") {
      event.preventDefault();
      setSelected((s) => moveSelection(s, flat.length, event.key === "ArrowDown" ? 1 : -1));
    } else if (event.key === "Enter") {
      event.preventDefault();
      open(flat[selected]);
    }
  };

  // Keep the selected entry in view as the arrow keys move it.
  useEffect(() => {
    document.getElementById(optionId(selected))?.scrollIntoView?.({ block: "nearest" });
  }, [selected]);

  const blank = query.trim() === "";
  const noMatches = !blank && !searching && flat.length === 0;
  const showList = !blank && flat.length > 0;

  return (
    <div className="search-panel">
      <div className="search-input-row">
        <Glyph name="magnifyingglass" size={16} />
        <input
          ref={input}
          className="search-input"
          type="text"
          role="combobox"
          aria-label="Search"
          aria-expanded={showList}
          aria-controls="search-results"
          aria-autocomplete="list"
          aria-activedescendant={showList && flat[selected] ? optionId(selected) : undefined}
          placeholder="Search scenes, assets, jobs, messages…"
          autoComplete="off"
          spellCheck={false}
          value={query}
          onChange={(e) => setQ(e.target.value === "" ? null : e.target.value)}
          onKeyDown={onKeyDown}
        />
        <span className={"search-pulse" + (searching ? " live" : "")} title="Searching…" aria-hidden="true" />
      </div>
      <p className="visually-hidden" role="status" aria-live="polite">
        {blank || searching ? "" : flat.length === 0 ? "No matches" : `${flat.length} ${flat.length === 1 ? "result" : "results"}`}
      </p>
      {blank ? (
        <div className="search-empty">
          <p className="search-empty-title">Search your workspace</p>
          <p className="search-empty-hint">↑↓ to navigate · ↵ to open · esc to close · ⌘K from anywhere</p>
        </div>
      ) : noMatches ? (
        <div className="search-empty">
          <p className="search-empty-title">No matches</p>
          <p className="search-empty-hint">Try a different query.</p>
        </div>
      ) : (
        <div className="search-results" id="search-results" role="listbox" aria-label="Search results">
          {groups.map((group) => (
            <div key={group.kind} className="search-group" role="group" aria-labelledby={`search-group-${group.kind}`}>
              <div className="search-group-label" id={`search-group-${group.kind}`} role="presentation">
                {group.label}
              </div>
              {group.entries.map(({ result, index }) => (
                <ResultRow
                  key={`${result.kind}:${result.id}`}
                  result={result}
                  index={index}
                  selected={index === selected}
                  onHover={() => setSelected(index)}
                  onOpen={() => open(result)}
                />
              ))}
            </div>
          ))}
        </div>
      )}
    </div>
  );
}

const optionId = (index: number) => `search-result-${index}`;

function ResultRow({ result, index, selected, onHover, onOpen }: {
  result: SearchResult;
  index: number;
  selected: boolean;
  onHover: () => void;
  onOpen: () => void;
}) {
  const kind = kindStyle(result.kind);
  return (
    <div
      id={optionId(index)}
      className={"search-result" + (selected ? " selected" : "")}
      role="option"
      aria-selected={selected}
      onMouseMove={selected ? undefined : onHover}
      onClick={onOpen}
    >
      <span className="glyph-chip" style={{ background: tintColor(result.tint) ?? `#${kind.color}` }}>
        <Glyph name={result.icon_name || kind.glyph} size={14} />
      </span>
      <span className="search-result-text">
        <span className="search-result-title">{result.title}</span>
        {result.subtitle && <span className="search-result-subtitle">{result.subtitle}</span>}
      </span>
      <span className="search-result-kind">{kindName(result.kind)}</span>
    </div>
  );
}
