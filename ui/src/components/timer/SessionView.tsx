import { Ellipsis } from 'lucide-react';
import { useContext, useEffect, useId, useState } from 'react';
import { useTranslation } from '../../contexts/LanguageContext';
import { useCategories } from '../../contexts/categories/useCategories';
import { usePictureInPicture } from '../../contexts/pip/usePictureInPicture';
import type { StopAndSaveResult } from '../../contexts/timer/timerTypes';
import {
  hasElapsedTime,
  useTimerClockSelector,
  useTimerClockSource,
  useTimerStatus,
} from '../../contexts/timer/useTimer';
import { CategoryBadge } from '../categories/CategoryBadge';
import { LayoutContext } from '../layout/LayoutContext';
import { primaryActionLabelKey } from './floatingContent';
import { LiveProgressRing } from './LiveProgressRing';
import type { ScreenCompletion } from './timerPageState';
import { modeLabelKey, phaseLabelKey } from '../../timer/timerLabels';

const SKIP_BREAK = new Set(['focus_complete', 'break_ready', 'break_running', 'break_paused']);

export interface SessionViewProps {
  /**
   * A count-mode session finished with Complete: the page keeps its own completion record, first with
   * the elapsed value shown, then with the seconds the save reports.
   */
  onCountComplete: (completion: ScreenCompletion, saved: Promise<StopAndSaveResult>) => void;
  /** The session was left with Exit. */
  onExit: () => void;
}

/** The timer page while a session is under way. */
export function SessionView({ onCountComplete, onExit }: SessionViewProps) {
  const t = useTranslation();
  const timer = useTimerStatus();
  const clockSource = useTimerClockSource();
  const hasElapsed = useTimerClockSelector(hasElapsedTime);
  const { categories } = useCategories();
  const floating = usePictureInPicture();
  const zen = useContext(LayoutContext)?.zenActive ?? false;
  const [optionsOpen, setOptionsOpen] = useState(false);
  const optionsId = useId();

  useEffect(() => {
    if (!zen) return;
    const previous = document.body.style.overflow;
    document.body.style.overflow = 'hidden';
    return () => {
      document.body.style.overflow = previous;
    };
  }, [zen]);

  const { mode, pomodoroSession: session } = timer;
  const pomodoro = mode === 'pomodoro';
  const partUsed = pomodoro ? timer.phaseUsed : hasElapsed;
  const category = categories.find((item) => item.id === timer.categoryId) ?? null;

  let label = t(modeLabelKey(mode));
  if (pomodoro && session.status === 'focus_complete') label = t('timer.focusComplete');
  else if (pomodoro && session.status === 'break_complete') label = t('timer.breakComplete');
  else if (pomodoro) label = t(phaseLabelKey(timer.phase));

  let state = timer.isRunning ? t('timer.running') : t('timer.paused');
  if (pomodoro && session.status === 'focus_complete') state = t('timer.focusComplete');
  else if (pomodoro && session.status === 'break_complete') state = t('timer.breakComplete');

  const mainLabel = pomodoro
    ? t(primaryActionLabelKey(session.primaryAction))
    : t(timer.isRunning ? 'timer.pause' : 'timer.continue');
  const runMain = () => {
    if (pomodoro) timer.runPomodoroPrimaryAction();
    else if (timer.isRunning) timer.pause();
    else timer.start();
  };

  const canComplete = pomodoro
    ? timer.phase === 'work' && (timer.isRunning || partUsed)
    : timer.isRunning || hasElapsed;
  const canSkipBreak = pomodoro && SKIP_BREAK.has(session.status);
  const canRestart = !pomodoro || (session.status !== 'focus_complete' && session.status !== 'break_complete');

  const complete = () => {
    setOptionsOpen(false);
    if (pomodoro) {
      timer.finishEarly();
      return;
    }
    const completion: ScreenCompletion = {
      origin: mode,
      seconds: clockSource.getClock().secondsElapsed,
      taskTitle: timer.activeTaskTitle,
      categoryId: timer.categoryId,
    };
    onCountComplete(completion, timer.stopAndSaveStopwatch());
  };

  const currentSession = Math.min(session.currentSession, session.totalSessions);
  const zenHidden = zen ? 'pointer-events-none opacity-0' : 'opacity-100';

  return (
    <div
      className={`flex w-full flex-col gap-6 p-4 md:p-10 ${
        zen ? 'fixed inset-0 z-40 justify-center overflow-hidden bg-cream' : 'mx-auto max-w-3xl'
      }`}
      data-zen={zen ? 'true' : 'false'}
      onClick={() => {
        if (timer.manualZenActive) timer.toggleManualZen();
      }}
    >
      <header className={`flex items-end justify-between gap-4 transition-opacity duration-150 ${zenHidden}`}>
        <div>
          <p className="dw-label-meta text-espresso-faint">Veltumo</p>
          <h1 className="dw-heading-major">{t('timer.activeSession')}</h1>
        </div>
        <button
          type="button"
          className="dw-button dw-button-ghost dw-button-sm"
          aria-label={t('timer.moreOptions')}
          title={t('timer.moreOptions')}
          aria-expanded={optionsOpen}
          aria-controls={optionsId}
          onClick={() => setOptionsOpen((open) => !open)}
        >
          <Ellipsis size={14} aria-hidden="true" />
        </button>
      </header>

      <LiveProgressRing isBreak={pomodoro && timer.phase !== 'work'} dimmed={!timer.isRunning && partUsed} label={label}>
        {pomodoro && (
          <span className="dw-label-meta text-espresso-soft">
            {`${t('timer.session')} ${currentSession} / ${session.totalSessions}`}
          </span>
        )}
      </LiveProgressRing>

      <div className="flex flex-col items-center gap-2 text-center">
        {timer.activeTaskTitle && <p className="font-bold text-espresso">{timer.activeTaskTitle}</p>}
        <CategoryBadge category={category} />
        <p className="dw-label-meta text-espresso-soft" data-testid="session-state">
          {state}
        </p>
      </div>

      {!zen && (
        <div className="flex flex-col items-center gap-3">
          <button type="button" className="dw-button dw-button-primary dw-button-lg min-w-48" onClick={runMain}>
            {mainLabel}
          </button>
          {optionsOpen && (
            <div id={optionsId} className="flex flex-wrap justify-center gap-2">
              {canComplete && (
                <button type="button" className="dw-button dw-button-secondary dw-button-sm" onClick={complete}>
                  {t('timer.complete')}
                </button>
              )}
              {canSkipBreak && (
                <button type="button" className="dw-button dw-button-secondary dw-button-sm" onClick={timer.skipPhase}>
                  {t('timer.skipBreak')}
                </button>
              )}
              {canRestart && (
                <button type="button" className="dw-button dw-button-secondary dw-button-sm" onClick={timer.reset}>
                  {t('timer.restart')}
                </button>
              )}
              <button
                type="button"
                className="dw-button dw-button-secondary dw-button-sm"
                onClick={() => {
                  setOptionsOpen(false);
                  timer.exitSession();
                  onExit();
                }}
              >
                {t('timer.exitSession')}
              </button>
              <button
                type="button"
                className="dw-button dw-button-secondary dw-button-sm"
                onClick={floating.openFloatingTimer}
              >
                {t('timer.openInPip')}
              </button>
              <button
                type="button"
                className="dw-button dw-button-ghost dw-button-sm"
                onClick={() => setOptionsOpen(false)}
              >
                {t('timer.close')}
              </button>
            </div>
          )}
        </div>
      )}
    </div>
  );
}
