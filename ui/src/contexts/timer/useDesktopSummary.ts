import { useMemo } from 'react';
import { categoryDisplayName } from '../../components/categories/categoryDisplay';
import { useCategories } from '../categories/useCategories';
import { useTranslation } from '../LanguageContext';
import { categoryNameById, desktopSummary, type DesktopSummary } from '../../timer/desktopSummary';
import { useTimer } from './useTimer';

/**
 * The timer's summary for the desktop host (mini timer, tray, taskbar) in the current language. It
 * follows the clock, so it changes every second while a clock runs; the desktop bridge sends on the
 * 10-second steps of `shownSeconds` and on every other change.
 */
export function useDesktopSummary(): DesktopSummary {
  const timer = useTimer();
  const { categories } = useCategories();
  const t = useTranslation();
  const phaseSeconds = timer.phaseDurationSeconds(timer.phase);
  return useMemo(
    () =>
      desktopSummary(
        {
          mode: timer.mode,
          phase: timer.phase,
          isRunning: timer.isRunning,
          secondsLeft: timer.secondsLeft,
          stopwatchDisplaySeconds: timer.stopwatchDisplaySeconds,
          freeCountdownTarget: timer.freeCountdownTarget,
          phaseSeconds,
          activeCycle: timer.activeCycle,
          hasTimerSession: timer.hasTimerSession,
          pomodoroVisible: timer.pomodoroSession.isVisible,
          currentSession: timer.pomodoroSession.currentSession,
          totalSessions: timer.pomodoroSession.totalSessions,
          activeTaskTitle: timer.activeTaskTitle,
          categoryId: timer.categoryId,
        },
        t,
        categoryNameById(categories, (name) => categoryDisplayName(name, t)),
      ),
    [timer, phaseSeconds, categories, t],
  );
}
