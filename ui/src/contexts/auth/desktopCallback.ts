import type { Session } from '@supabase/supabase-js';
import { checkCallbackQuery } from './callbackParams';
import {
  readCompleted,
  readPending,
  removePending,
  writeCompleted,
  type DesktopAuthIntent,
} from './desktopAuthRecords';

export const PENDING_MAX_AGE_MS = 86_400_000;
export const PENDING_MAX_FUTURE_MS = 60_000;

export type CallbackOutcome =
  | { kind: 'duplicate'; intent: DesktopAuthIntent | null }
  | { kind: 'rejected'; reason: string }
  | { kind: 'error'; intent: DesktopAuthIntent; reason: string; description: string | null }
  | { kind: 'success'; intent: DesktopAuthIntent; session: Session };

export interface CallbackDeps {
  now: () => number;
  exchangeCode: (code: string) => Promise<{ session: Session | null; error: unknown }>;
  sha256Hex: (text: string) => Promise<string>;
}

export async function sha256Hex(text: string): Promise<string> {
  const digest = await crypto.subtle.digest('SHA-256', new TextEncoder().encode(text));
  return Array.from(new Uint8Array(digest), (b) => b.toString(16).padStart(2, '0')).join('');
}

type UrlCheck = { ok: true; search: URLSearchParams } | { ok: false; reason: string };

function checkCallbackUrl(raw: string): UrlCheck {
  let url: URL;
  try {
    url = new URL(raw);
  } catch {
    return { ok: false, reason: 'MALFORMED_URL' };
  }
  if (url.protocol !== 'veltumo:' || url.hostname !== 'auth' || url.pathname !== '/callback') {
    return { ok: false, reason: 'ROUTE_NOT_ALLOWED' };
  }
  if (url.username || url.password || url.port || url.hash || raw.includes('#')) {
    return { ok: false, reason: 'UNEXPECTED_URL_COMPONENT' };
  }
  return { ok: true, search: url.searchParams };
}

/** Validates one deep-link callback and, when it answers a pending attempt, completes it. */
export async function completeDesktopCallback(raw: string, deps: CallbackDeps): Promise<CallbackOutcome> {
  const urlCheck = checkCallbackUrl(raw);
  if (!urlCheck.ok) return { kind: 'rejected', reason: urlCheck.reason };
  const query = checkCallbackQuery(urlCheck.search);
  if (!query.ok) return { kind: 'rejected', reason: query.reason };
  const callback = query.result;
  if (callback.type !== null && callback.type !== 'recovery' && callback.type !== 'magiclink') {
    return { kind: 'rejected', reason: 'CALLBACK_TYPE_NOT_ALLOWED' };
  }

  const fingerprint = await deps.sha256Hex(
    `${callback.code ?? ''}|${callback.error ?? ''}|${callback.flowId ?? ''}`,
  );
  const completed = readCompleted();
  if (completed && completed.fingerprint === fingerprint) {
    return { kind: 'duplicate', intent: completed.intent };
  }

  const pending = readPending();
  if (!pending) return { kind: 'rejected', reason: 'UNSOLICITED_CALLBACK' };
  const now = deps.now();
  const started = pending.startedAt;
  if (
    typeof started !== 'number' ||
    !Number.isFinite(started) ||
    now - started > PENDING_MAX_AGE_MS ||
    started - now > PENDING_MAX_FUTURE_MS
  ) {
    removePending(pending.id);
    return { kind: 'rejected', reason: 'STALE_CALLBACK' };
  }
  if (
    (callback.type === 'recovery' && pending.intent !== 'password-recovery') ||
    (callback.type === 'magiclink' && pending.intent !== 'magic-link')
  ) {
    return { kind: 'rejected', reason: 'INTENT_MISMATCH' };
  }

  if (callback.error !== null) {
    writeCompleted({ fingerprint, intent: pending.intent, completedAt: now });
    removePending(pending.id);
    return { kind: 'error', intent: pending.intent, reason: callback.error, description: callback.errorDescription };
  }

  let exchanged: { session: Session | null; error: unknown };
  try {
    exchanged = await deps.exchangeCode(callback.code ?? '');
  } catch (reason) {
    exchanged = { session: null, error: reason };
  }
  if (exchanged.error || !exchanged.session) {
    removePending(pending.id);
    return { kind: 'error', intent: pending.intent, reason: 'SESSION_EXCHANGE_FAILED', description: null };
  }
  writeCompleted({ fingerprint, intent: pending.intent, completedAt: deps.now() });
  removePending(pending.id);
  return { kind: 'success', intent: pending.intent, session: exchanged.session };
}
