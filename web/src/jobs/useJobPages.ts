import { useCallback, useEffect, useRef, useState } from "react";
import { listJobs } from "../api/jobs";
import { originCategory, type JobFilter, type JobLike } from "./jobRecord";

export interface JobPages {
  jobs: JobLike[];
  loading: boolean;
  hasMore: boolean;
  error: string | null;
  loadMore: () => void;
}

// The list of one filter, page by page. Every request bears a number and
// only the latest one's answer counts, so a slow answer for a filter the user
// has left never lands.
export function useJobPages(open: boolean, sceneId: string, filter: JobFilter, seed: readonly JobLike[]): JobPages {
  const [jobs, setJobs] = useState<JobLike[]>([]);
  const [loading, setLoading] = useState(false);
  const [hasMore, setHasMore] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const sequence = useRef(0);
  const seedRef = useRef(seed);
  seedRef.current = seed;

  const request = useCallback(
    (offset: number) => {
      const mine = ++sequence.current;
      setLoading(true);
      listJobs(sceneId, filter, offset).then(
        (page) => {
          if (mine !== sequence.current) return;
          setJobs((old) => (offset === 0 ? page.jobs : [...old, ...page.jobs]));
          setHasMore(page.hasMore);
          setLoading(false);
        },
        (e: Error) => {
          if (mine !== sequence.current) return;
          setError(e.message);
          setLoading(false);
        },
      );
    },
    [sceneId, filter],
  );

  useEffect(() => {
    if (!open) {
      sequence.current++;
      return;
    }
    setJobs(filter === "open" ? seedRef.current.filter((j) => originCategory(j.origin) === "work") : []);
    setHasMore(false);
    setError(null);
    request(0);
  }, [open, filter, request]);

  const shown = jobs.length;
  const loadMore = useCallback(() => {
    if (!loading) request(shown);
  }, [loading, request, shown]);

  return { jobs, loading, hasMore, error, loadMore };
}
