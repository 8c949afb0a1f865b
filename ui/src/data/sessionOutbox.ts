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
const FOREIGN_KEY_VIOLATION = '23503';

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
  /**
   * Sends what waits now and again whenever the browser comes back online; returns the stop, which also
   * ends a run under way after its current request, so nothing goes out once the user has changed.
   */
  start: () => () => void;
}

export interface SessionOutboxOptions {
  userId: string;
  insert?: (row: FocusSessionInsert) => Promise<WriteOutcome>;
  storage?: Storage;
}

/**
 * The row policy (403) and the category reference (23503) refuse a session whose category was deleted
 * while it waited; the session itself is still worth keeping.
 */
function refusedForCategory(row: FocusSessionInsert, outcome: WriteOutcome): boolean {
  if (row.category_id === null || classifyFailure(outcome) !== 'drop') return false;
  return outcome.status === 403 || outcome.error?.code === FOREIGN_KEY_VIOLATION;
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

  function replace(row: FocusSessionInsert, next: FocusSessionInsert): void {
    write(read().map((waiting) => (sameSession(waiting, row) ? next : waiting)));
  }

  let stopped = false;

  /** Inserts a row; one refused for its category goes once more without it. */
  async function send(row: FocusSessionInsert): Promise<{ outcome: WriteOutcome; sent: FocusSessionInsert }> {
    const outcome = await insert(row);
    if (stopped || !outcome.error || !refusedForCategory(row, outcome)) return { outcome, sent: row };
    const sent = { ...row, category_id: null };
    return { outcome: await insert(sent), sent };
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
      if (stopped) return;
      const { outcome, sent } = await send(row);
      // An answer that arrives after the stop may be about a sign-in that has ended: keep the row.
      if (stopped && outcome.error) return;
      if (outcome.error) {
        const kind = classifyFailure(outcome);
        if (kind === 'retry') {
          if (sent !== row) replace(row, sent);
          return;
        }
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
    const { outcome, sent } = await send(row);
    if (!outcome.error) {
      if (!stopped && read().length > 0) void flush();
      return { data: null, error: null };
    }
    const kind = classifyFailure(outcome);
    if (kind === 'stored') return { data: null, error: null };
    if (kind === 'retry') keep(sent);
    else refused(outcome);
    return { data: null, error: outcome.error };
  }

  function start(): () => void {
    stopped = false;
    const online = () => void flush();
    window.addEventListener('online', online);
    void flush();
    return () => {
      stopped = true;
      window.removeEventListener('online', online);
    };
  }

  return { submit, flush, pending: read, start };
}
