import { useEffect, useRef } from "react";
import type { UserRecord } from "../api/resources";
import { APP_VERSION } from "../config";
import { Glyph } from "../ui/glyphs/glyphs";
import { Avatar, displayName } from "./avatar";

interface AccountMenuProps {
  user: UserRecord;
  open: boolean;
  onToggle: () => void;
  onClose: () => void;
  onSettings: () => void;
  onWhatsNew: () => void;
  onSignOut: () => void;
}

export function AccountMenu({ user, open, onToggle, onClose, onSettings, onWhatsNew, onSignOut }: AccountMenuProps) {
  const buttonRef = useRef<HTMLButtonElement>(null);
  const popoverRef = useRef<HTMLDivElement>(null);
  const name = displayName(user);
  const hasName = !!user.name;

  useEffect(() => {
    if (!open) return;
    const onPress = (e: MouseEvent) => {
      const target = e.target as Node;
      if (!popoverRef.current?.contains(target) && !buttonRef.current?.contains(target)) onClose();
    };
    const onKey = (e: KeyboardEvent) => {
      if (e.key === "Escape") onClose();
    };
    document.addEventListener("mousedown", onPress);
    window.addEventListener("keydown", onKey);
    return () => {
      document.removeEventListener("mousedown", onPress);
      window.removeEventListener("keydown", onKey);
    };
  }, [open, onClose]);

  const choose = (action: () => void) => () => {
    onClose();
    action();
  };

  return (
    <div className="account">
      {open && (
        <div ref={popoverRef} className="account-popover menu-panel" role="menu">
          <div className="account-popover-header">
            <Avatar user={user} size={36} />
            <div className="account-text">
              <div className="account-name">{name}</div>
              {hasName && <div className="account-email">{user.email}</div>}
            </div>
          </div>
          <button type="button" role="menuitem" className="account-item" onClick={choose(onSettings)}>
            Settings
          </button>
          <button type="button" role="menuitem" className="account-item" onClick={choose(onWhatsNew)}>
            What's new
            <span className="account-item-aside">v{APP_VERSION}</span>
          </button>
          <button type="button" role="menuitem" className="account-item danger" onClick={choose(onSignOut)}>
            Sign out
          </button>
        </div>
      )}
      <button ref={buttonRef} type="button" className="account-button" title={name} aria-expanded={open} onClick={onToggle}>
        <Avatar user={user} size={28} />
        <span className="account-text">
          <span className="account-name">{name}</span>
          {hasName && <span className="account-email">{user.email}</span>}
        </span>
        <Glyph name="chevron.down" size={13} />
      </button>
    </div>
  );
}
