// Binding texts: "ctrl", "alt", "shift", "meta" (each followed by "+") and then the key, as a key
// press makes them ("shift+s", "alt+p", " ", "?", "Escape").

export interface KeyPress {
  key: string;
  /** The physical key ("Space"), when known. */
  code?: string;
  ctrlKey: boolean;
  altKey: boolean;
  shiftKey: boolean;
  metaKey: boolean;
}

const SPACE_NAMES = new Set(['Spacebar', 'Space']);

function pressedKey(press: KeyPress): string {
  if (press.code === 'Space' || SPACE_NAMES.has(press.key)) return ' ';
  return press.key.length === 1 ? press.key.toLowerCase() : press.key;
}

/** The binding text of a key press. Shift counts only with a letter or a digit ("?" is typed with it). */
export function bindingFromKeyPress(press: KeyPress): string {
  const key = pressedKey(press);
  const letterOrDigit = /^[\p{L}\p{N}]$/u.test(key);
  const modifiers = [
    press.ctrlKey ? 'ctrl+' : '',
    press.altKey ? 'alt+' : '',
    press.shiftKey && letterOrDigit ? 'shift+' : '',
    press.metaKey ? 'meta+' : '',
  ].join('');
  return modifiers + key;
}

export type ModifierCap = 'CTRL' | 'ALT' | 'SHIFT' | 'CMD';

const MODIFIER_CAPS: Record<string, ModifierCap> = {
  ctrl: 'CTRL',
  control: 'CTRL',
  alt: 'ALT',
  shift: 'SHIFT',
  meta: 'CMD',
  super: 'CMD',
  cmd: 'CMD',
};

/**
 * A binding split into its leading modifier names and the key (the rest re-joined with "+", so the
 * plus key itself survives: "ctrl++" is ctrl and "+"). Works on desktop accelerators too ("Ctrl+Alt+M").
 */
export function splitBinding(binding: string): { modifiers: ModifierCap[]; key: string } {
  const parts = binding.split('+');
  const modifiers: ModifierCap[] = [];
  let index = 0;
  while (index < parts.length - 1) {
    const cap = MODIFIER_CAPS[parts[index]!.toLowerCase()];
    if (!cap) break;
    modifiers.push(cap);
    index += 1;
  }
  return { modifiers, key: parts.slice(index).join('+') };
}

const RESERVED_KEYS = new Set([
  'Escape',
  'Enter',
  'Tab',
  'Alt',
  'Control',
  'Shift',
  'Meta',
  'OS',
  'alt',
  'ctrl',
  'shift',
  'meta',
]);
const BROWSER_COMMAND_LETTERS = new Set(['s', 'r', 'w', 't', 'p', 'f']);

/** Bindings the browser or the system keeps for itself (save, reload, close tab…); never accepted. */
export function isBrowserReserved(binding: string): boolean {
  const { modifiers, key } = splitBinding(binding);
  if (key === '' || RESERVED_KEYS.has(key)) return true;
  const command = modifiers.includes('CTRL') || modifiers.includes('CMD');
  return command && BROWSER_COMMAND_LETTERS.has(key.toLowerCase());
}

const MODIFIER_KEYS = new Set(['Alt', 'Control', 'Shift', 'Meta', 'OS']);
const PROTECTED_KEYS = new Set(['Escape', 'Tab', 'CapsLock', 'Meta', 'OS']);

/** A press of a modifier key alone, which is not a binding of its own. */
export function isModifierKey(key: string): boolean {
  return MODIFIER_KEYS.has(key);
}

/** Keys the recorder refuses: they move the focus, cancel, or belong to the system. */
export function isProtectedKey(key: string): boolean {
  return PROTECTED_KEYS.has(key);
}
