/** The two words of a count: one key for exactly one, the other for every other count. */
export interface CountWords {
  one: string;
  many: string;
}

export const DAYS: CountWords = { one: 'common.day', many: 'common.days' };
export const SESSIONS: CountWords = { one: 'dashboard.sessionLabel', many: 'dashboard.sessionsLabel' };

/**
 * A count followed by its word: "1 day", "3 days". The dictionaries have no plural forms, so the caller
 * names both keys. A count not known (null) reads "—" with the word for many.
 */
export function countText(count: number | null, words: CountWords, t: (key: string) => string): string {
  return `${count ?? '—'} ${t(count === 1 ? words.one : words.many)}`;
}
