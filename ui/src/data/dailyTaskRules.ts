import type { Priority, Subtask } from './types';

/** A daily task as the screens read it. */
export interface DailyTask {
  id: string;
  title: string;
  is_completed: boolean;
  notes: string | null;
  priority: string | null;
  subtasks: unknown;
  created_at: string;
}

export const NOTE_LIMIT = 140;

/** "P1", "P2" and "P3" stay; anything else reads as "P3". */
export function readPriority(value: unknown): Priority {
  return value === 'P1' || value === 'P2' || value === 'P3' ? value : 'P3';
}

/** The first 140 characters, trimmed; empty is null. */
export function readNote(value: unknown): string | null {
  const note = (typeof value === 'string' ? value : '').slice(0, NOTE_LIMIT).trim();
  return note === '' ? null : note;
}

function newId(): string {
  return crypto.randomUUID();
}

/** Only elements with non-empty text are kept; each gets an id (its own or a new one) and a done flag. */
export function readSubtasks(value: unknown): Subtask[] {
  if (!Array.isArray(value)) return [];
  return value.flatMap((entry: unknown) => {
    if (!entry || typeof entry !== 'object') return [];
    const { id, text, done } = entry as Record<string, unknown>;
    if (typeof text !== 'string' || text.trim() === '') return [];
    return [{ id: typeof id === 'string' && id ? id : newId(), text: text.trim(), done: Boolean(done) }];
  });
}

export function newSubtask(text: string): Subtask {
  return { id: newId(), text: text.trim(), done: false };
}
