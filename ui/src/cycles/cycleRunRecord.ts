import { isValidTimestamp } from '../timer/clock';

export const CYCLE_RECORD_SCHEMA_VERSION = 2;

/**
 * Where the user is in the cycle last opened in the player ("deepwork_cycle_state", one per user).
 * Writes made by a jump or a reset carry only the position fields and `savedAt`.
 */
export interface CycleRunRecord {
  cycleId: string;
  currentStepIndex: number;
  secondsLeft: number;
  completedIndexes: number[];
  isRunning?: boolean;
  endsAt?: number | null;
  startAt?: number | null;
  schemaVersion?: number;
  savedAt: number;
}

export interface CyclePosition {
  cycleId: string;
  index: number;
  secondsLeft: number;
  completed: readonly number[];
}

export function reducedRecord(position: CyclePosition, now: number): CycleRunRecord {
  return {
    cycleId: position.cycleId,
    currentStepIndex: position.index,
    secondsLeft: position.secondsLeft,
    completedIndexes: [...position.completed],
    savedAt: now,
  };
}

export function fullRecord(
  position: CyclePosition & { isRunning: boolean; endsAt: number | null; startAt: number | null },
  now: number,
): CycleRunRecord {
  return {
    ...reducedRecord(position, now),
    isRunning: position.isRunning,
    endsAt: position.isRunning ? position.endsAt : null,
    startAt: position.isRunning ? position.startAt : null,
    schemaVersion: CYCLE_RECORD_SCHEMA_VERSION,
    savedAt: now,
  };
}

function finiteNumber(value: unknown): number | null {
  return typeof value === 'number' && Number.isFinite(value) ? value : null;
}

/** The stored record, or null when it is missing or unreadable. */
export function parseCycleRunRecord(text: string | null): CycleRunRecord | null {
  if (!text) return null;
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return null;
  }
  if (!value || typeof value !== 'object') return null;
  const raw = value as Record<string, unknown>;
  if (typeof raw.cycleId !== 'string' || !raw.cycleId) return null;
  const completed = Array.isArray(raw.completedIndexes)
    ? raw.completedIndexes.filter((entry): entry is number => Number.isInteger(entry))
    : [];
  return {
    cycleId: raw.cycleId,
    currentStepIndex: finiteNumber(raw.currentStepIndex) ?? 0,
    secondsLeft: finiteNumber(raw.secondsLeft) ?? -1,
    completedIndexes: completed,
    isRunning: raw.isRunning === true,
    endsAt: isValidTimestamp(raw.endsAt) ? raw.endsAt : null,
    startAt: isValidTimestamp(raw.startAt) ? raw.startAt : null,
    schemaVersion: finiteNumber(raw.schemaVersion) ?? undefined,
    savedAt: finiteNumber(raw.savedAt) ?? 0,
  };
}
