import { describe, expect, it } from 'vitest';
import { bootLanguage } from './entryTexts';
import { prepareDocument } from './prepareDocument';

describe('boot language', () => {
  it.each([
    ['es', ['pt-BR'], 'pt-BR', 'es'],
    ['en', ['es-ES'], 'es', 'en'],
    ['fr', ['pt-PT', 'en'], 'pt-PT', 'pt'],
    [null, ['ES-mx'], 'en', 'es'],
    [null, ['de-DE', 'pt-BR'], 'de', 'en'],
    [null, [], 'pt-BR', 'pt'],
    [null, undefined, undefined, 'en'],
  ] as const)('stored %s, preferred %j, platform %s → %s', (stored, preferred, platform, want) => {
    expect(bootLanguage(stored, preferred, platform)).toBe(want);
  });
});

describe('document preparation', () => {
  it('sets language, title and robots and removes the canonical link', () => {
    const doc = document.implementation.createHTMLDocument('x');
    doc.documentElement.lang = 'pt-BR';
    doc.head.innerHTML =
      '<meta name="robots" content="index, follow"><link rel="canonical" href="https://example.test/">';
    prepareDocument(doc, 'Veltumo — a focused place to work');
    expect(doc.documentElement.lang).toBe('en');
    expect(doc.title).toBe('Veltumo — a focused place to work');
    expect(doc.querySelectorAll('meta[name="robots"]')).toHaveLength(1);
    expect(doc.querySelector('meta[name="robots"]')?.getAttribute('content')).toBe('noindex, nofollow');
    expect(doc.querySelector('link[rel="canonical"]')).toBeNull();
  });
});
