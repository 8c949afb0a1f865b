import type { ActiveStudyCycle, PomodoroPhase, StudyCycleStep, TimerMode } from '../../contexts/timer/timerTypes';

export function modeLabelKey(mode: TimerMode): string {
  if (mode === 'stopwatch') return 'timer.timerMode';
  if (mode === 'free') return 'timer.freeMode';
  return 'timer.pomodoro';
}

export function phaseLabelKey(phase: PomodoroPhase): string {
  if (phase === 'short_break') return 'timer.phaseShortBreak';
  if (phase === 'long_break') return 'timer.phaseLongBreak';
  return 'timer.phaseFocus';
}

export function isBreakPhase(phase: PomodoroPhase): boolean {
  return phase === 'short_break' || phase === 'long_break';
}

/** The open step of a registered study cycle, if any. */
export function currentStep(cycle: ActiveStudyCycle | null): StudyCycleStep | null {
  if (!cycle) return null;
  return cycle.items[cycle.index] ?? null;
}

export function isBreakStep(step: StudyCycleStep): boolean {
  return step.type === 'short_break' || step.type === 'long_break';
}

export function stepLabel(step: StudyCycleStep): string {
  return typeof step.label === 'string' ? step.label : '';
}
