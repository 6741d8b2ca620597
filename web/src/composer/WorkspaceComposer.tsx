import { useCallback, useMemo } from "react";
import { apiRequest } from "../api/request";
import { draftKeyFor } from "../host/draftKey";
import { previewSchedule } from "../schedules/subscriptionsApi";
import { transcribeAudio } from "../uploads/transcribeAudio";
import { uploadAttachment } from "../uploads/uploadAttachment";
import { Composer, type ComposerProps } from "./Composer";

type Bound = "draftKey" | "onUploadFile" | "fetchAgents" | "transcribe" | "onSchedulePreview" | "scheduleEnabled";

export interface WorkspaceComposerProps extends Omit<ComposerProps, Bound> {
  orgId?: string | null;
  draftScope?: string | null;
}

function fetchAgents(sceneId: string): Promise<unknown> {
  return apiRequest(`/api/scenes/${sceneId}/agents`, { auth: true });
}

// The composer bound to the service: drafts per account, uploads, the
// scene's agents, transcription and the schedule preview.
export function WorkspaceComposer({ orgId, draftScope, ...rest }: WorkspaceComposerProps) {
  const draftKey = useMemo(() => draftKeyFor(draftScope ?? undefined), [draftScope]);
  const transcribe = useCallback((recording: Blob) => transcribeAudio(recording, orgId ?? undefined), [orgId]);
  return (
    <Composer
      {...rest}
      draftKey={draftKey}
      onUploadFile={uploadAttachment}
      fetchAgents={fetchAgents}
      transcribe={transcribe}
      onSchedulePreview={previewSchedule}
      scheduleEnabled
    />
  );
}
