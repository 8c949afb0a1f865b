import { describe, expect, it } from 'vitest';
import { decideEntry, type EntryView } from './entryDecision';
import type { RuntimeKind } from './runtimeKind';
import { detectRuntimeKind } from './runtimeKind';

function at(address: string) {
  const url = new URL(address, 'http://127.0.0.1');
  return { pathname: url.pathname, search: url.search, hash: url.hash };
}

describe('runtime kind', () => {
  it.each([
    [true, 'web', 'desktop'],
    [true, 'desktop', 'desktop'],
    [false, 'desktop', 'desktop'],
    [false, 'web', 'web'],
    [false, undefined, 'web'],
  ] as const)('marker %s, build target %s → %s', (marker, target, kind) => {
    expect(detectRuntimeKind(marker, target)).toBe(kind);
  });
});

describe('entry decision', () => {
  const cases: Array<[RuntimeKind, string, EntryView]> = [
    ['desktop', '/#mini-timer', 'mini-timer'],
    ['desktop', '/index.html?window=mini-timer', 'mini-timer'],
    ['desktop', '/#/mini-timer', 'app'],
    ['desktop', '/#mini-timer-x', 'app'],
    ['desktop', '/#/reports', 'app'],
    // The desktop never mounts public pages or the browser return page.
    ['desktop', '/', 'app'],
    ['desktop', '/desktop-auth/callback', 'app'],
    ['web', '/#mini-timer', 'public'],
    ['web', '/desktop-auth/callback', 'desktop-auth-callback'],
    ['web', '/desktop-auth/callback/', 'desktop-auth-callback'],
    ['web', '/', 'public'],
    ['web', '/en/', 'public'],
    ['web', '/es', 'public'],
    ['web', '/sobre/', 'public'],
    ['web', '/?code=abc', 'app'],
    ['web', '/en/#access_token=x', 'app'],
    ['web', '/es?error=denied', 'app'],
    // Only the three home pages give way to an authentication return.
    ['web', '/pomodoro?code=abc', 'public'],
    ['web', '/app', 'app'],
    ['web', '/reports?range=30', 'app'],
    ['web', '/login', 'app'],
  ];
  it.each(cases)('%s at %s mounts %s', (runtime, address, view) => {
    expect(decideEntry(runtime, at(address))).toBe(view);
  });
});
