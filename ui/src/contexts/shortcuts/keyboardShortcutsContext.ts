import { createContext, useContext } from 'react';
import type { DesktopShortcutBindings } from '../../desktop/records';
import type { BindingClash } from '../../shortcuts/globalClashes';
import type { Keymap, ShortcutActionId } from '../../shortcuts/shortcutActions';

export interface ShortcutRow {
  id: ShortcutActionId;
  labelKey: string;
  /** The resolved binding. */
  key: string;
  /** The binding differs from the default. */
  isCustom: boolean;
}

/** What the open study-cycle player does with the play/pause and skip shortcuts. */
export interface CycleShortcutHandlers {
  onPlayPause: () => void;
  onSkip: () => void;
}

/** The in-app keyboard shortcuts: bindings, their editor's operations, the legend and the modal count. */
export interface KeyboardShortcutsValue {
  shortcutRows: ShortcutRow[];
  resolvedKeymap: Keymap;
  /**
   * Rebinds one action: null on success, else the clashing action (an in-app id, or "global:" and a
   * global action id) and nothing changes. `globalShortcuts` defaults to the desktop's accelerators.
   */
  setShortcutKey: (
    id: ShortcutActionId,
    binding: string,
    globalShortcuts?: DesktopShortcutBindings | null,
  ) => BindingClash | null;
  resetShortcut: (id: ShortcutActionId) => void;
  resetAllShortcuts: () => void;
  openLegend: () => void;
  registerModalOpen: () => void;
  unregisterModalOpen: () => void;
  registerCycleHandlers: (handlers: CycleShortcutHandlers) => void;
  unregisterCycleHandlers: () => void;
}

export const KeyboardShortcutsContext = createContext<KeyboardShortcutsValue | null>(null);

export function useKeyboardShortcuts(): KeyboardShortcutsValue {
  const value = useContext(KeyboardShortcutsContext);
  if (!value) throw new Error('useKeyboardShortcuts must be used within KeyboardShortcutsProvider');
  return value;
}
