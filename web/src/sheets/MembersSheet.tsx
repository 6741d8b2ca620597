import { useEffect, useState, type ReactNode } from "react";
import type { SceneNode } from "../api/resources";
import { addMember, githubSuggestions, listMembers, removeMember, type GithubSuggestion, type Member, type MemberInvite } from "../api/workspace";
import { MemberAvatar } from "./MemberAvatar";
import { isEmailAddress, memberSubtitle, memberTitle, MIN_USER_QUERY } from "./memberFormat";
import { ErrorLine } from "./ErrorLine";
import { SearchField } from "./SearchField";
import { SHEET_DETENTS, SettingsHead, Sheet } from "./Sheet";
import { useBusyWork } from "./useBusyWork";
import { useMemberSearch } from "./useMemberSearch";

export function MembersSheet({ scene, onClose }: { scene: SceneNode | null; onClose: () => void }) {
  if (!scene) return null;
  return <MembersForm key={scene.id} sceneId={scene.id} onClose={onClose} />;
}

// The action that runs, named so that only its row is disabled: an invitation
// by its address, a user by its id (every suggestion shares 0), a removal by
// the member's id.
type Busy = `invite:${string}` | `add:${number}` | `remove:${string}`;

function MembersForm({ sceneId, onClose }: { sceneId: string; onClose: () => void }) {
  const [members, setMembers] = useState<Member[] | null>(null);
  const [suggestions, setSuggestions] = useState<GithubSuggestion[]>([]);
  const [query, setQuery] = useState("");
  const { busy, error, setError, run: runWork } = useBusyWork();
  const { users, searching, clear } = useMemberSearch(query);

  useEffect(() => {
    let current = true;
    listMembers(sceneId).then(
      (list) => current && setMembers(list),
      (e: Error) => current && setError(e.message),
    );
    githubSuggestions().then(
      (list) => current && setSuggestions(list),
      () => {},
    );
    return () => {
      current = false;
    };
  }, [sceneId]);

  const run = (action: Busy, work: () => Promise<void>) => runWork(action, true, work);

  const add = (action: Busy, invite: MemberInvite) =>
    run(action, async () => {
      const member = await addMember(sceneId, invite);
      setMembers((list) => [...(list ?? []), member]);
      setQuery("");
      clear();
    });

  const addUser = (id: number, login: string) =>
    add(`add:${id}`, { githubId: id, githubUsername: login, name: login, role: "member" });

  const remove = (member: Member) =>
    run(`remove:${member.id}`, async () => {
      await removeMember(sceneId, member.id);
      setMembers((list) => list?.filter((m) => m.id !== member.id) ?? null);
    });

  const email = isEmailAddress(query) ? query.trim() : null;
  const shortQuery = query.trim().length < MIN_USER_QUERY;
  const isBusy = (action: Busy) => busy.has(action);

  return (
    <Sheet title="Members" className="members-sheet" {...SHEET_DETENTS.members} onClose={onClose} header={<SettingsHead title="Members" onDone={onClose} />}>
      <div className="settings-body">
        <div className="members-input-row">
          <SearchField
            className="members-input"
            type="text"
            label="Invite by e-mail or find a GitHub user"
            placeholder="Search by name, email, or GitHub username…"
            value={query}
            onChange={setQuery}
          />
          {searching && (
            <span className="members-searching" aria-label="Searching">
              …
            </span>
          )}
        </div>

        <ErrorLine error={error} />

        {email !== null ? (
          <PeopleSection title="Invite via email">
            <PersonRow
              avatar={<MemberAvatar email={email} />}
              title={email}
              subtitle="An invite link will be sent."
              action={isBusy(`invite:${email}`) ? "Inviting…" : "Invite"}
              disabled={isBusy(`invite:${email}`)}
              onAction={() => add(`invite:${email}`, { email, role: "member" })}
            />
          </PeopleSection>
        ) : users.length > 0 ? (
          <PeopleSection title="GitHub users">
            {users.map((u) => (
              <PersonRow
                key={u.id}
                avatar={<MemberAvatar imageUrl={u.avatarUrl} name={u.login} />}
                title={u.login}
                subtitle={`GitHub · ${(u.type ?? "").toLowerCase()}`}
                action={isBusy(`add:${u.id}`) ? "Adding…" : "Add"}
                disabled={isBusy(`add:${u.id}`)}
                onAction={() => addUser(u.id, u.login)}
              />
            ))}
          </PeopleSection>
        ) : shortQuery && suggestions.length > 0 ? (
          <PeopleSection title="Suggested">
            {suggestions.slice(0, 8).map((s) => (
              <PersonRow
                key={s.login}
                avatar={<MemberAvatar imageUrl={s.avatarUrl} name={s.login} />}
                title={s.login}
                subtitle={`from your ${s.source ?? ""}`}
                action={isBusy("add:0") ? "Adding…" : "Add"}
                disabled={isBusy("add:0")}
                onAction={() => addUser(0, s.login)}
              />
            ))}
          </PeopleSection>
        ) : null}

        <PeopleSection title={members === null ? "Members" : `Members · ${members.length}`}>
          {members === null ? (
            Array.from({ length: 3 }, (_, i) => (
              <div key={i} className="member-row placeholder" aria-hidden="true">
                <span className="skel" style={{ width: 32, height: 32, borderRadius: "50%" }} />
                <span className="skel" style={{ flex: 1, height: 12 }} />
              </div>
            ))
          ) : members.length === 0 ? (
            <p className="muted members-empty">No members yet.</p>
          ) : (
            members.map((m) => (
              <div key={m.id} className="member-row">
                <MemberAvatar imageUrl={m.avatar_url} name={m.name || m.github_username} email={m.email} />
                <span className="member-text">
                  <span className="member-name">{memberTitle(m)}</span>
                  <span className="member-sub">{memberSubtitle(m)}</span>
                </span>
                <span className={`member-role role-${m.role}`}>{m.role}</span>
                {m.role !== "owner" && (
                  <button
                    type="button"
                    className="icon-button member-remove"
                    title="Remove member"
                    aria-label="Remove member"
                    disabled={isBusy(`remove:${m.id}`)}
                    onClick={() => void remove(m)}
                  >
                    ×
                  </button>
                )}
              </div>
            ))
          )}
        </PeopleSection>
      </div>
    </Sheet>
  );
}

function PeopleSection({ title, children }: { title: string; children: ReactNode }) {
  return (
    <section className="settings-section">
      <h3 className="settings-section-title">{title}</h3>
      <div className="settings-card">{children}</div>
    </section>
  );
}

function PersonRow({ avatar, title, subtitle, action, disabled, onAction }: {
  avatar: ReactNode;
  title: string;
  subtitle: string;
  action: string;
  disabled: boolean;
  onAction: () => void;
}) {
  return (
    <div className="member-row">
      {avatar}
      <span className="member-text">
        <span className="member-name">{title}</span>
        <span className="member-sub">{subtitle}</span>
      </span>
      <button type="button" className="member-action" disabled={disabled} onClick={onAction} aria-label={`${action} ${title}`}>
        {action}
      </button>
    </div>
  );
}
