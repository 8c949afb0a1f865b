import type { StudyCycleStep, TimerContextValue } from '../../contexts/timer/timerTypes';
import { hasTimerSession, openCycleStep } from '../../timer/sessionView';
import { isBreakStep, modeLabelKey, phaseLabelKey, stepLabel } from '../../timer/timerLabels';
import { isBreakPhase } from '../../timer/timerSettings';

export type SummaryInput = Pick<
  TimerContextValue,
  | 'mode'
  | 'phase'
  | 'isRunning'
  | 'secondsLeft'
  | 'secondsElapsed'
  | 'freeCountdownTarget'
  | 'activeCycle'
  | 'activeTaskTitle'
  | 'pomodoroSession'
  | 'stopwatchDisplaySeconds'
>;

/** What the strip and the floating mini timer show; the open study-cycle step takes precedence. */
export interface TimerSummary {
  step: StudyCycleStep | null;
  /** A timer session exists. */
  active: boolean;
  running: boolean;
  shownSeconds: number;
  isBreak: boolean;
  status: string;
  /** "i/n", or null when there is no stage to show. */
  stage: string | null;
  /** Step label, task title, category name, else the phase or mode label. */
  title: string;
  /** Cycle name, task title, category name, else the phase or mode label. */
  context: string;
}

type Translate = (key: string) => string;

/** A session exists while a step is open, a count mode is in use, or a Pomodoro session is visible. */
export function timerSessionExists(input: SummaryInput): boolean {
  return hasTimerSession({
    activeCycle: input.activeCycle,
    mode: input.mode,
    isRunning: input.isRunning,
    hasElapsed: input.secondsElapsed > 0,
    freeCountdownTarget: input.freeCountdownTarget,
    pomodoroVisible: input.pomodoroSession.isVisible,
  });
}

export function summarizeTimer(input: SummaryInput, categoryName: string | null, t: Translate): TimerSummary {
  const cycle = input.activeCycle;
  const step = openCycleStep(cycle);
  const running = step ? Boolean(cycle?.isRunning) : input.isRunning;
  const shownSeconds = step
    ? (cycle?.secondsLeft ?? 0)
    : input.mode === 'pomodoro'
      ? input.secondsLeft
      : input.stopwatchDisplaySeconds;
  const isBreak = step ? isBreakStep(step) : input.mode === 'pomodoro' && isBreakPhase(input.phase);
  const fallbackLabel = t(input.mode === 'pomodoro' ? phaseLabelKey(input.phase) : modeLabelKey(input.mode));

  let status: string;
  const pomodoroStatus = input.pomodoroSession.status;
  if (!step && input.mode === 'pomodoro' && pomodoroStatus === 'focus_complete') status = t('timer.focusComplete');
  else if (!step && input.mode === 'pomodoro' && pomodoroStatus === 'break_complete') status = t('timer.breakComplete');
  else if (!running) status = t('timer.paused');
  else if (step) status = stepLabel(step);
  else if (isBreak) status = t(phaseLabelKey(input.phase));
  else status = t(input.mode === 'pomodoro' ? 'timer.phaseFocus' : modeLabelKey(input.mode));

  let stage: string | null = null;
  if (step && cycle) stage = `${cycle.index + 1}/${cycle.items.length}`;
  else if (input.mode === 'pomodoro' && input.pomodoroSession.totalSessions > 1) {
    stage = `${input.pomodoroSession.currentSession}/${input.pomodoroSession.totalSessions}`;
  }

  const taskOrCategory = input.activeTaskTitle || categoryName || '';
  return {
    step,
    active: timerSessionExists(input),
    running,
    shownSeconds: Math.max(0, shownSeconds),
    isBreak,
    status,
    stage,
    title: (step ? stepLabel(step) : '') || taskOrCategory || fallbackLabel,
    context: (step ? (cycle?.name ?? '') : '') || taskOrCategory || fallbackLabel,
  };
}
