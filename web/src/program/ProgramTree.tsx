import { nodeKind, paramsOf, type ProgramNode } from "./flattenProgram";

const cut = (text: string) => (text.length > 240 ? `${text.slice(0, 237)}…` : text);
const compact = (value: unknown) => cut(JSON.stringify(value) ?? String(value));

function Arrow({ node }: { node: ProgramNode }) {
  return node.id === undefined ? null : <span className="quenro-chat-tree-id">→ {String(node.id)}</span>;
}

function NodeView({ node }: { node: unknown }) {
  const kind = nodeKind(node);
  if (kind === "unknown") return <code className="quenro-chat-tree-json">{compact(node)}</code>;
  const n = node as ProgramNode;
  const params = paramsOf(n);
  const label = <span className={`quenro-chat-tree-op quenro-chat-tree-op-${kind}`}>{String(n.op)}</span>;
  switch (kind) {
    case "tool":
    case "control":
      return (
        <>
          {label} <Arrow node={n} />
          {n.params !== undefined && <code className="quenro-chat-tree-json">{compact(n.params)}</code>}
        </>
      );
    case "transform": {
      const expression = params.be ?? params.to;
      return (
        <>
          {label} <Arrow node={n} />
          {expression !== undefined && <code className="quenro-chat-tree-expr">{typeof expression === "string" ? expression : compact(expression)}</code>}
        </>
      );
    }
    case "map":
      return (
        <>
          {label} <span className="quenro-chat-tree-id">over {String(params.over ?? "")}{params.as !== undefined ? ` as ${String(params.as)}` : ""}</span> <Arrow node={n} />
          <ProgramTree nodes={n.do} nested />
        </>
      );
    case "if":
      return (
        <>
          {label} {params.cond !== undefined && <span className="quenro-chat-tree-id">if {typeof params.cond === "string" ? params.cond : compact(params.cond)}</span>} <Arrow node={n} />
          <ProgramTree nodes={n.then} nested />
          {Array.isArray(n.else) && (
            <>
              <span className="quenro-chat-tree-op">else</span>
              <ProgramTree nodes={n.else} nested />
            </>
          )}
        </>
      );
    case "parallel":
      return (
        <>
          {label} <Arrow node={n} />
          {(Array.isArray(n.branches) ? n.branches : []).map((branch, i) => (
            <div key={i}>
              <span className="quenro-chat-tree-op">branch {i + 1}</span>
              <ProgramTree nodes={Array.isArray(branch) ? branch : [branch]} nested />
            </div>
          ))}
        </>
      );
  }
}

// The program as it was written, node by node.
export function ProgramTree({ nodes, nested = false }: { nodes: unknown; nested?: boolean }) {
  if (!Array.isArray(nodes) || nodes.length === 0) return <div className="quenro-chat-tree-empty">(empty program)</div>;
  return (
    <ol className={`quenro-chat-tree${nested ? " quenro-chat-tree-nested" : ""}`}>
      {nodes.map((node, i) => (
        <li key={i}>
          <NodeView node={node} />
        </li>
      ))}
    </ol>
  );
}
