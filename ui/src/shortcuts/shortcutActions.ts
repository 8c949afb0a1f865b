// The in-app shortcut actions in display order, with their default bindings and label keys.

export const SHORTCUT_ACTIONS = [
  { id: 'playPause', defaultBinding: ' ', labelKey: 'settings.shortcutsPlayPause' },
  { id: 'skip', defaultBinding: 'n', labelKey: 'settings.shortcutsSkip' },
  { id: 'toggleZen', defaultBinding: 'z', labelKey: 'settings.shortcutsToggleZen' },
  { id: 'goDashboard', defaultBinding: 'd', labelKey: 'settings.shortcutsGoDashboard' },
  { id: 'goReports', defaultBinding: 'r', labelKey: 'settings.shortcutsGoReports' },
  { id: 'openLegend', defaultBinding: '?', labelKey: 'settings.shortcutsOpenLegend' },
  { id: 'togglePip', defaultBinding: 'alt+p', labelKey: 'settings.shortcutsTogglePip' },
  { id: 'toggleSounds', defaultBinding: 'shift+s', labelKey: 'settings.shortcutsToggleSounds' },
  { id: 'closeModal', defaultBinding: 'Escape', labelKey: 'settings.shortcutsCloseModal' },
] as const;

export type ShortcutActionId = (typeof SHORTCUT_ACTIONS)[number]['id'];

/** The binding of every action. */
export type Keymap = Record<ShortcutActionId, string>;

/** The bindings the user changed, by action; actions left out use their default. */
export type CustomBindings = Partial<Record<ShortcutActionId, string>>;

export const DEFAULT_KEYMAP: Keymap = Object.fromEntries(
  SHORTCUT_ACTIONS.map((action) => [action.id, action.defaultBinding]),
) as Keymap;

export function isShortcutActionId(value: string): value is ShortcutActionId {
  return SHORTCUT_ACTIONS.some((action) => action.id === value);
}

/** Every action's custom binding, else its default. */
export function resolveKeymap(custom: CustomBindings): Keymap {
  const keymap = { ...DEFAULT_KEYMAP };
  for (const action of SHORTCUT_ACTIONS) {
    const binding = custom[action.id];
    if (binding !== undefined) keymap[action.id] = binding;
  }
  return keymap;
}
