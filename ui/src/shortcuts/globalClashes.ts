import type { DesktopShortcutBindings } from '../desktop/records';
import { normalizeBinding } from './normalizeBinding';
import { SHORTCUT_ACTIONS, resolveKeymap, type CustomBindings, type ShortcutActionId } from './shortcutActions';

/** The desktop's global actions, by binding member, with the action ids the host uses. */
export const GLOBAL_SHORTCUT_ACTIONS = [
  { member: 'toggleTimer', actionId: 'toggle-timer', labelKey: 'settings.globalShortcutToggleTimer' },
  { member: 'openVeltumo', actionId: 'open-veltumo', labelKey: 'settings.globalShortcutOpenVeltumo' },
  { member: 'toggleMiniTimer', actionId: 'toggle-mini-timer', labelKey: 'settings.globalShortcutToggleMini' },
] as const satisfies readonly { member: keyof DesktopShortcutBindings; actionId: string; labelKey: string }[];

export const GLOBAL_CLASH_PREFIX = 'global:';

/** What a new binding clashes with: an in-app action id, "global:" and a global action id, or null. */
export type BindingClash = ShortcutActionId | `${typeof GLOBAL_CLASH_PREFIX}${string}`;

/**
 * Compares a new binding for one action, normalised, with the other actions' resolved bindings and
 * then with the global accelerators (none outside the desktop).
 */
export function findClash(
  id: ShortcutActionId,
  binding: string,
  custom: CustomBindings,
  globalShortcuts: DesktopShortcutBindings | null,
): BindingClash | null {
  const wanted = normalizeBinding(binding);
  if (wanted === null) return null;
  const keymap = resolveKeymap(custom);
  for (const action of SHORTCUT_ACTIONS) {
    if (action.id !== id && normalizeBinding(keymap[action.id]) === wanted) return action.id;
  }
  if (!globalShortcuts) return null;
  for (const global of GLOBAL_SHORTCUT_ACTIONS) {
    if (normalizeBinding(globalShortcuts[global.member]) === wanted) return `${GLOBAL_CLASH_PREFIX}${global.actionId}`;
  }
  return null;
}

/**
 * Drops the custom bindings that land on a global accelerator, so the action falls back to its
 * default; a binding whose default lands there as well is kept, since dropping it would change
 * nothing. Returns the same object when nothing was dropped.
 */
export function withoutGlobalClashes(custom: CustomBindings, globalShortcuts: DesktopShortcutBindings): CustomBindings {
  const globals = new Set(
    GLOBAL_SHORTCUT_ACTIONS.map((global) => normalizeBinding(globalShortcuts[global.member])).filter(
      (value): value is string => value !== null,
    ),
  );
  const onGlobal = (binding: string | undefined) => {
    const normalised = normalizeBinding(binding);
    return normalised !== null && globals.has(normalised);
  };
  let result = custom;
  for (const action of SHORTCUT_ACTIONS) {
    if (!onGlobal(custom[action.id]) || onGlobal(action.defaultBinding)) continue;
    if (result === custom) result = { ...custom };
    delete result[action.id];
  }
  return result;
}

/** The label key of a clash: the in-app action's label, or the global row's label. */
export function clashLabelKey(clash: BindingClash): string | null {
  const inApp = SHORTCUT_ACTIONS.find((action) => action.id === clash);
  if (inApp) return inApp.labelKey;
  const global = GLOBAL_SHORTCUT_ACTIONS.find((entry) => `${GLOBAL_CLASH_PREFIX}${entry.actionId}` === clash);
  return global?.labelKey ?? null;
}
