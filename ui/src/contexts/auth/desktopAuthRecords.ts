// The two local records of a desktop browser sign-in: the pending attempt and the last completed callback.

export type DesktopAuthIntent = 'oauth' | 'magic-link' | 'password-recovery';

export const PENDING_KEY = 'veltumo.desktop.auth.pending.v1';
export const COMPLETED_KEY = 'veltumo.desktop.auth.completed.v1';

export interface PendingDesktopAuth {
  id: string;
  intent: DesktopAuthIntent;
  startedAt: unknown;
}

export interface CompletedDesktopAuth {
  fingerprint: string;
  intent: DesktopAuthIntent | null;
  completedAt: number;
}

function isIntent(value: unknown): value is DesktopAuthIntent {
  return value === 'oauth' || value === 'magic-link' || value === 'password-recovery';
}

function readJson(key: string): Record<string, unknown> | null {
  try {
    const raw = window.localStorage.getItem(key);
    if (!raw) return null;
    const value: unknown = JSON.parse(raw);
    return value && typeof value === 'object' && !Array.isArray(value) ? (value as Record<string, unknown>) : null;
  } catch {
    return null;
  }
}

function writeJson(key: string, value: unknown): void {
  try {
    window.localStorage.setItem(key, JSON.stringify(value));
  } catch {
    // Storage unavailable: the attempt cannot be completed later, which the callback check reports.
  }
}

export function newAttemptId(): string {
  if (typeof crypto !== 'undefined' && typeof crypto.randomUUID === 'function') return crypto.randomUUID();
  return `${Date.now()}-${Math.random().toString(36).slice(2)}`;
}

export function readPending(): PendingDesktopAuth | null {
  const record = readJson(PENDING_KEY);
  if (!record || typeof record.id !== 'string' || !isIntent(record.intent)) return null;
  return { id: record.id, intent: record.intent, startedAt: record.startedAt };
}

export function writePending(intent: DesktopAuthIntent, now: number): PendingDesktopAuth {
  const record = { id: newAttemptId(), intent, startedAt: now };
  writeJson(PENDING_KEY, record);
  return record;
}

/** Removes the pending record only while it still belongs to the given attempt. */
export function removePending(id: string): void {
  if (readPending()?.id !== id) return;
  try {
    window.localStorage.removeItem(PENDING_KEY);
  } catch {
    // Nothing to do.
  }
}

export function readCompleted(): CompletedDesktopAuth | null {
  const record = readJson(COMPLETED_KEY);
  if (!record || typeof record.fingerprint !== 'string') return null;
  return {
    fingerprint: record.fingerprint,
    intent: isIntent(record.intent) ? record.intent : null,
    completedAt: typeof record.completedAt === 'number' ? record.completedAt : 0,
  };
}

export function writeCompleted(record: CompletedDesktopAuth): void {
  writeJson(COMPLETED_KEY, record);
}
