import { describe, expect, it } from 'vitest';
import { loginPathFor, rootRedirectTarget, sanitizeNext } from './sanitizeNext';

describe('sanitizing the next target', () => {
  it.each([
    ['/reports?range=30', '/reports?range=30'],
    ['/timer#top', '/timer#top'],
    ['/weekly-tasks', '/weekly-tasks'],
    ['/app/', '/app'],
    ['/reports/../app', '/app'],
    ['//evil.example/app', '/app'],
    ['/\\evil.example', '/app'],
    ['https://evil.example/app', '/app'],
    ['app', '/app'],
    ['/settings', '/app'],
    ['/login', '/app'],
    ['/reset-password', '/app'],
    ['/%2F%2Fevil.example', '/app'],
    ['', '/app'],
    [null, '/app'],
    [42, '/app'],
  ])('%j → %s', (input, want) => {
    expect(sanitizeNext(input)).toBe(want);
  });

  it('keeps query and fragment of an allowed target verbatim', () => {
    expect(sanitizeNext('/daily-planner?a=1&b=%20x#done')).toBe('/daily-planner?a=1&b=%20x#done');
  });

  it('builds the sign-in address that leads back', () => {
    expect(loginPathFor('/reports', '?range=30')).toBe('/login?next=%2Freports%3Frange%3D30');
    expect(loginPathFor('/nowhere', '')).toBe('/login?next=%2Fapp');
  });
});

describe('the root redirect', () => {
  it.each([
    ['', '', '/app'],
    ['?x=1', '', '/app?x=1'],
    ['?x=1', '#type=recovery&access_token=t', '/reset-password?x=1#type=recovery&access_token=t'],
    ['?error=access_denied', '', '/login?error=access_denied'],
    ['', '#error_description=expired', '/login#error_description=expired'],
    ['', '#type=signup', '/app#type=signup'],
  ])('query %j, fragment %j → %s', (search, hash, want) => {
    expect(rootRedirectTarget(search, hash)).toBe(want);
  });
});
