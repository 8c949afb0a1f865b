import type { PomodoroPhase, StudyCycleStep, TimerMode } from '../contexts/timer/timerTypes';

const PHASE_LABELS: Record<PomodoroPhase, string> = {
  work: 'timer.phaseFocus',
  short_break: 'timer.phaseShortBreak',
  long_break: 'timer.phaseLongBreak',
};

const MODE_LABELS: Record<TimerMode, string> = {
  pomodoro: 'timer.pomodoro',
  stopwatch: 'timer.timerMode',
  free: 'timer.freeMode',
};

export function phaseLabelKey(phase: PomodoroPhase): string {
  return PHASE_LABELS[phase];
}

export function modeLabelKey(mode: TimerMode): string {
  return MODE_LABELS[mode];
}

/** A study-cycle step is a break unless it is a subject (a stored "break" is an older short break). */
export function isBreakStep(step: StudyCycleStep): boolean {
  const type = step.item_type ?? step.type;
  return type !== undefined && type !== 'subject';
}

export function stepLabel(step: StudyCycleStep): string {
  return typeof step.label === 'string' ? step.label : '';
}
