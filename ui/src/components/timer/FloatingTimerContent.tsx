import { Trophy } from 'lucide-react';
import { useCallback, useRef } from 'react';
import { useNavigate } from 'react-router';
import { useTranslation } from '../../contexts/LanguageContext';
import {
  hasElapsedTime,
  timerAt,
  useClockWriter,
  useTimerClockSelector,
  useTimerClockSource,
  useTimerStatus,
} from '../../contexts/timer/useTimer';
import type { EngineClock } from '../../timer/engineState';
import { formatClock } from '../../timer/clock';
import { setTextInPlace } from './setTextInPlace';
import { floatingContent, type FloatingAction } from './floatingContent';
import { usePlannedCompletionActions } from './plannedActivityCompletion';
import { TimerIndicator } from './TimerIndicator';
import { summarizeTimer } from './timerSummary';
import { useCategoryNamer } from './useCategoryName';

const BUTTON = 'dw-button dw-button-sm h-7 min-w-0 px-1';

/**
 * The browser's floating mini timer window: completions first, else the live timer with its controls. It
 * renders with the timer's status; each second it writes its clock itself (`useClockWriter`).
 */
export function FloatingTimerContent({ onClose }: { onClose: () => void }) {
  const t = useTranslation();
  const status = useTimerStatus();
  const source = useTimerClockSource();
  // Whether a count is in progress depends on the seconds only through "has any time elapsed".
  useTimerClockSelector(hasElapsedTime);
  const navigate = useNavigate();
  const nameOf = useCategoryNamer();
  const planned = usePlannedCompletionActions();
  const categoryName = nameOf(status.categoryId);
  const summaryAt = useCallback(
    (clock: EngineClock) => summarizeTimer(timerAt(status, clock), categoryName, t),
    [status, categoryName, t],
  );
  const timer = timerAt(status, source.getClock());
  const summary = summarizeTimer(timer, categoryName, t);
  const clockText = useRef<HTMLSpanElement>(null);
  const write = useCallback(
    (clock: EngineClock) => {
      if (clockText.current) setTextInPlace(clockText.current, formatClock(summaryAt(clock).shownSeconds));
    },
    [summaryAt],
  );
  useClockWriter(write);
  const content = floatingContent(
    {
      mode: timer.mode,
      phase: timer.phase,
      isRunning: timer.isRunning,
      countInProgress: timer.isRunning || timer.secondsElapsed > 0 || timer.freeCountdownTarget !== null,
      activeCycle: timer.activeCycle,
      pomodoroSession: timer.pomodoroSession,
      pomodoroCycleCompletion: timer.pomodoroCycleCompletion,
      queueCompletion: timer.queueCompletion,
      fallbackContext: summary.context,
    },
    t,
  );

  const backToMain = () => {
    onClose();
    window.focus();
  };

  const run = (action: FloatingAction) => {
    const cycle = timer.activeCycle;
    switch (action) {
      case 'cycleSkip':
        cycle?.skip();
        break;
      case 'cyclePause':
        cycle?.pause();
        break;
      case 'cycleStart':
        cycle?.start();
        break;
      case 'skipPhase':
        timer.skipPhase();
        break;
      case 'finishEarly':
        timer.finishEarly();
        break;
      case 'primary':
        timer.runPomodoroPrimaryAction();
        break;
      case 'pause':
        timer.pause();
        break;
      case 'start':
        timer.start();
        break;
    }
  };

  const frame =
    'flex h-screen w-full flex-col justify-between gap-1 overflow-hidden bg-cream p-2 font-mono-ui text-espresso';

  if (content.kind === 'cycleComplete') {
    const { completed, total, focusMinutes } = content.completion;
    return (
      <div className={frame}>
        <p className="flex items-center gap-2 text-xs font-bold">
          <Trophy size={14} aria-hidden="true" className="text-matcha" />
          {t('timer.cycleComplete')}
        </p>
        <p className="text-[11px] text-espresso-soft">
          {`${completed}/${total} · ${focusMinutes} ${t('timer.minutes')}`}
        </p>
        <div className="grid grid-cols-2 gap-1">
          <button
            type="button"
            className={`${BUTTON} dw-button-primary`}
            onClick={timer.dismissPomodoroCycleCompletion}
          >
            {t('timer.newSession')}
          </button>
          <button
            type="button"
            className={`${BUTTON} dw-button-secondary`}
            onClick={() => {
              navigate(timer.activeCycle ? '/cycles' : '/timer');
              backToMain();
            }}
          >
            {`${t('timer.pipReturn')} ↗`}
          </button>
        </div>
      </div>
    );
  }

  if (content.kind === 'plannedComplete') {
    const completion = content.completion;
    const elapsed = !completion.completionReason || completion.completionReason === 'elapsed';
    const name = completion.taskTitle || nameOf(completion.categoryId);
    return (
      <div className={frame}>
        <p className="flex items-center gap-2 text-xs font-bold">
          <Trophy size={14} aria-hidden="true" className="text-matcha" />
          {t('timer.completionTitle')}
        </p>
        <p className="truncate text-[11px] text-espresso-soft">
          {[elapsed ? `${completion.minutes} ${t('timer.minutesShort')}` : null, name].filter(Boolean).join(' · ')}
        </p>
        <div className="grid grid-cols-2 gap-1">
          <button
            type="button"
            className={`${BUTTON} dw-button-primary`}
            disabled={planned.busy}
            onClick={() => void planned.markDone()}
          >
            {t('timer.completionMarkDone')}
          </button>
          <button
            type="button"
            className={`${BUTTON} dw-button-secondary`}
            disabled={planned.busy}
            onClick={planned.keepOpen}
          >
            {t('timer.completionJustClose')}
          </button>
        </div>
      </div>
    );
  }

  return (
    <div className={frame}>
      <div className="flex items-center gap-2">
        <TimerIndicator running={summary.running} isBreak={summary.isBreak} />
        <span className="min-w-0 truncate text-[11px] font-bold uppercase">{summary.status}</span>
        {content.stage && <span className="text-[11px] text-espresso-faint">{content.stage}</span>}
        <span ref={clockText} role="timer" aria-live="off" className="ml-auto text-2xl font-bold tabular-nums">
          {formatClock(summary.shownSeconds)}
        </span>
      </div>
      <p className="truncate text-[10px] text-espresso-soft">{content.context}</p>
      <div className={`grid gap-1 ${content.left ? 'grid-cols-3' : 'grid-cols-2'}`}>
        {content.left && (
          <button type="button" className={`${BUTTON} dw-button-secondary`} onClick={() => run(content.left!.action)}>
            {t(content.left.labelKey)}
          </button>
        )}
        <button type="button" className={`${BUTTON} dw-button-primary`} onClick={() => run(content.main.action)}>
          {t(content.main.labelKey)}
        </button>
        <button
          type="button"
          className={`${BUTTON} dw-button-ghost`}
          onClick={() => {
            if (summary.step && timer.activeCycle) timer.activeCycle.exit();
            else timer.exitSession();
            backToMain();
          }}
        >
          {t('timer.exitSession')}
        </button>
      </div>
    </div>
  );
}
