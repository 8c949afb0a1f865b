import { useEffect, useLayoutEffect, useRef, useState, useSyncExternalStore } from 'react';
import { useAuth } from '../../contexts/auth/AuthContext';
import { useCategories } from '../../contexts/categories/useCategories';
import { useTranslation } from '../../contexts/LanguageContext';
import { useKeyboardShortcuts } from '../../contexts/shortcuts/keyboardShortcutsContext';
import { useTimerStatus } from '../../contexts/timer/useTimer';
import { useAlertService, useSessionRecorder } from '../../contexts/timerServices';
import { CyclePlayerClock, type CyclePlayerServices, type CyclePlayerState } from '../../cycles/cyclePlayerClock';
import type { StudyCycle } from '../../data/studyCycleRules';
import { browserEnvironment } from '../../timer/timerEngine';
import { createUserStorage } from '../../timer/timerStorage';

export interface CyclePlayerHandle {
  clock: CyclePlayerClock;
  /** The player's state as of its last change of shape: a running step's seconds follow `clock` itself. */
  state: CyclePlayerState;
  /** Close button and `exit`: keeps an unfinished cycle's place, forgets a finished one. */
  close: () => void;
  /** "Back to Cycles": forgets the place. */
  leave: () => void;
}

/**
 * The player's clock for one opening of a cycle. While it is open the player is the timer engine's
 * active cycle (so the tray, the mini timers and the host control it) and owns the play/pause and
 * skip shortcuts.
 */
export function useCyclePlayer(cycle: StudyCycle, startIndex: number | null, onClosed: () => void): CyclePlayerHandle {
  const { user } = useAuth();
  const timer = useTimerStatus();
  const recorder = useSessionRecorder();
  const alerts = useAlertService();
  const translate = useTranslation();
  const { categories } = useCategories();
  const { registerCycleHandlers, unregisterCycleHandlers } = useKeyboardShortcuts();

  const services: CyclePlayerServices = {
    recorder,
    alerts,
    translate,
    categories,
    notificationsEnabled: timer.enableDesktopNotifications,
  };
  const [clock] = useState(
    () =>
      new CyclePlayerClock(
        { id: cycle.id, name: cycle.name, steps: cycle.study_cycle_items },
        startIndex,
        browserEnvironment(createUserStorage(user?.id ?? null)),
        services,
      ),
  );
  useLayoutEffect(() => clock.setServices(services));
  const state = useSyncExternalStore(clock.subscribe, clock.getShape);

  const onClosedRef = useRef(onClosed);
  onClosedRef.current = onClosed;
  const close = useRef(() => {
    clock.close();
    onClosedRef.current();
  }).current;
  const leave = useRef(() => {
    clock.leave();
    onClosedRef.current();
  }).current;

  useEffect(() => {
    clock.activate();
    return () => clock.dispose();
  }, [clock]);

  const { setActiveCycle, setActiveCycleSeconds } = timer;
  useEffect(() => {
    setActiveCycle({
      cycleId: cycle.id,
      name: cycle.name,
      items: cycle.study_cycle_items,
      index: state.index,
      secondsLeft: state.secondsLeft,
      isRunning: state.isRunning,
      start: clock.start,
      pause: clock.pause,
      skip: clock.skip,
      exit: close,
    });
  }, [setActiveCycle, clock, close, cycle, state.index, state.secondsLeft, state.isRunning]);
  useEffect(() => () => setActiveCycle(null), [setActiveCycle]);
  // The running seconds reach the engine's clock store, not its shape: the strip, the floating window
  // and the desktop summary follow them without the whole timer rendering each second.
  useEffect(() => clock.subscribe(() => setActiveCycleSeconds(clock.getState().secondsLeft)), [clock, setActiveCycleSeconds]);

  useEffect(() => {
    registerCycleHandlers({ onPlayPause: clock.togglePlayPause, onSkip: clock.skip });
    return () => unregisterCycleHandlers();
  }, [clock, registerCycleHandlers, unregisterCycleHandlers]);

  return { clock, state, close, leave };
}
