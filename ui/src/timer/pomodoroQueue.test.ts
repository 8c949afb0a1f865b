import { describe, expect, it } from 'vitest';
import { buildPomodoroQueue } from './pomodoroQueue';

const w = (minutes: number) => ({ phase: 'work', minutes });
const b = (minutes: number) => ({ phase: 'short_break', minutes });

describe('buildPomodoroQueue', () => {
  it.each([
    { target: 120, settings: { workMinutes: 50, shortBreakMinutes: 10 }, queue: [w(50), b(10), w(50), b(10), w(20)] },
    { target: 70, settings: { workMinutes: 50, shortBreakMinutes: 10 }, queue: [w(50), b(10), w(20)] },
    { target: 100, settings: { workMinutes: 50, shortBreakMinutes: 10 }, queue: [w(50), b(10), w(50)] },
    { target: 29, settings: { workMinutes: 50, shortBreakMinutes: 10 }, queue: [w(29)] },
    { target: 29.6, settings: { workMinutes: 50, shortBreakMinutes: 10 }, queue: [w(30)] },
    { target: 0, settings: { workMinutes: 50, shortBreakMinutes: 10 }, queue: [] },
    { target: Number.NaN, settings: { workMinutes: 50, shortBreakMinutes: 10 }, queue: [] },
    { target: 60, settings: { workMinutes: 0, shortBreakMinutes: -1 }, queue: [w(25), b(5), w(25), b(5), w(10)] },
  ])('$target minutes → $queue.length entries', ({ target, settings, queue }) => {
    expect(buildPomodoroQueue(target, settings)).toEqual(queue);
  });
});
