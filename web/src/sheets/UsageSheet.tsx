import { useEffect, useState } from "react";
import type { SceneNode } from "../api/resources";
import { fetchUsage, type UsageAnswer, type UsagePeriod } from "../api/workspace";
import { ErrorLine } from "./ErrorLine";
import { SHEET_DETENTS, SettingsHead, Sheet } from "./Sheet";
import { barWidths, dayLabel, formatCost, MAX_DAYS_SHOWN, modelLabel, providerLabel, USAGE_PERIODS } from "./usageFormat";

export function UsageSheet({ scene, isRoot, onClose }: { scene: SceneNode | null; isRoot: boolean; onClose: () => void }) {
  if (!scene) return null;
  return (
    <Sheet title="Usage" className="usage-sheet" {...SHEET_DETENTS.usage} onClose={onClose} header={<SettingsHead title="Usage" onDone={onClose} />}>
      <UsageBody sceneId={scene.id} isRoot={isRoot} />
    </Sheet>
  );
}

function UsageBody({ sceneId, isRoot }: { sceneId: string; isRoot: boolean }) {
  const [period, setPeriod] = useState<UsagePeriod>("month");
  const [usage, setUsage] = useState<UsageAnswer | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [loading, setLoading] = useState(true);

  useEffect(() => {
    setUsage(null);
    setError(null);
    setLoading(true);
    let current = true;
    fetchUsage(isRoot ? "org" : "scene", sceneId, period)
      .then(
        (answer) => current && setUsage(answer),
        (e: Error) => current && setError(e.message),
      )
      .finally(() => current && setLoading(false));
    return () => {
      current = false;
    };
  }, [sceneId, isRoot, period]);

  return (
    <div className="settings-body" aria-busy={loading}>
      <div className="usage-periods" role="radiogroup" aria-label="Period">
        {USAGE_PERIODS.map((p) => (
          <button
            key={p.id}
            type="button"
            role="radio"
            aria-checked={p.id === period}
            className={"usage-period-chip focus-ring" + (p.id === period ? " active" : "")}
            onClick={() => setPeriod(p.id)}
          >
            {p.label}
          </button>
        ))}
      </div>
      <ErrorLine error={error} />
      {usage ? <UsageReport usage={usage} /> : loading && <UsagePlaceholder />}
    </div>
  );
}

function UsagePlaceholder() {
  return (
    <div aria-hidden="true">
      <div className="settings-card usage-totals">
        <span className="skel" style={{ width: 120, height: 36 }} />
        <span className="skel" style={{ width: 180, height: 12, marginTop: 10 }} />
      </div>
      <div className="settings-section">
        {[0, 1, 2].map((i) => (
          <span key={i} className="skel usage-skel-line" />
        ))}
      </div>
    </div>
  );
}

const number = (n: number) => n.toLocaleString();

function UsageReport({ usage }: { usage: UsageAnswer }) {
  const { totals } = usage;
  const days = (usage.byDay ?? []).slice(0, MAX_DAYS_SHOWN);
  const widths = barWidths(days.map((d) => d.cost));
  return (
    <>
      <div className="settings-card usage-totals">
        <div className="usage-total">{formatCost(totals.estimatedCost)}</div>
        <dl className="usage-figures">
          {[
            ["Input", totals.inputTokens],
            ["Output", totals.outputTokens],
            ["Requests", totals.requestCount],
          ].map(([label, value]) => (
            <div key={label}>
              <dt>{label}</dt>
              <dd>{number(value as number)}</dd>
            </div>
          ))}
        </dl>
        {totals.hasEstimates && <p className="usage-estimates muted">Includes estimated costs</p>}
      </div>

      {(usage.byDay ?? []).length > 1 && (
        <section className="settings-section">
          <h3 className="settings-section-title">By Day</h3>
          <div className="settings-card">
            {days.map((day, i) => (
              <div key={day.date} className="usage-day">
                <span className="usage-day-date">{dayLabel(day.date)}</span>
                <span className="usage-bar-track">
                  <span className="usage-bar" style={{ width: `${widths[i]}%` }} />
                </span>
                <span className="usage-cost">{formatCost(day.cost)}</span>
              </div>
            ))}
          </div>
        </section>
      )}

      {(usage.byProvider ?? []).length > 0 && (
        <section className="settings-section">
          <h3 className="settings-section-title">By Provider</h3>
          <div className="settings-card">
            {usage.byProvider.map((p) => (
              <ProviderRow key={p.provider} provider={p} />
            ))}
          </div>
        </section>
      )}

      {(usage.byModel ?? []).length > 0 && (
        <section className="settings-section">
          <h3 className="settings-section-title">By Model</h3>
          <div className="settings-card">
            {usage.byModel.map((m) => (
              <div key={m.model} className="usage-row">
                <span className="usage-row-name">{modelLabel(m.model)}</span>
                <span className="usage-cost">{formatCost(m.cost)}</span>
                <span className="usage-calls muted">{m.requestCount} calls</span>
              </div>
            ))}
          </div>
        </section>
      )}
    </>
  );
}

function ProviderRow({ provider }: { provider: UsageAnswer["byProvider"][number] }) {
  const [open, setOpen] = useState(false);
  const accounts = provider.accounts ?? [];
  const expandable = accounts.length > 1;
  const content = (
    <>
      <span className="usage-row-name">
        {expandable && (
          <span className="usage-chevron" aria-hidden="true">
            {open ? "▾" : "▸"}
          </span>
        )}
        {providerLabel(provider.provider)}
        {provider.hasEstimates && <span className="usage-est">Est</span>}
      </span>
      <span className="usage-cost">{formatCost(provider.cost)}</span>
      <span className="usage-calls muted">{provider.requestCount} calls</span>
    </>
  );
  return (
    <>
      {expandable ? (
        <button type="button" className="usage-row usage-row-button" aria-expanded={open} onClick={() => setOpen((o) => !o)}>
          {content}
        </button>
      ) : (
        <div className="usage-row">{content}</div>
      )}
      {expandable && open && (
        <div className="usage-accounts">
          {accounts.map((a) => (
            <div key={a.name} className="usage-row usage-account">
              <span className="usage-row-name">{a.name}</span>
              <span className="usage-cost">{formatCost(a.cost)}</span>
              <span className="usage-calls muted">{a.requestCount} calls</span>
            </div>
          ))}
        </div>
      )}
    </>
  );
}
