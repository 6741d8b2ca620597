import "./jobs.css";
import { memo, useMemo } from "react";
import { Glyph } from "../ui/glyphs/glyphs";
import { shortAge } from "./ages";
import { tileColor } from "../grid/tileColor";
import {
  distinctJobAssets,
  initial,
  jobBody,
  jobTitle,
  messageCount,
  personColour,
  statusPill,
  type AssetLike,
  type JobLike,
} from "./jobRecord";

const SHOWN_ASSETS = 3;

interface JobCardProps {
  job: JobLike;
  assets: readonly AssetLike[];
  onOpen: (jobId: string) => void;
}

export const JobCard = memo(function JobCard({ job, assets: sceneAssets, onOpen }: JobCardProps) {
  const byId = useMemo(() => new Map(sceneAssets.map((a) => [a.id, a])), [sceneAssets]);
  const assets = distinctJobAssets(job, byId);
  const extra = assets.length - SHOWN_ASSETS;
  const pill = statusPill(job);
  const body = jobBody(job);
  const count = messageCount(job);
  const title = jobTitle(job);
  return (
    <button type="button" className="jobs-strip-card focus-ring" onClick={() => onOpen(job.id)}>
      <span className="jc-top">
        <span className="jc-assets">
          {assets.slice(0, SHOWN_ASSETS).map((asset, i) => {
            const tint = tileColor(asset);
            return (
              <span
                key={asset.id}
                className="jc-asset"
                title={typeof asset.name === "string" ? asset.name : undefined}
                style={{ color: tint, background: `color-mix(in srgb, ${tint} 18%, transparent)`, zIndex: SHOWN_ASSETS - i }}
              >
                <Glyph name={typeof asset.icon === "string" && asset.icon !== "" ? asset.icon : "doc"} size={11} />
              </span>
            );
          })}
          {extra > 0 && <span className="jc-asset jc-asset-more">+{extra}</span>}
        </span>
        <span className="jc-people">
          {job.user_name && (
            <span className="jc-person" title={job.user_name} style={{ background: personColour(job.user_name) }}>
              {initial(job.user_name)}
            </span>
          )}
          {job.agent_name && (
            <span className="jc-person jc-agent" title={job.agent_name} style={{ background: `#${job.agent_color || "8B949E"}` }}>
              {job.agent_icon ? <Glyph name={job.agent_icon} size={11} /> : initial(job.agent_name)}
            </span>
          )}
          {pill && (
            <span className={`jc-status ${pill.className}`}>
              <span className="jc-status-dot" />
              {pill.label}
            </span>
          )}
        </span>
      </span>
      <span className="jc-title">{title}</span>
      {body && <span className={`jc-body ${body.kind === "reply" ? "is-reply" : "is-prompt"}`}>{body.text}</span>}
      <span className="jc-foot">
        {count > 0 && (
          <>
            <Glyph name="bubble.left" size={11} />
            <span>{count}</span>
            <span aria-hidden="true">·</span>
          </>
        )}
        <span className="jc-age">{shortAge(job.updated_at || job.created_at)}</span>
      </span>
    </button>
  );
});
