import { useEffect, useRef } from 'react';
import { ignoreFailure, invoke } from '../../desktop/bridge';
import type { MiniTimerMode } from '../../desktop/records';
import { taskbarUpdate } from '../../desktop/taskbarUpdate';
import {
  clockCapture,
  miniTimerLabels,
  nextSessionKeyBook,
  sessionKey,
  taskbarInput,
  type SessionKeyBook,
} from '../../timer/desktopSummary';
import { useLanguage } from '../LanguageContext';
import { useTheme } from '../ThemeContext';
import { useDesktopSummary } from '../timer/useDesktopSummary';

interface Props {
  userId: string | null;
  miniTimerMode: MiniTimerMode;
  miniTimerAlwaysOnTop: boolean;
  showTaskbarProgress: boolean;
}


/**
 * Pushes the timer to the host: the taskbar progress when it changes, and the mini timer snapshot and
 * tray summary on every change of what they show, with the running clock taken in 10-second steps (the
 * mini timer counts on by itself in between). Renders nothing; it is the only part of the desktop
 * bridge that follows the clock.
 */
export function DesktopTimerSync({ userId, miniTimerMode, miniTimerAlwaysOnTop, showTaskbarProgress }: Props) {
  const summary = useDesktopSummary();
  const { language, t } = useLanguage();
  const { theme } = useTheme();
  const book = useRef<SessionKeyBook | null>(null);
  book.current = nextSessionKeyBook(book.current, userId, summary.active);
  const key = sessionKey(book.current);
  const step = Math.floor(Math.max(0, summary.shownSeconds) / 10);
  const latest = useRef(summary);
  latest.current = summary;

  const taskbar = taskbarUpdate({
    enabled: showTaskbarProgress,
    authenticated: userId !== null,
    active: summary.active,
    running: summary.running,
    ...taskbarInput(summary),
  });
  useEffect(() => {
    ignoreFailure(invoke('sync_taskbar_progress', { update: { state: taskbar.state, progress: taskbar.progress ?? null } }));
  }, [taskbar.state, taskbar.progress]);

  const { active, running, canSkip, status, context, stage, clockDirection, trayStatus } = summary;

  useEffect(() => {
    const capture = clockCapture(latest.current, Date.now());
    ignoreFailure(invoke('sync_mini_timer', {
      sync: {
        mode: miniTimerMode,
        alwaysOnTop: miniTimerAlwaysOnTop,
        snapshot: {
          authenticated: userId !== null,
          ownerId: userId,
          sessionKey: key,
          active,
          running,
          canSkip,
          status,
          context,
          stage,
          ...capture,
          clockDirection,
          theme,
          language,
          labels: miniTimerLabels(t),
        },
      },
    }));
  }, [
    miniTimerMode,
    miniTimerAlwaysOnTop,
    userId,
    key,
    active,
    running,
    canSkip,
    status,
    context,
    stage,
    step,
    clockDirection,
    theme,
    language,
    t,
  ]);

  useEffect(() => {
    ignoreFailure(invoke('update_tray_summary', { summary: { status: trayStatus, active, running, canSkip, language } }));
  }, [trayStatus, active, running, canSkip, language, step]);

  return null;
}
