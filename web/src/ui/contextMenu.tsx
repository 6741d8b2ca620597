import {
  createContext,
  useCallback,
  useContext,
  useEffect,
  useLayoutEffect,
  useRef,
  useState,
  type KeyboardEvent as ReactKeyboardEvent,
  type ReactNode,
} from "react";
import { shiftInto } from "./useInsideViewport";

export interface MenuAction {
  type?: undefined;
  label: string;
  icon?: ReactNode;
  onSelect: () => void;
  danger?: boolean;
  disabled?: boolean;
}

export interface MenuSeparator {
  type: "separator";
}

export type MenuItem = MenuAction | MenuSeparator;

interface MenuEvent {
  clientX: number;
  clientY: number;
  // What the menu is opened on: only a scroll that moves it takes the menu away.
  target?: EventTarget | null;
  preventDefault(): void;
  stopPropagation(): void;
}

interface ContextMenuApi {
  open: (event: MenuEvent, items: MenuItem[]) => void;
}

const ContextMenuContext = createContext<ContextMenuApi | null>(null);

function isEnabled(item: MenuItem | undefined): item is MenuAction {
  return !!item && item.type !== "separator" && !item.disabled;
}

// Where a menu of the given size goes so that it stays inside the viewport.
export function placeMenu(
  x: number,
  y: number,
  width: number,
  height: number,
  viewportWidth: number,
  viewportHeight: number,
): { left: number; top: number } {
  return { left: x + shiftInto(x, x + width, viewportWidth), top: y + shiftInto(y, y + height, viewportHeight) };
}

// Right-clicks keep the web view's own menu only where text is edited or a
// component asks for it; everywhere else the app decides.
function wantsNativeMenu(target: EventTarget | null): boolean {
  if (!(target instanceof Element)) return false;
  return !!target.closest(
    'input, textarea, select, .allow-native-menu, [contenteditable]:not([contenteditable="false"])',
  );
}

interface OpenMenu {
  x: number;
  y: number;
  items: MenuItem[];
  anchor: Element | null;
  anchorAt: { left: number; top: number } | null;
}

export function ContextMenuProvider({ children }: { children: ReactNode }) {
  const [menu, setMenu] = useState<OpenMenu | null>(null);
  const [position, setPosition] = useState<{ left: number; top: number } | null>(null);
  const [active, setActive] = useState(-1);
  const menuRef = useRef<HTMLDivElement>(null);

  const open = useCallback<ContextMenuApi["open"]>((event, items) => {
    event.preventDefault();
    event.stopPropagation();
    if (items.length === 0) return;
    const anchor = event.target instanceof Element ? event.target : null;
    const box = anchor?.getBoundingClientRect();
    setMenu({ x: event.clientX, y: event.clientY, items, anchor, anchorAt: box ? { left: box.left, top: box.top } : null });
    setPosition(null);
    setActive(items.findIndex(isEnabled));
  }, []);

  const close = useCallback(() => {
    setMenu(null);
    setPosition(null);
    setActive(-1);
  }, []);

  useEffect(() => {
    const suppress = (e: MouseEvent) => {
      if (!wantsNativeMenu(e.target)) e.preventDefault();
    };
    document.addEventListener("contextmenu", suppress);
    return () => document.removeEventListener("contextmenu", suppress);
  }, []);

  useLayoutEffect(() => {
    if (!menu || position || !menuRef.current) return;
    const rect = menuRef.current.getBoundingClientRect();
    setPosition(placeMenu(menu.x, menu.y, rect.width, rect.height, window.innerWidth, window.innerHeight));
  }, [menu, position]);

  useEffect(() => {
    if (position) menuRef.current?.focus({ preventScroll: true });
  }, [position]);

  useEffect(() => {
    if (!menu) return;
    const outside = (e: Event) => {
      if (!menuRef.current?.contains(e.target as Node)) close();
    };
    const onKey = (e: KeyboardEvent) => {
      if (e.key === "Escape") close();
    };
    // Only a scroll that moves what the menu was opened on leaves the menu
    // pointing at nothing: a chat streaming in another pane scrolls too, and
    // so does a pane under a header that stays put.
    const onScroll = () => {
      const box = menu.anchor?.getBoundingClientRect();
      const at = menu.anchorAt;
      if (!box || !at || Math.abs(box.left - at.left) > 1 || Math.abs(box.top - at.top) > 1) close();
    };
    window.addEventListener("mousedown", outside, true);
    window.addEventListener("contextmenu", outside, true);
    window.addEventListener("scroll", onScroll, true);
    window.addEventListener("resize", close);
    window.addEventListener("blur", close);
    window.addEventListener("keydown", onKey);
    return () => {
      window.removeEventListener("mousedown", outside, true);
      window.removeEventListener("contextmenu", outside, true);
      window.removeEventListener("scroll", onScroll, true);
      window.removeEventListener("resize", close);
      window.removeEventListener("blur", close);
      window.removeEventListener("keydown", onKey);
    };
  }, [menu, close]);

  const choose = (item: MenuItem | undefined) => {
    if (!isEnabled(item)) return;
    close();
    item.onSelect();
  };

  const move = (step: 1 | -1) => {
    if (!menu) return;
    const n = menu.items.length;
    for (let k = 1; k <= n; k++) {
      const index = (((active + step * k) % n) + n) % n;
      if (isEnabled(menu.items[index])) {
        setActive(index);
        return;
      }
    }
  };

  const onKeyDown = (e: ReactKeyboardEvent) => {
    if (e.key === "ArrowDown") {
      e.preventDefault();
      move(1);
    } else if (e.key === "ArrowUp") {
      e.preventDefault();
      move(-1);
    } else if (e.key === "Enter" || e.key === " ") {
      e.preventDefault();
      choose(menu?.items[active]);
    }
  };

  return (
    <ContextMenuContext.Provider value={{ open }}>
      {children}
      {menu && (
        <div
          ref={menuRef}
          className="context-menu menu-panel"
          role="menu"
          tabIndex={-1}
          onKeyDown={onKeyDown}
          style={{
            left: position?.left ?? menu.x,
            top: position?.top ?? menu.y,
            visibility: position ? "visible" : "hidden",
          }}
        >
          {menu.items.map((item, index) =>
            item.type === "separator" ? (
              <div key={index} className="context-menu-separator" role="separator" />
            ) : (
              <button
                key={index}
                type="button"
                role="menuitem"
                className={
                  "context-menu-item" + (item.danger ? " danger" : "") + (index === active ? " active" : "")
                }
                disabled={item.disabled}
                aria-disabled={item.disabled || undefined}
                onMouseEnter={() => isEnabled(item) && setActive(index)}
                onClick={() => choose(item)}
              >
                {item.icon && <span className="context-menu-icon">{item.icon}</span>}
                {item.label}
              </button>
            ),
          )}
        </div>
      )}
    </ContextMenuContext.Provider>
  );
}

export function useContextMenu(): ContextMenuApi {
  const api = useContext(ContextMenuContext);
  if (!api) throw new Error("useContextMenu must be used within <ContextMenuProvider>");
  return api;
}
