import type { SceneAsset } from "../grid/asset";
import { ScheduleTile } from "../jobs/ScheduleTile";

interface SchedulesSectionProps {
  schedules: SceneAsset[];
  pulsing: ReadonlySet<string>;
  onEdit: (asset: SceneAsset) => void;
  onViewRuns: (asset: SceneAsset) => void;
  onTogglePaused: (asset: SceneAsset) => void;
  onRunNow: (asset: SceneAsset) => void;
  onDelete: (asset: SceneAsset) => void;
}

export function SchedulesSection({ schedules, pulsing, ...actions }: SchedulesSectionProps) {
  return (
    <section className="scene-section" aria-label="Schedules">
      <h2 className="scene-section-head static">
        <span className="scene-section-title">Schedules</span>
        <span className="scene-section-count">{schedules.length}</span>
      </h2>
      <div className="schedule-strip">
        {schedules.map((asset) => (
          <ScheduleTile key={asset.id} asset={asset} pulsing={pulsing.has(asset.id)} {...actions} />
        ))}
      </div>
    </section>
  );
}
