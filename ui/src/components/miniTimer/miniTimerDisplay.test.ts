import { describe, expect, it } from 'vitest';
import type { MiniTimerSnapshot } from '../../desktop/records';
import { msToNextSecondEdge } from '../../timer/runningClockTimers';
import { applySnapshotLook, miniTimerClockText, resolveDisplaySeconds, secondEdgeAnchor } from './miniTimerDisplay';

const NOW = 1_800_000_000_000;

function snapshot(change: Partial<MiniTimerSnapshot>): MiniTimerSnapshot {
  return {
    authenticated: true,
    sessionKey: 'u1:1',
    active: true,
    running: true,
    canSkip: true,
    status: 'Focus',
    displaySeconds: 100,
    capturedAt: NOW - 2_500,
    deadlineAt: null,
    clockDirection: 'up',
    theme: 'dark',
    language: 'en',
    labels: { idle: 'Ready', pause: 'Pause', resume: 'Continue', skip: 'Skip', hide: 'Hide' },
    ...change,
  };
}

describe('the mini timer clock between snapshots', () => {
  it.each([
    { name: 'counting up from a capture 2.5 s ago', snap: snapshot({}), text: '01:42' },
    { name: 'counting down to a deadline 1.2 s ahead', snap: snapshot({ clockDirection: 'down', deadlineAt: NOW + 1_200 }), text: '00:02' },
    { name: 'a deadline already passed', snap: snapshot({ clockDirection: 'down', deadlineAt: NOW - 5_000 }), text: '00:00' },
    { name: 'counting down without a deadline', snap: snapshot({ clockDirection: 'down' }), text: '01:40' },
    { name: 'paused', snap: snapshot({ running: false, displaySeconds: 3725 }), text: '1:02:05' },
    { name: 'no session', snap: snapshot({ active: false }), text: '--:--' },
    { name: 'no snapshot', snap: null, text: '--:--' },
  ])('$name shows $text', ({ snap, text }) => {
    expect(miniTimerClockText(resolveDisplaySeconds(snap, NOW))).toBe(text);
  });

  it.each([
    { name: 'counting up', snap: snapshot({}) },
    { name: 'counting down', snap: snapshot({ clockDirection: 'down', deadlineAt: NOW + 61_300 }) },
  ])('$name, the clock wakes exactly when the shown second changes', ({ snap }) => {
    const edge = NOW + msToNextSecondEdge(secondEdgeAnchor(snap), NOW);
    const shown = resolveDisplaySeconds(snap, NOW);
    expect(resolveDisplaySeconds(snap, edge - 1)).toBe(shown);
    expect(resolveDisplaySeconds(snap, edge)).not.toBe(shown);
  });

  it.each([
    { name: 'paused', snap: snapshot({ running: false }) },
    { name: 'counting down without a deadline', snap: snapshot({ clockDirection: 'down' }) },
    { name: 'no session', snap: snapshot({ active: false }) },
    { name: 'no snapshot', snap: null },
  ])('$name, the clock stands and needs no wake-up', ({ snap }) => {
    expect(secondEdgeAnchor(snap)).toBeNull();
  });

  it('takes the theme class and the document language from the snapshot', () => {
    const root = document.createElement('html');
    root.classList.add('light', 'keep');
    applySnapshotLook(root, snapshot({ theme: 'forest', language: 'pt' }));
    expect([...root.classList].sort()).toEqual(['forest', 'keep']);
    expect(root.lang).toBe('pt-BR');
    applySnapshotLook(root, snapshot({ theme: 'dark', language: 'es' }));
    expect([...root.classList]).toEqual(['keep']);
    expect(root.lang).toBe('es');
  });
});
