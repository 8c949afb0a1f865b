import { insertFocusSession, type FocusSessionInsert, type WriteOutcome } from './focusSessions';
import { logBackendError, type DataError } from './profiles';

/**
 * Recorded focus sessions whose insert failed on the way (no answer, or a server fault) wait here, one
 * list per user in local storage, until the backend has them. The database stores a session once per
 * owner, type and start instant, so sending one again after a lost answer never makes a copy.
 */

export const OUTBOX_KEY_BASE = 'veltumo:focus-session-outbox';

export function outboxKey(userId: string): string {
  return `${OUTBOX_KEY_BASE}:user:${userId}`;
}

/** What a failed insert means for the session. */
export type FailureKind = 'stored' | 'retry' | 'drop';

const UNIQUE_VIOLATION = '23505';

/**
 * A duplicate is a session the database already holds. No answer, a server fault, a lapsed sign-in, a
 * timeout or a rate limit may pass: the session is kept. Anything else the server refused as invalid
 * and would refuse again.
 */
export function classifyFailure({ error, status }: WriteOutcome): FailureKind {
  if (error?.code === UNIQUE_VIOLATION) return 'stored';
  if (!status || status >= 500 || status === 401 || status === 408 || status === 429) return 'retry';
  return 'drop';
}

export interface SubmitResult {
  data: null;
  error: DataError | null;
}

export interface SessionOutbox {
  /** Inserts a session; keeps it for later when the insert may succeed another time. */
  submit: (row: FocusSessionInsert) => Promise<SubmitResult>;
  /** Sends the waiting sessions in order; stops at the first that cannot get through yet. */
  flush: () => Promise<void>;
  /** The sessions still waiting. */
  pending: () => FocusSessionInsert[];
  /** Sends what waits now and again whenever the browser comes back online; returns the stop. */
  start: () => () => void;
}

export interface SessionOutboxOptions {
  userId: string;
  insert?: (row: FocusSessionInsert) => Promise<WriteOutcome>;
  storage?: Storage;
}

function sameSession(a: FocusSessionInsert, b: FocusSessionInsert): boolean {
  return a.session_type === b.session_type && Date.parse(a.started_at) === Date.parse(b.started_at);
}

function isStoredRow(value: unknown): value is FocusSessionInsert {
  if (!value || typeof value !== 'object') return false;
  const row = value as Record<string, unknown>;
  return (
    typeof row.user_id === 'string' &&
    typeof row.session_type === 'string' &&
    typeof row.started_at === 'string' &&
    typeof row.ended_at === 'string' &&
    typeof row.duration_minutes === 'number'
  );
}

export function createSessionOutbox({
  userId,
  insert = insertFocusSession,
  storage = window.localStorage,
}: SessionOutboxOptions): SessionOutbox {
  const key = outboxKey(userId);

  function read(): FocusSessionInsert[] {
    try {
      const parsed: unknown = JSON.parse(storage.getItem(key) ?? '[]');
      return Array.isArray(parsed) ? parsed.filter(isStoredRow).filter((row) => row.user_id === userId) : [];
    } catch {
      return [];
    }
  }

  function write(rows: FocusSessionInsert[]): void {
    try {
      if (rows.length === 0) storage.removeItem(key);
      else storage.setItem(key, JSON.stringify(rows));
    } catch (reason) {
      console.error('[Veltumo] Could not keep unsent focus sessions.', reason);
    }
  }

  // Always re-read before changing: a session may have been added while a request was under way.
  function keep(row: FocusSessionInsert): void {
    const rows = read();
    if (!rows.some((waiting) => sameSession(waiting, row))) write([...rows, row]);
  }

  function remove(row: FocusSessionInsert): void {
    write(read().filter((waiting) => !sameSession(waiting, row)));
  }

  function refused(outcome: WriteOutcome): void {
    logBackendError('[Veltumo] The backend refused a focus session; it is not sent again.', {
      message: outcome.error?.message ?? `status ${outcome.status}`,
      details: outcome.error?.details,
      hint: outcome.error?.hint,
      code: outcome.error?.code,
    });
  }

  async function drain(): Promise<void> {
    for (const row of read()) {
      const outcome = await insert(row);
      if (outcome.error) {
        const kind = classifyFailure(outcome);
        if (kind === 'retry') return;
        if (kind === 'drop') refused(outcome);
      }
      remove(row);
    }
  }

  // One flush at a time; a request for another while one runs makes it go round once more.
  let running: Promise<void> | null = null;
  let again = false;

  function flush(): Promise<void> {
    if (running) {
      again = true;
      return running;
    }
    running = (async () => {
      try {
        do {
          again = false;
          await drain();
        } while (again);
      } finally {
        running = null;
      }
    })();
    return running;
  }

  async function submit(row: FocusSessionInsert): Promise<SubmitResult> {
    const outcome = await insert(row);
    if (!outcome.error) {
      if (read().length > 0) void flush();
      return { data: null, error: null };
    }
    const kind = classifyFailure(outcome);
    if (kind === 'stored') return { data: null, error: null };
    if (kind === 'retry') keep(row);
    else refused(outcome);
    return { data: null, error: outcome.error };
  }

  function start(): () => void {
    const online = () => void flush();
    window.addEventListener('online', online);
    void flush();
    return () => window.removeEventListener('online', online);
  }

  return { submit, flush, pending: read, start };
}
