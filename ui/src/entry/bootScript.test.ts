import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { PUBLIC_PATHS } from './publicPaths';

// The boot script is inline in index.html; the tests run that very text.
const html = readFileSync(resolve(__dirname, '../../index.html'), 'utf8');
const bootSource = /<script id="veltumo-boot">([\s\S]*?)<\/script>/.exec(html)?.[1] ?? '';

function boot(address: string): DOMTokenList {
  document.documentElement.className = '';
  window.history.replaceState(null, '', address);
  new Function(bootSource)();
  return document.documentElement.classList;
}

afterEach(() => {
  vi.restoreAllMocks();
  document.documentElement.className = '';
  window.history.replaceState(null, '', '/');
});

describe('boot script', () => {
  it('is present in the page', () => {
    expect(bootSource).toContain('app-entry');
  });

  it.each([
    ['/', false],
    ['/en', false],
    ['/en/', false],
    ['/es/descargas/', false],
    ['/sobre', false],
    ['/app', true],
    ['/reports?range=30', true],
    ['/login', true],
    ['/desktop-auth/callback', true],
    ['/?code=abc', true],
    ['/?token_hash=x&type=magiclink', true],
    ['/pomodoro?error=access_denied', true],
    ['/?error_description=bad', true],
    ['/#access_token=t&refresh_token=r', true],
    ['/#type=recovery', true],
    ['/en#error=x', true],
    ['/?type=recovery', false],
    ['/#code=abc', false],
  ])('classifies %s (app entry: %s)', (address, appEntry) => {
    expect(boot(address).contains('app-entry')).toBe(appEntry);
  });

  it('applies only the stored light theme before the first paint', () => {
    window.localStorage.setItem('deep-work-theme', 'light');
    expect(boot('/app').contains('light')).toBe(true);
    window.localStorage.setItem('deep-work-theme', 'ocean');
    const classes = boot('/app');
    expect(classes.contains('light')).toBe(false);
    expect(classes.contains('ocean')).toBe(false);
  });

  it('stays dark and still classifies when local storage cannot be read', () => {
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new Error('denied');
    });
    const classes = boot('/app');
    expect(classes.contains('light')).toBe(false);
    expect(classes.contains('app-entry')).toBe(true);
  });

  it('knows the same public paths as the entry module', () => {
    const listed = /var publicPaths = \[([\s\S]*?)\];/.exec(bootSource)?.[1] ?? '';
    const paths = [...listed.matchAll(/'([^']*)'/g)].map((m) => m[1]);
    expect(paths).toEqual([...PUBLIC_PATHS]);
  });

  it('declares the page basics', () => {
    const doc = new DOMParser().parseFromString(html, 'text/html');
    expect(doc.documentElement.getAttribute('lang')).toBe('pt-BR');
    expect(doc.body.classList.contains('bg-cream')).toBe(true);
    expect(doc.getElementById('root')?.childElementCount).toBe(0);
    expect(doc.querySelector('link[rel="icon"]')?.getAttribute('href')).toBe('/favicon.svg');
  });
});
