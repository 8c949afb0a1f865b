import type { PomodoroPhase, QueueEntry, TimerSettings } from '../contexts/timer/timerTypes';

export const DEFAULT_SETTINGS: TimerSettings = {
  workMinutes: 50,
  shortBreakMinutes: 10,
  longBreakMinutes: 25,
  longBreakInterval: 4,
  stopwatchMinutes: 50,
};

const FIELDS = Object.keys(DEFAULT_SETTINGS) as (keyof TimerSettings)[];

/**
 * Each stored field counts only when it is a finite number of at least 1 (then rounded); anything else,
 * or an unreadable record, gives that field's default. Ranges are the editor's concern.
 */
export function normalizeSettings(raw: unknown): TimerSettings {
  const record = raw !== null && typeof raw === 'object' ? (raw as Record<string, unknown>) : {};
  const settings = { ...DEFAULT_SETTINGS };
  for (const field of FIELDS) {
    const value = record[field];
    if (typeof value === 'number' && Number.isFinite(value) && value >= 1) {
      settings[field] = Math.round(value);
    }
  }
  return settings;
}

export function parseSettings(text: string | null): TimerSettings {
  if (text === null) return { ...DEFAULT_SETTINGS };
  try {
    return normalizeSettings(JSON.parse(text));
  } catch {
    return { ...DEFAULT_SETTINGS };
  }
}

/** Length of a phase from the settings alone, in seconds. */
export function settingsPhaseSeconds(settings: TimerSettings, phase: PomodoroPhase): number {
  if (phase === 'short_break') return settings.shortBreakMinutes * 60;
  if (phase === 'long_break') return settings.longBreakMinutes * 60;
  return settings.workMinutes * 60;
}

/** Length of a phase: the queue entry's minutes when that entry is of the phase asked for. */
export function phaseSeconds(
  settings: TimerSettings,
  queue: readonly QueueEntry[] | null,
  index: number,
  phase: PomodoroPhase,
): number {
  const entry = queue?.[index];
  if (entry && entry.phase === phase) return entry.minutes * 60;
  return settingsPhaseSeconds(settings, phase);
}

export function isBreakPhase(phase: PomodoroPhase): boolean {
  return phase === 'short_break' || phase === 'long_break';
}
