import { isBrowserReserved } from './bindingText';
import { SHORTCUT_ACTIONS, resolveKeymap, type CustomBindings, type ShortcutActionId } from './shortcutActions';

/** Where the user's changed bindings live (one object for the whole browser profile, not per user). */
export const CUSTOM_SHORTCUTS_KEY = 'deep-work-custom-shortcuts';

function isPlainObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/** The stored values worth keeping: non-empty texts that are the default or not browser-reserved. */
function validBindings(stored: Record<string, unknown>): CustomBindings {
  const custom: CustomBindings = {};
  for (const action of SHORTCUT_ACTIONS) {
    const value = stored[action.id];
    if (typeof value !== 'string' || value === '') continue;
    if (value === action.defaultBinding || !isBrowserReserved(value)) custom[action.id] = value;
  }
  return custom;
}

/** The first action (in table order) whose resolved binding an earlier action already holds. */
function firstRepeat(custom: CustomBindings): { earlier: ShortcutActionId; later: ShortcutActionId } | null {
  const keymap = resolveKeymap(custom);
  const taken = new Map<string, ShortcutActionId>();
  for (const action of SHORTCUT_ACTIONS) {
    const binding = keymap[action.id];
    const earlier = taken.get(binding);
    if (earlier) return { earlier, later: action.id };
    taken.set(binding, action.id);
  }
  return null;
}

/**
 * Drops custom bindings until no two actions share one: at each repeat the later action loses its
 * custom binding when it has one, else the earlier action does.
 */
export function withoutDuplicates(custom: CustomBindings): CustomBindings {
  const result = { ...custom };
  for (let repeat = firstRepeat(result); repeat; repeat = firstRepeat(result)) {
    const loser = result[repeat.later] !== undefined ? repeat.later : repeat.earlier;
    delete result[loser];
  }
  return result;
}

/** The custom bindings from their stored text; anything unreadable gives none. */
export function parseCustomBindings(text: string | null): CustomBindings {
  if (!text) return {};
  let stored: unknown;
  try {
    stored = JSON.parse(text);
  } catch {
    return {};
  }
  return isPlainObject(stored) ? withoutDuplicates(validBindings(stored)) : {};
}

export function readCustomBindings(storage: Storage = window.localStorage): CustomBindings {
  try {
    return parseCustomBindings(storage.getItem(CUSTOM_SHORTCUTS_KEY));
  } catch {
    return {};
  }
}

export function writeCustomBindings(custom: CustomBindings, storage: Storage = window.localStorage): void {
  try {
    storage.setItem(CUSTOM_SHORTCUTS_KEY, JSON.stringify(custom));
  } catch (error) {
    console.warn('[shortcuts] could not store the custom bindings', error);
  }
}
