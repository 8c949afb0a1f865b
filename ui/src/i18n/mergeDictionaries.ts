import type { Dictionary } from './dictionary';

/**
 * Deep-merges `addition` into a copy of `base`. Two areas defining the same key is a mistake that would
 * silently hide one text, so it throws instead.
 */
export function mergeDictionaries(base: Dictionary, addition: Dictionary, path = ''): Dictionary {
  const merged: Dictionary = { ...base };
  for (const [key, value] of Object.entries(addition)) {
    const where = path ? `${path}.${key}` : key;
    const existing = merged[key];
    if (existing === undefined) {
      merged[key] = value;
    } else if (typeof existing === 'object' && typeof value === 'object') {
      merged[key] = mergeDictionaries(existing, value, where);
    } else {
      throw new Error(`dictionary key "${where}" is defined twice`);
    }
  }
  return merged;
}
