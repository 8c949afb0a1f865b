import { describe, expect, it } from 'vitest';
import {
  mergeUntimedOrder,
  nextPosition,
  planActivityMove,
  readStartTime,
  readTargetMinutes,
  readWeekday,
  splitTimedActivities,
  upcomingActivityOccurrences,
  type WeeklyActivity,
} from './weeklyActivityRules';

function activity(id: string, day: number, position: number, start_time: string | null = null, is_completed = false): WeeklyActivity {
  return {
    id,
    title: id,
    day_of_week: day,
    position,
    is_completed,
    category_id: 'c',
    target_minutes: 50,
    start_time,
    categories: null,
  };
}

/** "id@day:position" in list order for the given days. */
function layout(list: WeeklyActivity[]): string[] {
  return list.map((a) => `${a.id}@${a.day_of_week}:${a.position}`);
}

describe('value rules', () => {
  it.each([
    [0, 50],
    ['abc', 50],
    ['', 50],
    [null, 50],
    [-5, 50],
    [12.5, 12],
    ['12.5', 12],
    [' 40min', 40],
    [900, 600],
    [600, 600],
    [1, 1],
  ])('target minutes %j → %i', (input, expected) => {
    expect(readTargetMinutes(input)).toBe(expected);
  });

  it.each([
    [null, null, null],
    ['', null, null],
    ['09:30', '09:30', null],
    ['09:30:00', '09:30', null],
    ['23:59', '23:59', null],
    ['24:00', null, 'Invalid optional start time'],
    ['9:30', null, 'Invalid optional start time'],
    ['09:30:15', null, 'Invalid optional start time'],
  ])('start time %j', (input, data, message) => {
    const result = readStartTime(input);
    expect(result.data).toBe(data);
    expect(result.error?.message ?? null).toBe(message);
  });

  it.each([
    ['3', 3, null],
    [7, 7, null],
    ['5th', 5, null],
    [0, null, 'Invalid day_of_week: expected an integer 1-7, got "0"'],
    ['x', null, 'Invalid day_of_week: expected an integer 1-7, got "x"'],
  ])('weekday %j', (input, data, message) => {
    const result = readWeekday(input);
    expect(result.data).toBe(data);
    expect(result.error?.message ?? null).toBe(message);
  });
});

describe('positions and order', () => {
  it('a new activity goes after the highest position of its day, 0 on an empty day (gaps are kept)', () => {
    const list = [activity('a', 1, 0), activity('b', 1, 4), activity('c', 2, 0)];
    expect(nextPosition(list, 3)).toBe(0);
    expect(nextPosition(list, 1)).toBe(5);
  });

  it('splits timed activities by start time (ties by position) from untimed ones by position', () => {
    const day = [activity('u2', 1, 3), activity('t10', 1, 0, '10:00:00'), activity('u1', 1, 1), activity('t9b', 1, 4, '09:00'), activity('t9a', 1, 2, '09:00')];
    const { timed, untimed } = splitTimedActivities(day);
    expect(timed.map((a) => a.id)).toEqual(['t9a', 't9b', 't10']);
    expect(untimed.map((a) => a.id)).toEqual(['u1', 'u2']);
  });

  it('merges a new untimed order around the timed slots, and refuses anything but the untimed ids', () => {
    const day = [activity('t', 1, 0, '09:00'), activity('a', 1, 1), activity('b', 1, 2)];
    expect(mergeUntimedOrder(day, ['b', 'a']).data).toEqual(['t', 'b', 'a']);
    for (const ids of [['a'], ['a', 'b', 't'], ['a', 'a']]) {
      expect(mergeUntimedOrder(day, ids).error?.message).toBe('Only untimed activities in this day can be reordered');
    }
  });
});

describe('planActivityMove', () => {
  const list = [
    activity('m1', 1, 0),
    activity('m2', 1, 1),
    activity('m3', 1, 2),
    activity('t9', 3, 0, '09:00'),
    activity('A', 3, 1),
  ];

  it.each([
    // index 0 on a day whose positions are timed 09:00 at 0 and untimed A at 1
    [0, ['m1@1:0', 'm3@1:1', 't9@3:0', 'm2@3:1', 'A@3:2']],
    [1, ['m1@1:0', 'm3@1:1', 't9@3:0', 'A@3:1', 'm2@3:2']],
    [99, ['m1@1:0', 'm3@1:1', 't9@3:0', 'A@3:1', 'm2@3:2']],
    [-4, ['m1@1:0', 'm3@1:1', 't9@3:0', 'm2@3:1', 'A@3:2']],
  ])('moving m2 to Wednesday at index %i renumbers both days', (index, expected) => {
    const plan = planActivityMove(list, 'm2', 3, index);
    expect(plan.error).toBeNull();
    expect(layout(plan.data!.list)).toEqual(expected);
    expect(plan.data!.sourceIds).toEqual(['m1', 'm3']);
    expect(plan.data!.destinationIds).toContain('m2');
  });

  it('onto an empty day the moved activity is alone at 0', () => {
    const plan = planActivityMove(list, 'm1', 6, 0);
    expect(plan.data!.destinationIds).toEqual(['m1']);
    expect(layout(plan.data!.list)).toEqual(['m2@1:0', 'm3@1:1', 't9@3:0', 'A@3:1', 'm1@6:0']);
  });

  it.each([
    ['nope', 3, 'Activity not found'],
    ['m1', 8, 'Invalid destination day'],
    ['m1', 2.5, 'Invalid destination day'],
    ['m1', 1, 'Use same-day reorder for this move'],
  ])('refuses %s → %s', (id, day, message) => {
    expect(planActivityMove(list, id, day, 0).error?.message).toBe(message);
  });
});

describe('upcomingActivityOccurrences', () => {
  // Thursday 2024-05-16, noon: the week starts Monday 2024-05-13.
  const now = new Date(2024, 4, 16, 12, 0);
  const keys = (list: ReturnType<typeof upcomingActivityOccurrences>) => list.map((o) => o.occurrenceKey);

  it('gives this week’s open activities first, even on days already past', () => {
    const list = [activity('a', 1, 0), activity('b', 2, 0, null, true), activity('c', 5, 0), activity('d', 6, 0, null, true), activity('e', 7, 0)];
    const result = upcomingActivityOccurrences(list, 3, now);
    expect(keys(result)).toEqual(['a:week-0', 'c:week-0', 'e:week-0']);
    expect(result[0]!.occurrenceDate).toEqual(new Date(2024, 4, 13));
  });

  it.each([
    [false, ['x:week-0', 'x:week-1', 'x:week-2']],
    [true, ['x:week-1', 'x:week-2', 'x:week-3']],
  ])('a single activity done=%s fills the count from later weeks', (done, expected) => {
    const result = upcomingActivityOccurrences([activity('x', 3, 0, null, done)], 3, now);
    expect(keys(result)).toEqual(expected);
    expect(result.every((o) => o.is_completed === false)).toBe(true);
    expect(result.at(-1)!.occurrenceDate).toEqual(new Date(2024, 4, 15 + 7 * (expected.length - (done ? 0 : 1))));
  });

  it('nothing for an empty list or a count of 0', () => {
    expect(upcomingActivityOccurrences([], 3, now)).toEqual([]);
    expect(upcomingActivityOccurrences([activity('x', 3, 0)], 0, now)).toEqual([]);
  });
});
