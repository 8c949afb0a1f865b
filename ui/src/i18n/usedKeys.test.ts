import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { describe, expect, it } from 'vitest';
import { DICTIONARIES } from './dictionaries';

function sources(dir: string): string[] {
  return readdirSync(dir).flatMap((name) => {
    const path = join(dir, name);
    if (statSync(path).isDirectory()) return sources(path);
    return /\.(ts|tsx)$/.test(name) && !/\.test\.tsx?$/.test(name) ? [path] : [];
  });
}

// Keys written literally in the source: t('ns.key'), labelKey: 'ns.key', titleKey="ns.key", a count's
// words one: 'ns.key' and many: 'ns.key'.
const KEY_PATTERNS = [
  /\bt\(\s*'([A-Za-z]+\.[\w.]+)'/g,
  /labelKey: '([A-Za-z]+\.[\w.]+)'/g,
  /titleKey="([A-Za-z]+\.[\w.]+)"/g,
  /\? '((?:auth|account|common|nav|navShort)\.[\w.]+)'/g,
  /(?:one|many): '([A-Za-z]+\.[\w.]+)'/g,
];

describe('keys used by the screens', () => {
  const root = resolve(__dirname, '..');
  const used = new Set<string>();
  for (const file of sources(root)) {
    const text = readFileSync(file, 'utf8');
    for (const pattern of KEY_PATTERNS) for (const match of text.matchAll(pattern)) used.add(match[1]!);
  }

  it('finds the literal keys', () => {
    expect(used.size).toBeGreaterThan(50);
  });

  it('exist in all three dictionaries', () => {
    const missing: string[] = [];
    for (const key of used) {
      for (const language of ['en', 'pt', 'es'] as const) {
        let node: unknown = DICTIONARIES[language];
        for (const step of key.split('.')) node = (node as Record<string, unknown> | undefined)?.[step];
        if (typeof node !== 'string') missing.push(`${language}:${key}`);
      }
    }
    expect(missing).toEqual([]);
  });
});
