import type {
  ActiveStudyCycle,
  PomodoroPrimaryAction,
  PomodoroSessionView,
  PomodoroCycleCompletion,
  QueueCompletion,
  TimerMode,
  PomodoroPhase,
} from '../../contexts/timer/timerTypes';
import { openCycleStep } from '../../timer/sessionView';
import { phaseLabelKey } from '../../timer/timerLabels';
import { isBreakPhase } from '../../timer/timerSettings';

/** The main button's label on the timer page and in the floating window, from the Pomodoro primary action. */
export function primaryActionLabelKey(action: PomodoroPrimaryAction): string {
  if (action === 'start_focus') return 'timer.startNextFocus';
  if (action === 'start_break') return 'timer.startBreak';
  if (action === 'pause') return 'timer.pause';
  return 'timer.continue';
}

export type FloatingAction =
  | 'cycleSkip'
  | 'cyclePause'
  | 'cycleStart'
  | 'skipPhase'
  | 'finishEarly'
  | 'primary'
  | 'pause'
  | 'start';

export interface FloatingButton {
  labelKey: string;
  action: FloatingAction;
}

export type FloatingContent =
  | { kind: 'cycleComplete'; completion: PomodoroCycleCompletion }
  | { kind: 'plannedComplete'; completion: QueueCompletion }
  | {
      kind: 'live';
      /** "i/n"; two-digit numbers for a study-cycle step. */
      stage: string | null;
      context: string;
      left: FloatingButton | null;
      main: FloatingButton;
    };

export interface FloatingInput {
  mode: TimerMode;
  phase: PomodoroPhase;
  isRunning: boolean;
  /** A count mode has elapsed time, a countdown target, or runs. */
  countInProgress: boolean;
  activeCycle: ActiveStudyCycle | null;
  pomodoroSession: Pick<
    PomodoroSessionView,
    'status' | 'primaryAction' | 'currentSession' | 'totalSessions' | 'pendingTransition'
  >;
  pomodoroCycleCompletion: PomodoroCycleCompletion | null;
  queueCompletion: QueueCompletion | null;
  /** Task title, else category name, else the phase or mode label. */
  fallbackContext: string;
}

const SKIP_BREAK_STATUSES = new Set(['focus_complete', 'break_ready', 'break_running', 'break_paused']);
const two = (n: number) => String(n).padStart(2, '0');

/** What the browser's floating mini timer shows, in its order of precedence. */
export function floatingContent(input: FloatingInput, t: (key: string) => string): FloatingContent {
  if (input.pomodoroCycleCompletion) return { kind: 'cycleComplete', completion: input.pomodoroCycleCompletion };
  if (input.queueCompletion) return { kind: 'plannedComplete', completion: input.queueCompletion };

  const cycle = input.activeCycle;
  const step = openCycleStep(cycle);
  const session = input.pomodoroSession;
  const pomodoro = input.mode === 'pomodoro';

  if (step && cycle) {
    return {
      kind: 'live',
      stage: `${two(cycle.index + 1)}/${two(cycle.items.length)}`,
      context: cycle.name || t('timer.studyCycle'),
      left: { labelKey: 'cycles.completeStep', action: 'cycleSkip' },
      main: cycle.isRunning
        ? { labelKey: 'timer.pause', action: 'cyclePause' }
        : { labelKey: 'timer.continue', action: 'cycleStart' },
    };
  }

  const stage = pomodoro && session.totalSessions > 1 ? `${session.currentSession}/${session.totalSessions}` : null;
  const sessionStage = [t('timer.session'), stage].filter(Boolean).join(' ');
  let context = input.fallbackContext;
  if (pomodoro && (session.status === 'focus_complete' || session.status === 'break_complete')) {
    const next = session.pendingTransition?.nextPhase ?? (session.status === 'focus_complete' ? 'short_break' : 'work');
    context = `${t(phaseLabelKey(next))} · ${sessionStage}`;
  } else if (pomodoro && isBreakPhase(input.phase)) {
    context = `${t('cycles.upNext')} · ${sessionStage}`;
  }

  let left: FloatingButton | null = null;
  if (pomodoro && SKIP_BREAK_STATUSES.has(session.status)) left = { labelKey: 'timer.skipBreak', action: 'skipPhase' };
  else if (
    (!pomodoro && input.countInProgress) ||
    (pomodoro && (session.status === 'focus_running' || session.status === 'focus_paused'))
  ) {
    left = { labelKey: 'timer.complete', action: 'finishEarly' };
  }

  let main: FloatingButton;
  if (pomodoro) main = { labelKey: primaryActionLabelKey(session.primaryAction), action: 'primary' };
  else if (input.isRunning) main = { labelKey: 'timer.pause', action: 'pause' };
  else main = { labelKey: 'timer.continue', action: 'start' };

  return { kind: 'live', stage, context, left, main };
}
