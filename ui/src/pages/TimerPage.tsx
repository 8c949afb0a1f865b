import { useCallback, useState } from 'react';
import { CycleCompleteScreen, SessionCompleteScreen } from '../components/timer/CompletionScreens';
import { ConfigurationView } from '../components/timer/ConfigurationView';
import { PlannedFocusDialog } from '../components/timer/PlannedFocusDialog';
import { SessionView } from '../components/timer/SessionView';
import { modeLabelKey } from '../timer/timerLabels';
import {
  isInProgress,
  pickCompletionScreen,
  type ScreenCompletion,
} from '../components/timer/timerPageState';
import { useCategoryNamer } from '../components/timer/useCategoryName';
import { useTranslation } from '../contexts/LanguageContext';
import type { StopAndSaveResult } from '../contexts/timer/timerTypes';
import { hasElapsedTime, useTimerClockSelector, useTimerStatus } from '../contexts/timer/useTimer';

/**
 * The timer page at "/timer": configure, run, and see the end of a focus session. It follows the timer's
 * status only; the running seconds reach the ring and its clock alone.
 */
export default function TimerPage() {
  const t = useTranslation();
  const timer = useTimerStatus();
  const hasElapsed = useTimerClockSelector(hasElapsedTime);
  const nameOf = useCategoryNamer();
  const [screenCompletion, setScreenCompletion] = useState<ScreenCompletion | null>(null);

  const recordCountCompletion = useCallback((completion: ScreenCompletion, saved: Promise<StopAndSaveResult>) => {
    setScreenCompletion(completion);
    saved.then(
      (result) =>
        setScreenCompletion((current) =>
          current === completion ? { ...completion, seconds: result.elapsedSeconds } : current,
        ),
      (error: unknown) => console.error('[timer] could not save the session', error),
    );
  }, []);

  const inProgress = isInProgress(timer, hasElapsed);

  const sessionView = timer.mode === 'pomodoro' ? timer.pomodoroSession.isVisible : inProgress;
  const completion = pickCompletionScreen(
    timer.mode,
    timer.pomodoroCycleCompletion,
    screenCompletion,
    timer.sessionCompletion,
  );
  // The planned-focus decision waits while the cycle-complete screen is up; it follows "New session".
  const queueCompletion = completion?.kind === 'cycle' ? null : timer.queueCompletion;

  let view;
  if (completion?.kind === 'cycle') {
    view = (
      <CycleCompleteScreen completion={completion.completion} onNewSession={timer.dismissPomodoroCycleCompletion} />
    );
  } else if (completion?.kind === 'session') {
    const fallback =
      timer.activeTaskTitle ||
      nameOf(timer.categoryId) ||
      (timer.mode === 'pomodoro' ? 'Veltumo' : t(modeLabelKey(timer.mode)));
    view = (
      <SessionCompleteScreen
        completion={completion.completion}
        contextName={completion.completion.taskTitle || nameOf(completion.completion.categoryId) || fallback}
        onConfigureNew={() => {
          setScreenCompletion(null);
          timer.dismissSessionCompletion();
        }}
      />
    );
  } else if (sessionView) {
    view = <SessionView onCountComplete={recordCountCompletion} onExit={() => setScreenCompletion(null)} />;
  } else {
    view = <ConfigurationView />;
  }

  return (
    <>
      {view}
      {queueCompletion && (
        <PlannedFocusDialog
          completion={queueCompletion}
          name={queueCompletion.taskTitle || nameOf(queueCompletion.categoryId)}
        />
      )}
    </>
  );
}
