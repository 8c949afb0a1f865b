import type { Dictionary } from './dictionary';
import type { Language } from './languages';

function walk(dictionary: Dictionary, key: string): string | undefined {
  let node: string | Dictionary | undefined = dictionary;
  for (const step of key.split('.')) {
    if (!node || typeof node !== 'object' || !Object.prototype.hasOwnProperty.call(node, step)) {
      return undefined;
    }
    node = node[step];
  }
  return typeof node === 'string' ? node : undefined;
}

/**
 * The text of a dotted key in the given language, else in English, else the key itself (with a console
 * warning, so that a mistyped key is visible on screen rather than blank).
 */
export function lookup(dictionaries: Record<Language, Dictionary>, language: Language, key: string): string {
  const found = walk(dictionaries[language], key) ?? walk(dictionaries.en, key);
  if (found !== undefined) return found;
  console.warn(`useTranslation: no translation found for "${key}"`);
  return key;
}

export type Placeholders = Record<string, string | number>;

/** Replaces the first occurrence of each "{name}" by its value. */
export function fillPlaceholders(text: string, values?: Placeholders): string {
  if (!values) return text;
  let result = text;
  for (const [name, value] of Object.entries(values)) {
    result = result.replace(`{${name}}`, () => String(value));
  }
  return result;
}
