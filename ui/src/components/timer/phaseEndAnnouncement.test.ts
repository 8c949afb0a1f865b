import { describe, expect, it } from 'vitest';
import { phaseEndAnnouncement, type AnnouncementState } from './phaseEndAnnouncement';

const state = (overrides: Partial<AnnouncementState>): AnnouncementState => ({
  status: 'idle',
  phase: 'work',
  isRunning: false,
  cycleComplete: false,
  sessionComplete: false,
  ...overrides,
});

describe('phase-end announcements', () => {
  const running = { isRunning: true };
  it.each<[string, Partial<AnnouncementState>, Partial<AnnouncementState>, string | null]>([
    [
      'work ends and waits',
      { status: 'focus_running', ...running },
      { status: 'focus_complete', phase: 'short_break' },
      'timer.focusComplete',
    ],
    [
      'a break ends and waits',
      { status: 'break_running', phase: 'short_break', ...running },
      { status: 'break_complete' },
      'timer.breakComplete',
    ],
    [
      'work ends into an auto-started break',
      { status: 'focus_running', ...running },
      { status: 'break_running', phase: 'short_break', ...running },
      'timer.focusComplete',
    ],
    [
      'the long break closes the cycle',
      { status: 'break_running', phase: 'long_break', ...running },
      { cycleComplete: true },
      'timer.cycleComplete',
    ],
    ['a countdown reaches zero', running, { sessionComplete: true }, 'timer.sessionComplete'],
    [
      'a later render of the same completion is silent',
      { status: 'focus_complete', phase: 'short_break' },
      { status: 'focus_complete', phase: 'short_break' },
      null,
    ],
    [
      'starting the break after a completion is silent',
      { status: 'focus_complete', phase: 'short_break' },
      { status: 'break_running', phase: 'short_break', ...running },
      null,
    ],
    ['leaving a break with Exit is silent', { status: 'break_paused', phase: 'short_break' }, { status: 'idle' }, null],
  ])('%s', (_name, before, after, expected) => {
    expect(phaseEndAnnouncement(state(before), state(after))).toBe(expected);
  });
});
