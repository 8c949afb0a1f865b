import { describe, expect, it } from 'vitest';
import { fallbackCategoryId } from './categoryFallback';

const list = [
  { id: 'a', name: 'Work' },
  { id: 's', name: ' STUDYING ' },
  { id: 'r', name: 'Reading' },
];

describe('category fallback', () => {
  it.each([
    { categories: list, selected: null, last: 'r', pick: 'r' },
    { categories: list, selected: 'gone', last: 'r', pick: 'r' },
    { categories: list, selected: null, last: 'gone', pick: 's' },
    { categories: list, selected: null, last: null, pick: 's' },
    { categories: [list[0], list[2]], selected: null, last: null, pick: 'a' },
    { categories: list, selected: 'a', last: 'r', pick: null },
    { categories: [], selected: null, last: 'r', pick: null },
  ])('selected $selected, last $last → $pick', ({ categories, selected, last, pick }) => {
    expect(fallbackCategoryId(categories, selected, last)).toBe(pick);
  });
});
