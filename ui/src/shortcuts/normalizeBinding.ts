// One comparable form for in-app bindings ("ctrl+alt+m", " ") and desktop accelerators
// ("Ctrl+Alt+Space"), so that a clash is found whatever the spelling.

const MODIFIER_ORDER = ['ctrl', 'alt', 'shift', 'meta'] as const;
type Modifier = (typeof MODIFIER_ORDER)[number];

const MODIFIER_NAMES: Record<string, Modifier> = {
  control: 'ctrl',
  ctrl: 'ctrl',
  alt: 'alt',
  shift: 'shift',
  meta: 'meta',
  super: 'meta',
  cmd: 'meta',
};

/** The normalised form of a binding, or null for an empty or non-text binding (which never clashes). */
export function normalizeBinding(binding: unknown): string | null {
  if (typeof binding !== 'string' || binding === '') return null;
  const parts = binding.split('+');
  let key = parts.pop() ?? '';
  // A binding ending in "+" (the plus key itself) leaves an empty last part.
  if (key === '' && parts.length > 0 && binding.endsWith('+')) {
    parts.pop();
    key = '+';
  }
  const held = new Set<Modifier>();
  for (const part of parts) {
    const modifier = MODIFIER_NAMES[part.toLowerCase()];
    if (modifier) held.add(modifier);
  }
  if (key.toLowerCase() === 'space') key = ' ';
  else if (key.toLowerCase() === 'esc') key = 'Escape';
  else if (key.length === 1) key = key.toLowerCase();
  const modifiers = MODIFIER_ORDER.filter((modifier) => held.has(modifier));
  return [...modifiers, key].join('+');
}
