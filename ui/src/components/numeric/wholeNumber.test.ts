import { describe, expect, it } from 'vitest';
import { checkWholeNumber, type NumericBounds } from './wholeNumber';

describe('whole-number rule', () => {
  it.each<[string, NumericBounds, number | null, string | null, object | undefined]>([
    [' 42 ', { min: 0 }, 42, null, undefined],
    ['0', { min: 0, max: 59 }, 0, null, undefined],
    ['', { min: 0 }, null, 'numericInput.required', undefined],
    ['   ', {}, null, 'numericInput.required', undefined],
    ['1.5', { min: 0 }, null, 'numericInput.invalid', undefined],
    ['1e3', {}, null, 'numericInput.invalid', undefined],
    ['12a', {}, null, 'numericInput.invalid', undefined],
    ['99999999999999999999', {}, null, 'numericInput.invalid', undefined],
    ['60', { min: 0, max: 59 }, null, 'numericInput.range', { min: 0, max: 59 }],
    ['-1', { min: 0, max: 59 }, null, 'numericInput.range', { min: 0, max: 59 }],
    ['0', { min: 1 }, null, 'numericInput.minimum', { min: 1 }],
    ['601', { max: 600 }, null, 'numericInput.maximum', { max: 600 }],
  ])('%j with %j', (text, bounds, value, key, values) => {
    const result = checkWholeNumber(text, bounds);
    expect(result.value).toBe(value);
    expect(result.problem?.key ?? null).toBe(key);
    expect(result.problem?.values).toEqual(values);
  });
});
