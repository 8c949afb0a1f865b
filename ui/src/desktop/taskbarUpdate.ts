import type { TaskbarProgressUpdate } from './records';

export interface TaskbarInputs {
  enabled: boolean;
  authenticated: boolean;
  active: boolean;
  /** The clock counts down. */
  bounded: boolean;
  running: boolean;
  /** Shown seconds. */
  remaining: number;
  /** Seconds of the whole phase or step; 0 when none. */
  total: number;
}

export const TASKBAR_NONE: TaskbarProgressUpdate = { state: 'none', progress: null };

/** The taskbar button's progress: how much of a bounded phase has run, paused style while paused. */
export function taskbarUpdate(inputs: TaskbarInputs): TaskbarProgressUpdate {
  const { enabled, authenticated, active, bounded, total } = inputs;
  if (!enabled || !authenticated || !active || !bounded || !(total > 0)) return TASKBAR_NONE;
  const left = Math.min(Math.max(inputs.remaining, 0), total);
  // Halves round upward, as Math.round does for positive values.
  const progress = Math.round(((total - left) / total) * 100);
  return { state: inputs.running ? 'normal' : 'paused', progress };
}
