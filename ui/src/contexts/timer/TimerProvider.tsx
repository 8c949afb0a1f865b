import { useEffect, useLayoutEffect, useMemo, useState, useSyncExternalStore, type ReactNode } from 'react';
import { useAuth } from '../auth/AuthContext';
import { useCategories } from '../categories/useCategories';
import { useTranslation } from '../LanguageContext';
import { useAlertService, useSessionRecorder } from '../timerServices';
import { deriveStatus } from '../../timer/derivedStatus';
import { TimerEngine, browserEnvironment } from '../../timer/timerEngine';
import { createUserStorage } from '../../timer/timerStorage';
import { TimerClockSourceContext, TimerStatusContext } from './timerContext';
import type { TimerStatusValue } from './timerTypes';

/**
 * The focus timer engine for the signed-in user. The authenticated tree is rebuilt when the user
 * changes; the engine is also keyed by the user id so that no state crosses users.
 */
export function TimerProvider({ children }: { children: ReactNode }) {
  const userId = useAuth().user?.id ?? null;
  const recorder = useSessionRecorder();
  const alerts = useAlertService();
  const { categories } = useCategories();
  const translate = useTranslation();

  const [engine, setEngine] = useState(() => createEngine());
  function createEngine(): { userId: string | null; engine: TimerEngine } {
    const env = browserEnvironment(createUserStorage(userId));
    return { userId, engine: new TimerEngine(env, { recorder, alerts, translate, categories }) };
  }
  let current = engine;
  if (engine.userId !== userId) {
    current = createEngine();
    setEngine(current);
  }
  const timer = current.engine;

  useLayoutEffect(() => {
    timer.setServices({ recorder, alerts, translate, categories });
  }, [timer, recorder, alerts, translate, categories]);

  useEffect(() => {
    timer.activate();
    return () => timer.dispose();
  }, [timer]);

  useEffect(() => {
    timer.applyCategoryFallback();
  }, [timer, categories]);

  const shape = useSyncExternalStore(timer.subscribe, timer.getShape);

  const status = useMemo<TimerStatusValue>(() => {
    const derived = deriveStatus(shape);
    return {
      mode: shape.mode,
      phase: shape.phase,
      isRunning: shape.isRunning,
      freeCountdownTarget: shape.freeCountdownTarget,
      pomodoroQueue: shape.pomodoroQueue,
      pomodoroQueueIndex: shape.pomodoroQueueIndex,
      activeTaskId: shape.activeTaskId,
      activeTaskTitle: shape.activeTaskTitle,
      categoryId: shape.categoryId,
      workSessionsCompleted: shape.workSessionsCompleted,
      pomodoroCycleActive: shape.pomodoroCycleActive,
      pendingPhaseTransition: shape.pendingPhaseTransition,
      pomodoroCycleCompletion: shape.pomodoroCycleCompletion,
      queueCompletion: shape.queueCompletion,
      sessionCompletion: shape.sessionCompletion,
      activeCycle: shape.activeCycle,
      manualZenActive: shape.manualZenActive,
      settings: shape.settings,
      autoStartBreak: shape.autoStartBreak,
      autoStartPomodoro: shape.autoStartPomodoro,
      enableDesktopNotifications: shape.enableDesktopNotifications,
      phaseUsed: shape.phaseUsed,
      ...derived,
      start: timer.start,
      pause: timer.pause,
      reset: timer.reset,
      skipPhase: timer.skipPhase,
      finishEarly: timer.finishEarly,
      stopAndSaveStopwatch: timer.stopAndSaveStopwatch,
      exitSession: timer.exitSession,
      switchMode: timer.switchMode,
      startFreeCountdown: timer.startFreeCountdown,
      loadPomodoroQueue: timer.loadPomodoroQueue,
      runPomodoroPrimaryAction: timer.runPomodoroPrimaryAction,
      dismissQueueCompletion: timer.dismissQueueCompletion,
      dismissSessionCompletion: timer.dismissSessionCompletion,
      dismissPomodoroCycleCompletion: timer.dismissPomodoroCycleCompletion,
      setSettings: timer.setSettings,
      setCategoryId: timer.setCategoryId,
      setAutoStartBreak: timer.setAutoStartBreak,
      setAutoStartPomodoro: timer.setAutoStartPomodoro,
      setEnableDesktopNotifications: timer.setEnableDesktopNotifications,
      setActiveCycle: timer.setActiveCycle,
      setActiveCycleSeconds: timer.setActiveCycleSeconds,
      toggleManualZen: timer.toggleManualZen,
      phaseDurationSeconds: timer.phaseDurationSeconds,
    };
  }, [shape, timer]);

  return (
    <TimerClockSourceContext.Provider value={timer}>
      <TimerStatusContext.Provider value={status}>{children}</TimerStatusContext.Provider>
    </TimerClockSourceContext.Provider>
  );
}
