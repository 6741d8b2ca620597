import { useEffect, useState } from "react";
import { searchGithubUsers, type GithubUser } from "../api/workspace";
import { wantsUserSearch } from "./memberFormat";

const USER_SEARCH_DELAY_MS = 350;

// GitHub users for the members input: searched 350 ms after the last change,
// only the latest query's answer shown.
export function useMemberSearch(query: string) {
  const [users, setUsers] = useState<GithubUser[]>([]);
  const [searching, setSearching] = useState(false);

  useEffect(() => {
    if (!wantsUserSearch(query)) {
      setUsers([]);
      setSearching(false);
      return;
    }
    setSearching(true);
    let latest = true;
    const timer = setTimeout(() => {
      searchGithubUsers(query).then(
        (found) => latest && setUsers(found.slice(0, 8)),
        () => latest && setUsers([]),
      ).finally(() => latest && setSearching(false));
    }, USER_SEARCH_DELAY_MS);
    return () => {
      latest = false;
      clearTimeout(timer);
    };
  }, [query]);

  return { users, searching, clear: () => setUsers([]) };
}
