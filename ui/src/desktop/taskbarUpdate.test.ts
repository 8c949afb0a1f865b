import { describe, expect, it } from 'vitest';
import { taskbarUpdate, type TaskbarInputs } from './taskbarUpdate';

const running: TaskbarInputs = {
  enabled: true,
  authenticated: true,
  active: true,
  bounded: true,
  running: true,
  remaining: 300,
  total: 1500,
};

describe('taskbar progress', () => {
  it.each([
    { change: {}, expected: { state: 'normal', progress: 80 } },
    { change: { running: false }, expected: { state: 'paused', progress: 80 } },
    { change: { remaining: 1800 }, expected: { state: 'normal', progress: 0 } },
    { change: { remaining: -5 }, expected: { state: 'normal', progress: 100 } },
    { change: { remaining: 1492.5 }, expected: { state: 'normal', progress: 1 } },
    { change: { enabled: false }, expected: { state: 'none', progress: null } },
    { change: { bounded: false }, expected: { state: 'none', progress: null } },
    { change: { total: 0 }, expected: { state: 'none', progress: null } },
    { change: { active: false }, expected: { state: 'none', progress: null } },
  ])('$change', ({ change, expected }) => {
    expect(taskbarUpdate({ ...running, ...change })).toEqual(expected);
  });
});
