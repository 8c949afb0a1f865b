import type { ClockDirection, MiniTimerLabels } from '../desktop/records';
import type { ActiveStudyCycle, PomodoroPhase, TimerMode } from '../contexts/timer/timerTypes';
import { taskbarUpdate } from '../desktop/taskbarUpdate';
import { formatClock } from './clock';
import { openCycleStep } from './sessionView';
import { isBreakStep, modeLabelKey, phaseLabelKey, stepLabel } from './timerLabels';
import { isBreakPhase } from './timerSettings';

export type Translate = (key: string, values?: Record<string, string | number>) => string;

/** What the desktop summary needs from the engine at one moment. */
export interface SummaryInput {
  mode: TimerMode;
  phase: PomodoroPhase;
  isRunning: boolean;
  secondsLeft: number;
  stopwatchDisplaySeconds: number;
  freeCountdownTarget: number | null;
  /** `phaseDurationSeconds` of the current phase. */
  phaseSeconds: number;
  activeCycle: ActiveStudyCycle | null;
  hasTimerSession: boolean;
  pomodoroVisible: boolean;
  currentSession: number;
  totalSessions: number;
  activeTaskTitle: string | null;
  categoryId: string | null;
}

export interface DesktopSummary {
  active: boolean;
  running: boolean;
  shownSeconds: number;
  isBreak: boolean;
  clockDirection: ClockDirection;
  totalSeconds: number;
  canSkip: boolean;
  stage: string | null;
  /** The mini timer's status line. */
  status: string;
  context: string | null;
  trayStatus: string;
}

type ClockInput = Pick<
  SummaryInput,
  'mode' | 'secondsLeft' | 'stopwatchDisplaySeconds' | 'freeCountdownTarget' | 'phaseSeconds' | 'activeCycle'
>;

/** The clock the host shows: a registered study-cycle step's, else the engine's in its mode. */
export function shownClock(
  input: ClockInput,
): Pick<DesktopSummary, 'shownSeconds' | 'clockDirection' | 'totalSeconds'> {
  const step = openCycleStep(input.activeCycle);
  const pomodoro = input.mode === 'pomodoro';
  let shownSeconds = input.stopwatchDisplaySeconds;
  if (step && input.activeCycle) shownSeconds = input.activeCycle.secondsLeft;
  else if (pomodoro) shownSeconds = input.secondsLeft;
  const clockDirection: ClockDirection = step || pomodoro || input.freeCountdownTarget !== null ? 'down' : 'up';
  const totalSeconds = step
    ? (Number(step.duration_minutes) || 0) * 60
    : pomodoro
      ? input.phaseSeconds
      : (input.freeCountdownTarget ?? 0);
  return { shownSeconds, clockDirection, totalSeconds };
}

/**
 * What of the running clock reaches the host: its 10-second step (the mini timer snapshot and the tray)
 * and the taskbar's whole percent. The desktop summary is worked out again only when this changes.
 */
export function hostClockKey(input: ClockInput): string {
  const clock = shownClock(input);
  const step = Math.floor(Math.max(0, clock.shownSeconds) / 10);
  const { progress } = taskbarUpdate({
    enabled: true,
    authenticated: true,
    active: true,
    running: true,
    ...taskbarInput(clock),
  });
  return `${step}|${progress ?? ''}`;
}

/**
 * The timer's values as the desktop host shows them (mini timer, tray, taskbar). A registered
 * study-cycle step takes precedence over the engine's own clock. `categoryName` gives the display
 * name of a category id, or null when the id is unknown.
 */
