import { ChevronDown } from 'lucide-react';
import { useCallback, useEffect, useId, useLayoutEffect, useRef, useState } from 'react';
import { useTheme } from '../../contexts/ThemeContext';
import { THEME_FAVICONS, THEME_IDS, THEME_LABELS, type ThemeId } from '../../theme/themes';
import { isCloseModalPress, useCloseModalKey } from '../dialog/closeModalKey';

interface Placement {
  top?: number;
  bottom?: number;
  left: number;
  width: number;
  maxHeight: number;
}

// Every theme fits in this height; the list only scrolls when the window has less room than this.
const LIST_HEIGHT = 320;
const GAP = 4;
const MARGIN = 8;

function ThemeIcon({ id }: { id: ThemeId }) {
  return <img src={THEME_FAVICONS[id]} alt="" aria-hidden="true" width={16} height={16} className="shrink-0" />;
}

/**
 * The theme drop-down. The list is fixed to the viewport just below its button (the dialog body
 * scrolls), so it is placed again on resizes and closed when anything outside it scrolls.
 */
export function ThemePicker({ labelledBy }: { labelledBy: string }) {
  const { theme, setTheme } = useTheme();
  const closeKey = useCloseModalKey();
  const listId = useId();
  const button = useRef<HTMLButtonElement>(null);
  const list = useRef<HTMLUListElement>(null);
  const [open, setOpen] = useState(false);
  const [placement, setPlacement] = useState<Placement | null>(null);

  const place = useCallback(() => {
    const rect = button.current?.getBoundingClientRect();
    if (!rect) return;
    const below = window.innerHeight - rect.bottom - GAP - MARGIN;
    const above = rect.top - GAP - MARGIN;
    // Below the button when the list fits there (or fits better there than above it).
    if (below >= LIST_HEIGHT || below >= above) {
      setPlacement({ top: rect.bottom + GAP, left: rect.left, width: rect.width, maxHeight: below });
    } else {
      setPlacement({
        bottom: window.innerHeight - rect.top + GAP,
        left: rect.left,
        width: rect.width,
        maxHeight: above,
      });
    }
  }, []);

  useLayoutEffect(() => {
    if (open) place();
  }, [open, place]);

  useEffect(() => {
    if (!open) return;
    const inside = (target: EventTarget | null) =>
      target instanceof Node && (!!list.current?.contains(target) || !!button.current?.contains(target));
    const onPointer = (event: MouseEvent) => {
      if (!inside(event.target)) setOpen(false);
    };
    const onScroll = (event: Event) => {
      if (!(event.target instanceof Node && list.current?.contains(event.target))) setOpen(false);
    };
    // Captured on the window, so the close key shuts the list before the dialog sees it.
    const onKey = (event: KeyboardEvent) => {
      if (!isCloseModalPress(event, closeKey)) return;
      event.preventDefault();
      event.stopPropagation();
      setOpen(false);
      button.current?.focus();
    };
    document.addEventListener('mousedown', onPointer, true);
    window.addEventListener('scroll', onScroll, true);
    window.addEventListener('resize', place);
    window.addEventListener('keydown', onKey, true);
    return () => {
      document.removeEventListener('mousedown', onPointer, true);
      window.removeEventListener('scroll', onScroll, true);
      window.removeEventListener('resize', place);
      window.removeEventListener('keydown', onKey, true);
    };
  }, [open, place, closeKey]);

  function choose(id: ThemeId) {
    setTheme(id);
    setOpen(false);
    button.current?.focus();
  }

  return (
    <div>
      <button
        ref={button}
        type="button"
        aria-haspopup="listbox"
        aria-expanded={open}
        aria-controls={open ? listId : undefined}
        aria-labelledby={`${labelledBy} ${listId}-current`}
        onClick={() => setOpen((value) => !value)}
        // The picker switches colours with the theme at once: a fade started by the theme change can stay
        // stuck on the old colour in the desktop host's engine, leaving the label unreadable.
        className="dw-control flex w-full items-center justify-between gap-2 bg-cream-deep px-3 py-2 text-sm text-espresso transition-none"
      >
        <span key={theme} id={`${listId}-current`} className="flex items-center gap-2 transition-none">
          <ThemeIcon id={theme} />
          {THEME_LABELS[theme]}
        </span>
        <ChevronDown size={14} aria-hidden="true" />
      </button>
      {open && (
        <ul
          ref={list}
          id={listId}
          role="listbox"
          aria-labelledby={labelledBy}
          className="dw-popover z-50 overflow-y-auto border border-line bg-cream-card py-1"
          style={placement ? { position: 'fixed', ...placement } : { position: 'fixed', visibility: 'hidden' }}
        >
          {THEME_IDS.map((id) => (
            <li key={id} role="presentation">
              <button
                type="button"
                role="option"
                aria-selected={id === theme}
                onClick={() => choose(id)}
                className={`flex w-full items-center gap-2 px-3 py-2 text-left text-sm hover:bg-cream-deep ${
                  id === theme ? 'text-matcha' : 'text-espresso'
                }`}
              >
                <ThemeIcon id={id} />
                {THEME_LABELS[id]}
              </button>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
