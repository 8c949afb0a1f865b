import { describe, expect, it } from 'vitest';
import type { Dictionary } from './dictionary';
import { DICTIONARIES } from './dictionaries';

function flatten(dictionary: Dictionary, prefix = ''): Map<string, string> {
  const out = new Map<string, string>();
  for (const [key, value] of Object.entries(dictionary)) {
    const path = prefix ? `${prefix}.${key}` : key;
    if (typeof value === 'string') out.set(path, value);
    else for (const [k, v] of flatten(value, path)) out.set(k, v);
  }
  return out;
}

const placeholders = (text: string) => [...text.matchAll(/\{(\w+)\}/g)].map((m) => m[1]).sort();

describe('dictionaries', () => {
  const english = flatten(DICTIONARIES.en);

  it.each(['pt', 'es'] as const)('%s holds exactly the English keys', (language) => {
    const other = flatten(DICTIONARIES[language]);
    expect([...other.keys()].sort()).toEqual([...english.keys()].sort());
  });

  it.each(['pt', 'es'] as const)('%s keeps every placeholder of the English text', (language) => {
    const other = flatten(DICTIONARIES[language]);
    for (const [key, text] of english) {
      expect({ key, names: placeholders(other.get(key) ?? '') }).toEqual({ key, names: placeholders(text) });
    }
  });

  it('has no empty texts', () => {
    for (const language of ['en', 'pt', 'es'] as const) {
      for (const [key, text] of flatten(DICTIONARIES[language])) {
        expect({ language, key, empty: text.trim() === '' }).toEqual({ language, key, empty: false });
      }
    }
  });
});
