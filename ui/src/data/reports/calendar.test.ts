import { describe, expect, it } from 'vitest';
import { parseTimestamp } from './calendar';

describe('parseTimestamp', () => {
  // The quick reading of stored instants must give exactly what the general parser gives.
  it.each([
    '2026-12-16T09:00:00Z',
    '2026-12-16T09:00:00.000Z',
    '2026-12-16T09:00:00.123456+00:00',
    '2026-12-16T09:00:00.9999Z',
    '2026-12-16T09:00:00.5-03:00',
    '2026-12-16 09:00:00+00',
    '2026-12-16T09:00:00+0530',
    '2026-12-16T23:59:59-11:30',
    '2026-02-28T00:00:00+14:00',
    '2024-02-29T10:00:00Z',
    '2026-01-31T23:59:59.999Z',
    '2026-12-31 23:30:00-03:00',
    '2026-02-30T00:00:00Z', // rolls over to March, as the general parser does
    '2026-04-31T00:00:00Z',
    '2026-01-01T24:00:00Z',
    '0099-01-01T00:00:00Z',
    '2026-03-08T02:30:00', // no offset: local time
  ])('%s', (text) => {
    expect(parseTimestamp(text)).toBe(Date.parse(text));
  });

  it.each([
    ['2026-12-16T09:00:00.Z'],
    ['2026-13-01T00:00:00Z'],
    ['2026-12-16T09:00:00+25:00'],
    ['2026-12-16T09:00:00Zjunk'],
    ['   '],
    [''],
  ])('%j is not an instant', (text) => {
    expect(parseTimestamp(text)).toBeNull();
  });

  it('gives each row its own instant when rows of one day follow each other', () => {
    const texts = ['2026-05-01T10:00:00Z', '2026-05-01T09:00:00Z', '2026-05-011T09:00:00Z', '2026-05-01T08:00:00+02:00', '2026-04-30T23:00:00Z'];
    expect(texts.map(parseTimestamp)).toEqual(texts.map((text) => (Number.isNaN(Date.parse(text)) ? null : Date.parse(text))));
  });

  it('reads a bare day as its local midnight', () => {
    expect(parseTimestamp('2026-12-16')).toBe(new Date(2026, 11, 16).getTime());
  });
});
