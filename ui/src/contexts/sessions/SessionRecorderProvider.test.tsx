import { render, waitFor } from '@testing-library/react';
import type { User } from '@supabase/supabase-js';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { outboxKey } from '../../data/sessionOutbox';
import { fakeSessionBackend, sessionRow } from '../../data/sessionOutbox.fixture';
import { useSessionRecorder, type FocusSessionRecord, type SessionRecorder } from '../timerServices';
import { recordedRow } from './recordedRow';
import { SessionRecorderProvider } from './SessionRecorderProvider';

const auth = vi.hoisted(() => ({ user: null as { id: string } | null }));
vi.mock('../auth/AuthContext', () => ({ useAuth: () => ({ user: auth.user as User | null }) }));

const session = (extra: Partial<FocusSessionRecord> = {}): FocusSessionRecord => ({
  sessionType: 'pomodoro',
  durationMinutes: 25,
  startedAt: '2026-03-02T09:00:00.000Z',
  endedAt: '2026-03-02T09:25:00.000Z',
  categoryId: 'c1',
  cycleId: null,
  ...extra,
});

function renderRecorder(backend: ReturnType<typeof fakeSessionBackend>) {
  const seen: { recorder: SessionRecorder | null } = { recorder: null };
  function Probe() {
    seen.recorder = useSessionRecorder();
    return null;
  }
  render(
    <SessionRecorderProvider insert={backend.insert}>
      <Probe />
    </SessionRecorderProvider>,
  );
  return seen;
}

beforeEach(() => {
  auth.user = { id: 'u1' };
});

describe('recorded session row', () => {
  it.each([
    [25.004, 25],
    [1 / 60, 0.02],
    [24.583333, 24.58],
    [1.005, 1.01],
    [0.004, null],
    [0, null],
    [-3, null],
    [Number.NaN, null],
  ])('stores %s minutes as %s', (minutes, stored) => {
    expect(recordedRow('u1', session({ durationMinutes: minutes }))?.duration_minutes ?? null).toBe(stored);
  });

  it('files the session under the owner, category and cycle it was recorded with', () => {
    expect(recordedRow('u1', session({ sessionType: 'cycle', cycleId: 'cy1', durationMinutes: 50 }))).toEqual({
      user_id: 'u1',
      category_id: 'c1',
      session_type: 'cycle',
      duration_minutes: 50,
      started_at: '2026-03-02T09:00:00.000Z',
      ended_at: '2026-03-02T09:25:00.000Z',
      is_manual: false,
      notes: null,
      cycle_id: 'cy1',
    });
    expect(recordedRow('u1', session({ isManual: true, notes: 'left early' }))).toMatchObject({
      is_manual: true,
      notes: 'left early',
    });
  });
});

describe('session recorder', () => {
  it('writes nothing without a signed-in user or without focus time', async () => {
    const backend = fakeSessionBackend();
    auth.user = null;
    const signedOut = renderRecorder(backend);
    expect(await signedOut.recorder!.record(session())).toEqual({ data: null, error: null });

    auth.user = { id: 'u1' };
    const signedIn = renderRecorder(backend);
    expect(await signedIn.recorder!.record(session({ durationMinutes: 0 }))).toEqual({ data: null, error: null });
    expect(backend.attempts).toBe(0);
  });

  it('answers the backend result and keeps a failed session for a later try', async () => {
    const backend = fakeSessionBackend('up');
    const seen = renderRecorder(backend);
    expect(await seen.recorder!.record(session())).toEqual({ data: null, error: null });

    backend.mode = 'fault';
    const failed = await seen.recorder!.record(session({ startedAt: '2026-03-02T10:00:00.000Z' }));
    expect(failed.error).toMatchObject({ code: 'PGRST000' });
    expect(JSON.parse(localStorage.getItem(outboxKey('u1'))!)).toHaveLength(1);
  });

  it('sends what the last run could not store as soon as it starts', async () => {
    localStorage.setItem(outboxKey('u1'), JSON.stringify([sessionRow('2026-03-01T08:00:00.000Z')]));
    const backend = fakeSessionBackend('up');
    renderRecorder(backend);
    await waitFor(() => expect(backend.rows).toHaveLength(1));
    expect(localStorage.getItem(outboxKey('u1'))).toBeNull();
  });
});