export function desktopSummary(
  input: SummaryInput,
  t: Translate,
  categoryName: (categoryId: string) => string | null,
): DesktopSummary {
  const step = openCycleStep(input.activeCycle);
  const cycle = step ? input.activeCycle : null;
  const pomodoro = input.mode === 'pomodoro';
  const active = input.hasTimerSession;
  const running = cycle ? cycle.isRunning : input.isRunning;

  const { shownSeconds, clockDirection, totalSeconds } = shownClock(input);
  const isBreak = step ? isBreakStep(step) : pomodoro && isBreakPhase(input.phase);

  let stage: string | null = null;
  if (cycle) stage = `${cycle.index + 1}/${cycle.items.length}`;
  else if (pomodoro && input.totalSessions > 1) stage = `${input.currentSession}/${input.totalSessions}`;

  const phaseLabel = t(phaseLabelKey(input.phase));
  const stepText = step ? stepLabel(step) : '';

  let status: string;
  if (!active) status = t('desktop.miniTimerIdle');
  else if (!running) status = t('desktop.trayPaused');
  else if (step) status = stepText;
  else if (isBreak) status = phaseLabel;
  else status = t(pomodoro ? 'timer.phaseFocus' : modeLabelKey(input.mode));

  let context: string | null = null;
  if (cycle) context = cycle.name;
  else if (input.activeTaskTitle) context = input.activeTaskTitle;
  else if (input.categoryId && categoryName(input.categoryId)) context = categoryName(input.categoryId);
  else if (isBreak) context = phaseLabel;

  let trayStatus: string;
  if (!active) trayStatus = t('desktop.trayIdle');
  else {
    let head: string;
    if (!running) head = t('desktop.trayPaused');
    else if (step) head = stepText;
    else if (isBreak) head = t('desktop.trayBreak');
    else if (input.mode === 'free') head = t('timer.freeMode');
    else head = t('desktop.trayFocus');
    const shown = Math.max(0, shownSeconds);
    trayStatus = `${head} — ${formatClock(Math.floor(shown / 10) * 10)}`;
  }

  return {
    active,
    running,
    shownSeconds,
    isBreak,
    clockDirection,
    totalSeconds,
    canSkip: Boolean(step) || (pomodoro && input.pomodoroVisible),
    stage,
    status,
    context,
    trayStatus,
  };
}

/** The clock values of a mini timer snapshot taken at `capturedAt`. */
export function clockCapture(
  summary: Pick<DesktopSummary, 'shownSeconds' | 'running' | 'clockDirection'>,
  capturedAt: number,
): { displaySeconds: number; capturedAt: number; deadlineAt: number | null } {
  const displaySeconds = Math.max(0, summary.shownSeconds);
  const counting = summary.running && summary.clockDirection === 'down';
  return { displaySeconds, capturedAt, deadlineAt: counting ? capturedAt + displaySeconds * 1000 : null };
}

/** Bookkeeping behind `sessionKey`: the number grows each time a session becomes active. */
export interface SessionKeyBook {
  userId: string | null;
  active: boolean;
  sequence: number;
}

export function nextSessionKeyBook(
  book: SessionKeyBook | null,
  userId: string | null,
  active: boolean,
): SessionKeyBook {
  const current: SessionKeyBook =
    book && book.userId === userId ? book : { userId, active: false, sequence: 0 };
  if (active && !current.active) return { userId, active: true, sequence: current.sequence + 1 };
  if (!active && current.active) return { ...current, active: false };
  return current;
}

export function sessionKey(book: SessionKeyBook): string {
  return `${book.userId ?? 'signed-out'}:${book.sequence}`;
}

/** Looks a category id up in the list and gives its display name, or null when it is not there. */
export function categoryNameById(
  categories: readonly { id: string; name: string }[],
  displayName: (name: string) => string,
): (categoryId: string) => string | null {
  return (categoryId) => {
    const found = categories.find((category) => category.id === categoryId);
    return found ? displayName(found.name) : null;
  };
}

/** The mini timer's button and idle labels in the current language. */
export function miniTimerLabels(t: Translate): MiniTimerLabels {
  return {
    idle: t('desktop.miniTimerIdle'),
    pause: t('timer.pause'),
    resume: t('timer.continue'),
    skip: t('desktop.miniTimerSkip'),
    hide: t('desktop.miniTimerHide'),
  };
}

/** What the taskbar progress is computed from: a bounded clock, what is left of it, and its length. */
export function taskbarInput(
  summary: Pick<DesktopSummary, 'clockDirection' | 'shownSeconds' | 'totalSeconds'>,
): { bounded: boolean; remaining: number; total: number } {
  return {
    bounded: summary.clockDirection === 'down',
    remaining: summary.shownSeconds,
    total: summary.totalSeconds,
  };
}
