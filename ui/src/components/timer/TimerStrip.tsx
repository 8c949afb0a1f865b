import { PictureInPicture2, Volume2 } from 'lucide-react';
import { useCallback, useContext, useRef } from 'react';
import { useNavigate } from 'react-router';
import { useTranslation } from '../../contexts/LanguageContext';
import { FocusAudioContext } from '../../contexts/audio/focusAudioContext';
import { usePictureInPicture } from '../../contexts/pip/usePictureInPicture';
import type { EngineClock } from '../../timer/engineState';
import { timerAt, useClockWriter, useTimerClockSource, useTimerStatus } from '../../contexts/timer/useTimer';
import { formatClock } from '../../timer/clock';
import { setTextInPlace } from './setTextInPlace';
import { TimerIndicator } from './TimerIndicator';
import { summarizeTimer, type TimerSummary } from './timerSummary';
import { useCategoryNamer } from './useCategoryName';

export type StripPlacement = 'sidebar' | 'bottom';

/** The strip button's label: title — status — clock — Timer. */
function stripLabel(summary: TimerSummary, clock: string, t: (key: string) => string): string {
  return [summary.title, summary.status, clock, t('nav.timer')].join(' — ');
}

/**
 * The running-timer strip the layout shell shows on other pages (test id "global-mini-timer"). It renders
 * with the timer's status; each second it writes the clock and the button's label itself
 * (`useClockWriter`).
 */
export function TimerStrip({ placement }: { placement: StripPlacement }) {
  const t = useTranslation();
  const timer = useTimerStatus();
  const source = useTimerClockSource();
  const navigate = useNavigate();
  const floating = usePictureInPicture();
  const nameOf = useCategoryNamer();
  const categoryName = nameOf(timer.categoryId);
  const summaryAt = useCallback(
    (clock: EngineClock) => summarizeTimer(timerAt(timer, clock), categoryName, t),
    [timer, categoryName, t],
  );
  const summary = summaryAt(source.getClock());
  const audio = useContext(FocusAudioContext);
  const mobile = placement === 'bottom';
  const audible = Boolean(audio?.isPlaying && !audio.isMuted);
  const clock = formatClock(summary.shownSeconds);
  const label = stripLabel(summary, clock, t);
  const pipLabel = t('timer.pipToggle');

  const button = useRef<HTMLButtonElement>(null);
  const clockText = useRef<HTMLSpanElement>(null);
  const write = useCallback(
    (now: EngineClock) => {
      const current = summaryAt(now);
      const shown = formatClock(current.shownSeconds);
      if (clockText.current) setTextInPlace(clockText.current, shown);
      const nextLabel = stripLabel(current, shown, t);
      if (button.current && button.current.getAttribute('aria-label') !== nextLabel) {
        button.current.setAttribute('aria-label', nextLabel);
      }
    },
    [summaryAt, t],
  );
  useClockWriter(write);

  return (
    <div
      data-testid="global-mini-timer"
      data-placement={placement}
      className={`dw-persistent-control flex items-stretch gap-1 ${mobile ? 'mx-2 mb-2' : ''}`}
    >
      <button
        ref={button}
        type="button"
        className="flex min-w-0 flex-1 items-center gap-2 px-3 py-2 text-left"
        aria-label={label}
        onClick={() => navigate(timer.activeCycle ? '/cycles' : '/timer')}
      >
        <TimerIndicator running={summary.running} isBreak={summary.isBreak} />
        {mobile ? (
          <span className="flex min-w-0 flex-1 flex-col">
            <span className="flex items-center gap-2">
              <span className="dw-label-meta text-espresso [overflow-wrap:anywhere]" data-testid="strip-status">
                {summary.status}
              </span>
              {summary.stage && <span className="dw-label-meta text-espresso-faint">{summary.stage}</span>}
            </span>
            <span className="truncate text-xs text-espresso-soft">{summary.context}</span>
          </span>
        ) : (
          // The sidebar is narrow: the status has the first line to itself, the stage and clock the second.
          <span className="flex min-w-0 flex-1 flex-col gap-0.5">
            <span className="dw-label-meta text-espresso [overflow-wrap:anywhere]" data-testid="strip-status">
              {summary.status}
            </span>
            <span className="flex items-center justify-between gap-2">
              <span className="dw-label-meta text-espresso-faint">{summary.stage}</span>
              <span ref={clockText} className="font-mono-ui text-sm font-bold tabular-nums text-espresso">
                {clock}
              </span>
            </span>
          </span>
        )}
        {mobile && audible && (
          <Volume2 size={14} aria-hidden="true" className="text-espresso-soft" data-testid="strip-audio" />
        )}
        {mobile && (
          <span ref={clockText} className="font-mono-ui text-sm font-bold tabular-nums text-espresso">
            {clock}
          </span>
        )}
      </button>
      <button
        type="button"
        className={`dw-button dw-button-ghost dw-button-sm h-auto px-2 ${mobile ? 'hidden sm:inline-flex' : ''}`}
        aria-label={pipLabel}
        title={pipLabel}
        aria-pressed={floating.isActive}
        onClick={floating.toggleFloatingTimer}
      >
        <PictureInPicture2 size={14} aria-hidden="true" />
      </button>
    </div>
  );
}
