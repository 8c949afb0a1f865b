import { Pause, Play, SkipForward, Timer, X } from 'lucide-react';
import { useEffect, useLayoutEffect, useRef, useState, type ReactNode } from 'react';
import {
  applySnapshotLook,
  miniTimerClockText,
  resolveDisplaySeconds,
  secondEdgeAnchor,
} from '../components/miniTimer/miniTimerDisplay';
import { setTextInPlace } from '../components/timer/setTextInPlace';
import { ignoreFailure, invoke, listen } from '../desktop/bridge';
import type { MiniTimerAction, MiniTimerSnapshot } from '../desktop/records';
import { currentBootLanguage } from '../entry/entryTexts';
import { en } from '../i18n/en';
import { es } from '../i18n/es';
import { pt } from '../i18n/pt';
import { lookup } from '../i18n/translate';
import { msToNextSecondEdge } from '../timer/runningClockTimers';

/** Labels before the first snapshot arrives, in the boot language. */
function fallbackLabel(key: string): string {
  return lookup({ en, pt, es }, currentBootLanguage(), key);
}

/** Follows the host's snapshot: every event replaces it; the first answer counts only if no event came first. */
function useMiniTimerSnapshot(): MiniTimerSnapshot | null {
  const [snapshot, setSnapshot] = useState<MiniTimerSnapshot | null>(null);
  useEffect(() => {
    let stopped = false;
    let replaced = false;
    const subscription = listen('veltumo://mini-timer-state', (payload) => {
      replaced = true;
      if (!stopped) setSnapshot(payload ?? null);
    }).catch(() => () => {});
    void subscription.then(() =>
      invoke('get_mini_timer_state').then(
        (stored) => {
          if (!stopped && !replaced && stored) setSnapshot(stored);
        },
        () => {},
      ),
    );
    return () => {
      stopped = true;
      void subscription.then((unlisten) => unlisten());
    };
  }, []);
  return snapshot;
}

function act(action: MiniTimerAction) {
  ignoreFailure(invoke('dispatch_mini_timer_action', { action }));
}

function hide() {
  ignoreFailure(invoke('hide_mini_timer', { manual: true }));
}

function ActionButton({ label, icon, onClick }: { label: string; icon: ReactNode; onClick: () => void }) {
  return (
    <button
      type="button"
      aria-label={label}
      onClick={onClick}
      className="flex flex-1 items-center justify-center gap-1.5 font-mono-ui text-[9px] font-bold uppercase tracking-wider text-espresso hover:bg-cream-deep focus-visible:bg-cream-deep"
    >
      {icon}
      <span aria-hidden="true">{label}</span>
    </button>
  );
}

/** The clock's text for `snapshot` at `now`. */
function clockText(snapshot: MiniTimerSnapshot | null, now: number): string {
  return miniTimerClockText(resolveDisplaySeconds(snapshot, now));
}

/**
 * The clock: the only part of the window that changes every second. At each whole-second edge of the
 * snapshot's anchor it writes its text itself instead of rendering (a render a second costs React's
 * work and, in WebKit, a round trip through the network process for the task React schedules); without
 * an anchor it stands still.
 */
function MiniClock({ snapshot }: { snapshot: MiniTimerSnapshot | null }) {
  const clock = useRef<HTMLSpanElement>(null);
  const anchor = secondEdgeAnchor(snapshot);
  useLayoutEffect(() => {
    const write = () => {
      const text = clockText(snapshot, Date.now());
      if (clock.current) setTextInPlace(clock.current, text);
    };
    write();
    if (anchor === null) return undefined;
    let timer = 0;
    const arm = () => {
      timer = window.setTimeout(() => {
        write();
        arm();
      }, msToNextSecondEdge(anchor, Date.now()));
    };
    arm();
    return () => window.clearTimeout(timer);
  }, [snapshot, anchor]);
  return (
    <span ref={clock} role="timer" className="font-mono-ui text-[22px] font-semibold tabular-nums text-espresso">
      {clockText(snapshot, Date.now())}
    </span>
  );
}

/** The view of the host's mini timer window: the running timer of the main window and its buttons. */
export default function MiniTimerView() {
  const snapshot = useMiniTimerSnapshot();
  const running = Boolean(snapshot?.active && snapshot.running);

  useEffect(() => {
    if (snapshot) applySnapshotLook(document.documentElement, snapshot);
  }, [snapshot]);

  const labels = snapshot?.labels;
  const idle = labels?.idle ?? fallbackLabel('desktop.miniTimerIdle');
  const status = snapshot?.status || idle;
  const active = Boolean(snapshot?.active);

  return (
    <main
      aria-label={status}
      data-view="mini-timer"
      className="dw-card flex h-screen w-screen select-none flex-col overflow-hidden bg-cream p-2"
    >
      <div
        data-drag-area="true"
        className="flex min-h-0 flex-1 cursor-move items-center gap-2"
        onPointerDown={(event) => {
          // The window is frameless: pressing here and dragging moves it.
          if (event.button === 0) ignoreFailure(invoke('start_window_drag'));
        }}
      >
        <span
          aria-hidden="true"
          className={`flex h-5 w-5 shrink-0 items-center justify-center rounded border ${
            running
              ? 'border-[rgb(var(--color-matcha))] bg-[rgb(var(--color-matcha)/0.12)] text-matcha'
              : 'border-line text-espresso-faint'
          }`}
        >
          {running ? <Timer size={12} /> : <Pause size={12} />}
        </span>
        <span className="flex min-w-0 flex-1 flex-col">
          <span className="flex items-baseline gap-2">
            <span className="truncate font-mono-ui text-[11px] font-bold uppercase text-espresso">{status}</span>
            {snapshot?.stage && <span className="text-[9px] text-espresso-faint">{snapshot.stage}</span>}
          </span>
          {snapshot?.context && <span className="truncate text-[9px] text-espresso-faint">{snapshot.context}</span>}
        </span>
        <MiniClock snapshot={snapshot} />
      </div>
      <div className="flex h-9 shrink-0 divide-x divide-[rgb(var(--color-line))] border-t border-line">
        {active && labels && (
          <ActionButton
            label={snapshot?.running ? labels.pause : labels.resume}
            icon={snapshot?.running ? <Pause size={12} aria-hidden="true" /> : <Play size={12} aria-hidden="true" />}
            onClick={() => act(snapshot?.running ? 'pause' : 'resume')}
          />
        )}
        {active && snapshot?.canSkip && labels && (
          <ActionButton label={labels.skip} icon={<SkipForward size={12} aria-hidden="true" />} onClick={() => act('skip')} />
        )}
        <ActionButton label={labels?.hide ?? fallbackLabel('desktop.miniTimerHide')} icon={<X size={12} aria-hidden="true" />} onClick={hide} />
      </div>
    </main>
  );
}
