import type { QueueEntry, TimerSettings } from '../contexts/timer/timerTypes';

function positive(value: unknown): value is number {
  return typeof value === 'number' && Number.isFinite(value) && value > 0;
}

/**
 * Turns a planned length into work blocks separated by short breaks. Short plans (under 30 minutes)
 * are one block; the last block takes whatever remains; queues never hold long breaks.
 */
export function buildPomodoroQueue(
  targetMinutes: unknown,
  settings: Pick<TimerSettings, 'workMinutes' | 'shortBreakMinutes'>,
): QueueEntry[] {
  const work = positive(settings.workMinutes) ? settings.workMinutes : 25;
  const rest = positive(settings.shortBreakMinutes) ? settings.shortBreakMinutes : 5;
  const total = positive(targetMinutes) ? Math.round(targetMinutes) : 0;
  if (total === 0) return [];
  if (total < 30) return [{ phase: 'work', minutes: total }];
  const queue: QueueEntry[] = [];
  let left = total;
  while (left > 0) {
    const block = Math.min(work, left);
    queue.push({ phase: 'work', minutes: block });
    left -= block;
    if (left > 0) queue.push({ phase: 'short_break', minutes: rest });
  }
  return queue;
}

/** Sum of the work minutes of a queue. */
export function queueWorkMinutes(queue: readonly QueueEntry[]): number {
  return queue.reduce((sum, entry) => (entry.phase === 'work' ? sum + entry.minutes : sum), 0);
}
