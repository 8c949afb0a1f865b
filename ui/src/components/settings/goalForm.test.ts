import { describe, expect, it } from 'vitest';
import { formatGoalMinutes } from './goalForm';

describe('weekly total text', () => {
  it.each([
    [0, '0m'],
    [45, '45m'],
    [240, '4h'],
    [270, '4h 30m'],
    [1680, '28h'],
    [61, '1h 1m'],
  ])('%i minutes read %s', (minutes, text) => {
    expect(formatGoalMinutes(minutes)).toBe(text);
  });
});
