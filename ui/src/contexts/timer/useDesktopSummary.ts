import { useCallback, useMemo } from 'react';
import { categoryDisplayName } from '../../components/categories/categoryDisplay';
import { useCategories } from '../categories/useCategories';
import { useTranslation } from '../LanguageContext';
import type { EngineClock } from '../../timer/engineState';
import { categoryNameById, desktopSummary, hostClockKey, type DesktopSummary } from '../../timer/desktopSummary';
import { clockValue, liveCycle, useTimerClockSelector, useTimerClockSource, useTimerStatus } from './useTimer';

/**
 * The timer's summary for the desktop host (mini timer, tray, taskbar) in the current language. A running
 * clock changes it only at what the host is told about (`hostClockKey`: the 10-second steps of
 * `shownSeconds` and the taskbar's whole percent), so its reader does not render every second; any other
 * change of the timer is taken at once, with the seconds of that moment.
 */
export function useDesktopSummary(): DesktopSummary {
  const timer = useTimerStatus();
  const source = useTimerClockSource();
  const { categories } = useCategories();
  const t = useTranslation();
  const phaseSeconds = timer.phaseDurationSeconds(timer.phase);
  const { mode, freeCountdownTarget, activeCycle } = timer;

  const clockInput = useCallback(
    (clock: EngineClock) => ({
      mode,
      freeCountdownTarget,
      activeCycle: liveCycle(activeCycle, clock),
      phaseSeconds,
      ...clockValue({ mode, freeCountdownTarget }, clock),
    }),
    [mode, freeCountdownTarget, activeCycle, phaseSeconds],
  );
  const selectKey = useCallback((clock: EngineClock) => hostClockKey(clockInput(clock)), [clockInput]);
  const clockKey = useTimerClockSelector(selectKey);

  return useMemo(
    () => {
      void clockKey; // the summary is taken again when the key changes, with the seconds of that moment
      const clock = clockInput(source.getClock());
      return desktopSummary(
        {
          ...clock,
          phase: timer.phase,
          isRunning: timer.isRunning,
          hasTimerSession: timer.hasTimerSession,
          pomodoroVisible: timer.pomodoroSession.isVisible,
          currentSession: timer.pomodoroSession.currentSession,
          totalSessions: timer.pomodoroSession.totalSessions,
          activeTaskTitle: timer.activeTaskTitle,
          categoryId: timer.categoryId,
        },
        t,
        categoryNameById(categories, (name) => categoryDisplayName(name, t)),
      );
    },
    [timer, clockInput, clockKey, source, categories, t],
  );
}
