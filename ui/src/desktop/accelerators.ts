import type { DesktopShortcutBindings } from './records';

// Global shortcut accelerators as the settings recorder writes them: "Ctrl", "Alt", "Shift",
// "Super" in that order, then one key, joined by "+" ("Ctrl+Alt+Space").

export const DEFAULT_GLOBAL_SHORTCUTS: DesktopShortcutBindings = {
  toggleTimer: 'Ctrl+Alt+Space',
  openVeltumo: 'Ctrl+Alt+S',
  toggleMiniTimer: 'Ctrl+Alt+M',
};

const MODIFIER_KEYS = new Set(['Control', 'Alt', 'Shift', 'Meta']);
const NAMED_KEYS = new Set(['Space', 'ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight']);

export interface AcceleratorPress {
  key: string;
  ctrlKey: boolean;
  altKey: boolean;
  shiftKey: boolean;
  metaKey: boolean;
}

function supportedKey(key: string): boolean {
  return /^[A-Z0-9]$/.test(key) || /^F([1-9]|1[0-2])$/.test(key) || NAMED_KEYS.has(key);
}

/** The accelerator a key press makes, or null when it makes none (a modifier alone, no modifier, an unsupported key). */
export function captureAccelerator(press: AcceleratorPress): string | null {
  if (MODIFIER_KEYS.has(press.key)) return null;
  let key = press.key;
  if (key === ' ' || key === 'Spacebar') key = 'Space';
  else if (key.length === 1) key = key.toUpperCase();
  if (!supportedKey(key)) return null;
  const modifiers = [
    press.ctrlKey ? 'Ctrl' : null,
    press.altKey ? 'Alt' : null,
    press.shiftKey ? 'Shift' : null,
    press.metaKey ? 'Super' : null,
  ].filter((modifier): modifier is string => modifier !== null);
  if (modifiers.length === 0) return null;
  return [...modifiers, key].join('+');
}

/** Checks a set of three accelerators before the host is asked: "invalid", "conflict" or null. */
export function validateGlobalShortcuts(shortcuts: DesktopShortcutBindings): 'invalid' | 'conflict' | null {
  const values: unknown[] = [shortcuts.toggleTimer, shortcuts.openVeltumo, shortcuts.toggleMiniTimer];
  if (values.some((value) => typeof value !== 'string' || !value.includes('+'))) return 'invalid';
  const lowered = (values as string[]).map((value) => value.toLowerCase());
  return new Set(lowered).size === lowered.length ? null : 'conflict';
}
