import { useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { CloseModalKeyContext } from '../../components/dialog/closeModalKey';
import { registerModalOpen, unregisterModalOpen } from '../../components/dialog/openModalRegistry';
import { ShortcutsLegendDialog } from '../../components/shortcuts/ShortcutsLegendDialog';
import type { DesktopShortcutBindings } from '../../desktop/records';
import { readCustomBindings, writeCustomBindings } from '../../shortcuts/customBindings';
import { findClash, withoutGlobalClashes } from '../../shortcuts/globalClashes';
import {
  SHORTCUT_ACTIONS,
  resolveKeymap,
  type CustomBindings,
  type ShortcutActionId,
} from '../../shortcuts/shortcutActions';
import { DesktopRuntimeContext } from '../desktop/desktopRuntimeContext';
import {
  KeyboardShortcutsContext,
  type CycleShortcutHandlers,
  type KeyboardShortcutsValue,
} from './keyboardShortcutsContext';
import { useShortcutDispatch } from './useShortcutDispatch';

/** The desktop's global accelerators, or null outside the desktop (or before its bridge runs). */
function useGlobalShortcuts(): DesktopShortcutBindings | null {
  const desktop = useContext(DesktopRuntimeContext);
  const shortcuts = desktop?.isDesktop ? desktop.globalShortcuts : null;
  const { toggleTimer, openVeltumo, toggleMiniTimer } = shortcuts ?? {};
  // One object per set of values, however often the bridge hands out a new record.
  return useMemo(
    () =>
      toggleTimer === undefined || openVeltumo === undefined || toggleMiniTimer === undefined
        ? null
        : { toggleTimer, openVeltumo, toggleMiniTimer },
    [toggleTimer, openVeltumo, toggleMiniTimer],
  );
}

/**
 * The in-app keyboard shortcuts: the user's bindings over the defaults, the key listener that runs
 * them, the close key every dialog uses, and the legend. Open modal layers turn them off.
 */
export function KeyboardShortcutsProvider({ children }: { children: ReactNode }) {
  const [custom, setCustom] = useState<CustomBindings>(readCustomBindings);
  const [legendOpen, setLegendOpen] = useState(false);
  const globalShortcuts = useGlobalShortcuts();
  const cycleHandlers = useRef<CycleShortcutHandlers | null>(null);
  // Follows every change at once, so two changes in one event see each other.
  const customNow = useRef(custom);

  const store = useCallback((next: CustomBindings) => {
    customNow.current = next;
    setCustom(next);
    writeCustomBindings(next);
  }, []);

  // A custom binding must never shadow a global accelerator: it goes whenever the global set changes.
  useEffect(() => {
    if (!globalShortcuts) return;
    const cleared = withoutGlobalClashes(customNow.current, globalShortcuts);
    if (cleared !== customNow.current) store(cleared);
  }, [globalShortcuts, store]);

  const setShortcutKey = useCallback<KeyboardShortcutsValue['setShortcutKey']>(
    (id, binding, globals = globalShortcuts) => {
      const clash = findClash(id, binding, customNow.current, globals);
      if (clash) return clash;
      const next = { ...customNow.current };
      const action = SHORTCUT_ACTIONS.find((entry) => entry.id === id);
      // Only changed actions are kept; going back to the default is a reset.
      if (binding === action?.defaultBinding) delete next[id];
      else next[id] = binding;
      store(next);
      return null;
    },
    [globalShortcuts, store],
  );

  const resetShortcut = useCallback(
    (id: ShortcutActionId) => {
      const next = { ...customNow.current };
      delete next[id];
      store(next);
    },
    [store],
  );

  const resetAllShortcuts = useCallback(() => store({}), [store]);

  const registerCycleHandlers = useCallback((handlers: CycleShortcutHandlers) => {
    cycleHandlers.current = handlers;
  }, []);
  const unregisterCycleHandlers = useCallback(() => {
    cycleHandlers.current = null;
  }, []);

  const openLegend = useCallback(() => setLegendOpen(true), []);
  const toggleLegend = useCallback(() => setLegendOpen((open) => !open), []);
  const closeLegend = useCallback(() => setLegendOpen(false), []);

  const resolvedKeymap = useMemo(() => resolveKeymap(custom), [custom]);
  const shortcutRows = useMemo(
    () =>
      SHORTCUT_ACTIONS.map((action) => ({
        id: action.id,
        labelKey: action.labelKey,
        key: resolvedKeymap[action.id],
        isCustom: resolvedKeymap[action.id] !== action.defaultBinding,
      })),
    [resolvedKeymap],
  );

  useShortcutDispatch({ keymap: resolvedKeymap, legendOpen, toggleLegend, cycleHandlers });

  const value = useMemo<KeyboardShortcutsValue>(
    () => ({
      shortcutRows,
      resolvedKeymap,
      setShortcutKey,
      resetShortcut,
      resetAllShortcuts,
      openLegend,
      registerModalOpen,
      unregisterModalOpen,
      registerCycleHandlers,
      unregisterCycleHandlers,
    }),
    [
      shortcutRows,
      resolvedKeymap,
      setShortcutKey,
      resetShortcut,
      resetAllShortcuts,
      openLegend,
      registerCycleHandlers,
      unregisterCycleHandlers,
    ],
  );

  return (
    <KeyboardShortcutsContext.Provider value={value}>
      <CloseModalKeyContext.Provider value={resolvedKeymap.closeModal}>
        {children}
        {legendOpen && <ShortcutsLegendDialog rows={shortcutRows} onClose={closeLegend} />}
      </CloseModalKeyContext.Provider>
    </KeyboardShortcutsContext.Provider>
  );
}
