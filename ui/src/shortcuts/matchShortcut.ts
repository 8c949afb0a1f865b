import { SHORTCUT_ACTIONS, type Keymap, type ShortcutActionId } from './shortcutActions';

/** The first action, in table order, bound exactly to a press's binding text. */
export function matchShortcut(keymap: Keymap, binding: string): ShortcutActionId | null {
  return SHORTCUT_ACTIONS.find((action) => keymap[action.id] === binding)?.id ?? null;
}
