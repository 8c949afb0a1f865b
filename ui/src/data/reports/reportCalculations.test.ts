// Figures follow the local calendar; Berlin changes to summer time on 31 March 2024 (02:00 → 03:00)
// and back on 27 October 2024, so the fixed clock below sits on a 23-hour day.
process.env.TZ = 'Europe/Berlin';

import { describe, expect, it } from 'vitest';
import { categoryBreakdown, focusTypeSplit } from './breakdown';
import { periodBuckets } from './chartBuckets';
import { compareWithPreviousMonth, goalProgress, halfSplitTrend, plannedMinutes } from './comparisons';
import { completionFigures } from './completions';
import { currentStreak, dailyTotals, longestStreak } from './dailyTotals';
import { goalRows, goalRowsSummary, monthRows } from './goalRows';
import { heatmapColumns, heatmapLevel } from './heatmap';
import { bestFocusWindow, hourlyDistribution, mostConsistentWindow } from './hourly';
import { customRangeBounds, loadingWindowStart, parseCustomRange } from './loadingWindow';
import { periodRange } from './periods';
import { focusRecords } from './records';
import { reportFigures } from './reportFigures';
import { clipSessions, sessionInterval, totalMinutes } from './sessionTime';
import { fixedGoal, flexibleGoal, local, session, TEST_LABELS, type TestSession } from './testing/reportFixtures';
import type { ChartBucket } from './chartBuckets';

// Sunday 31 March 2024, 12:00 local: the week runs Monday 25 to Sunday 31 March.
const NOW = local(2024, 3, 31, 12);
const WEEKEND_OFF = flexibleGoal([0, 60, 60, 60, 60, 60, 0]);

function figures(sessions: TestSession[], overrides: Partial<Parameters<typeof reportFigures>[0]> = {}) {
  return reportFigures({
    sessions,
    completions: [],
    weeklyActivities: [],
    dailyTaskCount: 0,
    goal: fixedGoal(60),
    now: NOW,
    period: 'week',
    custom: null,
    labels: TEST_LABELS,
    categoryName: (name) => name ?? 'Uncategorized',
    ...overrides,
  });
}

describe('session validity and clipping', () => {
  const range = periodRange('day', NOW);
  it.each([
    ['unreadable start', { started_at: 'yesterday', duration_minutes: 30 }, false, 0],
    ['negative duration', { started_at: local(2024, 3, 31, 9).toISOString(), duration_minutes: -5 }, false, 0],
    ['text duration', { started_at: local(2024, 3, 31, 9).toISOString(), duration_minutes: '30' }, false, 0],
    ['end not after start', { started_at: local(2024, 3, 31, 9).toISOString(), ended_at: local(2024, 3, 31, 9).toISOString(), duration_minutes: 30 }, false, 30],
    ['no stored end', { started_at: local(2024, 3, 31, 9).toISOString(), duration_minutes: 30 }, true, 30],
    ['time without offset is local', { started_at: '2024-03-31T09:00:00', duration_minutes: 30 }, true, 30],
  ])('%s', (_name, row, hasInterval, counted) => {
    expect(sessionInterval(row) !== null).toBe(hasInterval);
    expect(totalMinutes([row])).toBe(counted);
    expect(clipSessions([row], range.start, range.end).length).toBe(hasInterval ? 1 : 0);
  });

  it('reads a text without an offset in local time', () => {
    expect(sessionInterval({ started_at: '2024-03-31T09:00:00', duration_minutes: 30 })?.start).toBe(local(2024, 3, 31, 9).getTime());
  });

  it('cuts a session across midnight into the part each day holds, keeping whole rows as they are', () => {
    const crossing = session(local(2024, 3, 30, 23, 30), 90);
    const inside = session(local(2024, 3, 31, 10), 25);
    const [cut, kept] = clipSessions([crossing, inside], range.start, range.end);
    expect(cut).toMatchObject({ id: crossing.id, duration_minutes: 60, started_at: range.start.toISOString() });
    expect(kept).toBe(inside);
    expect(clipSessions([crossing], range.end, range.start)).toEqual([]);
    expect(clipSessions([crossing], Number.NaN, range.end)).toEqual([]);
  });

  it('counts a Sunday 23:30 hour once clipped in the week total but whole on Sunday`s bar', () => {
    const late = session(local(2024, 3, 31, 23, 30), 60);
    const result = figures([late]);
    expect(result.totalMinutes).toBe(30);
    expect(result.buckets.at(-1)).toMatchObject({ label: 'SUN', minutes: 60 });
    expect(result.totals.get('2024-03-31')).toBe(60);
  });

  it('an impossible end counts in the daily totals but in no clipped figure', () => {
    const row = { ...session(local(2024, 3, 27, 9), 45), ended_at: local(2024, 3, 27, 8).toISOString() };
    const result = figures([row]);
    expect(result.totals.get('2024-03-27')).toBe(45);
    expect(result.totalMinutes).toBe(0);
  });
});

describe('streaks', () => {
  const weekdays = [25, 26, 27, 28, 29].map((day) => session(local(2024, 3, day, 9), 30));
  it.each<[string, TestSession[], ReturnType<typeof fixedGoal>, number]>([
    ['weekends off count as rest days on both sides of the worked week', weekdays, WEEKEND_OFF, 9],
    ['nothing today: counts from yesterday', [session(local(2024, 3, 29, 9), 30), session(local(2024, 3, 30, 9), 30)], fixedGoal(60), 2],
    ['nothing today or yesterday', [session(local(2024, 3, 29, 9), 30)], fixedGoal(60), 0],
    ['today and the two days before', [28, 29, 30, 31].map((day) => session(local(2024, 3, day, 9), 5)), fixedGoal(60), 4],
    ['every day a rest day: back to the first focus day', [session(local(2024, 3, 20, 9), 30)], fixedGoal(0), 12],
    ['every day a rest day, no focus day', [], flexibleGoal([0, 0, 0, 0, 0, 0, 0]), 0],
  ])('%s', (_name, sessions, goal, streak) => {
    expect(currentStreak(dailyTotals(sessions), goal, NOW)).toBe(streak);
  });

  it('longest run ignores rest days and survives the short summer-time day', () => {
    const days = [...[25, 26, 27, 28, 29], 31].map((day) => session(local(2024, 3, day, 9), 30));
    expect(longestStreak(dailyTotals(days))).toBe(5);
    const overChange = [29, 30, 31].map((day) => session(local(2024, 3, day, 9), 30));
    expect(longestStreak(dailyTotals([...overChange, session(local(2024, 4, 1, 9), 10)]))).toBe(4);
    expect(longestStreak(new Map())).toBe(0);
  });
});

describe('records', () => {
  it('picks the most recent among equal totals', () => {
    const rows = [session(local(2024, 3, 4, 9), 90), session(local(2024, 3, 11, 9), 90), session(local(2024, 2, 5, 9), 60)];
    const records = focusRecords(dailyTotals(rows));
    expect(records.day).toBe('2024-03-11');
    expect(records.week).toEqual({ year: 2024, week: 11 });
    expect(records.month).toEqual({ year: 2024, month: 2 });
    expect(focusRecords(new Map())).toEqual({ day: null, week: null, month: null });
  });

  it('groups weeks by ISO week-year across new year', () => {
    const rows = [session(local(2024, 12, 30, 9), 120), session(local(2024, 1, 2, 9), 30)];
    expect(focusRecords(dailyTotals(rows)).week).toEqual({ year: 2025, week: 1 });
  });
});

describe('chart buckets', () => {
  const custom = (days: number) => ({ start: local(2024, 1, 1), end: local(2024, 1, days) });
  it.each([
    [14, 14, '01/01', '14/01'],
    [15, 3, 'Sem 1', 'Sem 3'],
    [61, 3, 'Jan/24', 'Mar/24'],
    [366, 1, '2024', '2024'],
  ])('a custom range of %i days gives %i buckets from %s to %s', (days, count, first, last) => {
    const buckets = periodBuckets('custom', [], new Map(), fixedGoal(60), NOW, TEST_LABELS, custom(days));
    expect(buckets).toHaveLength(count);
    expect([buckets[0]!.label, buckets.at(-1)!.label]).toEqual([first, last]);
  });

  it('aggregated weeks sum the days inside the range and their goals', () => {
    const rows = [session(local(2024, 1, 1, 9), 30), session(local(2024, 1, 15, 9), 45), session(local(2023, 12, 31, 9), 99)];
    const buckets = periodBuckets('custom', rows, dailyTotals(rows), WEEKEND_OFF, NOW, TEST_LABELS, custom(15));
    expect(buckets.map((bucket) => [bucket.date, bucket.minutes, bucket.goalMinutes, bucket.isGoalReached])).toEqual([
      ['2024-01-01', 30, 300, false],
      ['2024-01-08', 0, 300, false],
      ['2024-01-15', 45, 60, false],
    ]);
  });

  it('the day period fills the hours from clipped parts, across the missing summer-time hour', () => {
    const rows = [session(local(2024, 3, 31, 1, 30), 60), session(local(2024, 3, 30, 23, 0), 120)];
    const hours = periodBuckets('day', rows, dailyTotals(rows), fixedGoal(60), NOW, TEST_LABELS);
    expect(hours).toHaveLength(24);
    // 01:30 + 60 real minutes ends 03:30 local: hour 2 does not exist that night.
    expect(hours.slice(0, 4).map((hour) => hour.minutes)).toEqual([60, 30, 0, 30]);
    expect(hours.findIndex((hour) => hour.isCurrent)).toBe(12);
  });

  it('the year has twelve month buckets by start month', () => {
    const rows = [session(local(2024, 1, 31, 23, 30), 60), session(local(2023, 12, 5, 9), 60)];
    const months = periodBuckets('year', rows, dailyTotals(rows), fixedGoal(60), NOW, TEST_LABELS);
    expect(months.map((month) => month.minutes).slice(0, 3)).toEqual([60, 0, 0]);
    expect(months.findIndex((month) => month.isCurrent)).toBe(2);
  });
});

describe('hourly figures', () => {
  it('a window starting at 22:00 ends at the label of 23:00; the consistent window may reach midnight', () => {
    const rows = [session(local(2024, 3, 29, 22, 0), 30), session(local(2024, 3, 30, 23, 0), 30)];
    expect(bestFocusWindow(hourlyDistribution(rows, TEST_LABELS), TEST_LABELS)?.label).toBe('22h–23h');
    expect(mostConsistentWindow(rows, TEST_LABELS)).toMatchObject({ startHour: 22, days: 2, label: '22h–00h' });
    expect(mostConsistentWindow(rows.slice(0, 1), TEST_LABELS)).toBeNull();
    expect(bestFocusWindow(hourlyDistribution([], TEST_LABELS), TEST_LABELS)).toBeNull();
  });
});

describe('comparisons and trends', () => {
  const march = periodRange('month', NOW);
  it.each([
    ['59 previous minutes', [session(local(2024, 2, 3, 9), 30), session(local(2024, 2, 4, 9), 29)], null],
    ['one previous session', [session(local(2024, 2, 3, 9), 120)], null],
    ['120 before, 180 now', [session(local(2024, 2, 3, 9), 60), session(local(2024, 2, 4, 9), 60), session(local(2024, 3, 3, 9), 180)], 50],
    ['previous month counted only up to the same day', [session(local(2024, 2, 3, 9), 60), session(local(2024, 2, 4, 9), 60), session(local(2024, 2, 29, 13), 500), session(local(2024, 3, 3, 9), 60)], -50],
  ])('%s', (_name, rows, change) => {
    expect(compareWithPreviousMonth(rows, march, NOW)?.change ?? null).toBe(change);
  });

  const bucketsOf = (minutes: number[]): ChartBucket[] =>
    minutes.map((value, index) => ({ date: `2024-03-${String(25 + index)}`, label: '', minutes: value, isCurrent: false }));
  it.each([
    [[10, 10, 10, 0, 30, 30, 30], { diff: 50, direction: 'up' }],
    [[43, 0, 57, 0], { diff: 14, direction: 'stable' }],
    [[0, 85, 115, 0], { diff: 15, direction: 'up' }],
    [[60, 0, 0, 0], { diff: -100, direction: 'down' }],
    [[0, 0, 0, 0], null],
    [[10, 20, 30], null],
  ])('half-split of %j', (minutes, trend) => {
    expect(halfSplitTrend(bucketsOf(minutes), NOW)).toEqual(trend);
  });

  it('planned minutes stop at today and count the short summer-time day once', () => {
    const week = periodRange('week', local(2024, 3, 27, 12));
    expect(plannedMinutes(week, WEEKEND_OFF, local(2024, 3, 27, 12))).toBe(180);
    expect(plannedMinutes(periodRange('week', NOW), WEEKEND_OFF, NOW)).toBe(300);
    expect(goalProgress(450, 300)).toBe(150);
    expect(goalProgress(10, 0)).toBeNull();
  });
});

describe('goal rows', () => {
  it('cut the week at today and count rest days apart', () => {
    const wednesday = local(2024, 3, 27, 12);
    const rows = [session(local(2024, 3, 25, 9), 60), session(local(2024, 3, 26, 9), 59)];
    const goal = flexibleGoal([0, 60, 0, 60, 60, 60, 0]);
    const result = goalRows('week', periodRange('week', wednesday), dailyTotals(rows), goal, wednesday, TEST_LABELS);
    expect(result.map((row) => [row.label, row.isGoalReached, row.isRestDay, row.isCurrent])).toEqual([
      ['MON', true, false, false],
      ['TUE', true, true, false],
      ['WED', false, false, true],
    ]);
    expect(goalRowsSummary(result)).toEqual({ hit: 1, total: 2, pct: 50 });
  });

  it('a month with more focus than its goal has a hit rate of 100', () => {
    const rows = Array.from({ length: 20 }, (_, index) => session(local(2024, 1, index + 1, 9), 90));
    const months = monthRows(dailyTotals(rows), fixedGoal(40), NOW, TEST_LABELS);
    expect(months[0]).toMatchObject({ label: 'JAN', actualMonthlyHours: 30, monthlyGoalHours: 20.7, hitRate: 100, meetsTarget: true, daysElapsed: 31 });
    expect(months[2]).toMatchObject({ daysElapsed: 31 });
    expect(months[3]).toMatchObject({ daysElapsed: 0, hitRate: 0 });
  });
});

describe('completion figures', () => {
  const today = (hour: number) => ({ completed_at: local(2024, 3, 31, hour).toISOString() });
  const sunday = { day_of_week: 7 };
  it.each([
    ['3 activities and 2 tasks, 5 done', [sunday, sunday, sunday], 2, [today(8), today(9), today(10), today(11), today(12)], 100],
    ['nothing scheduled, 1 done', [], 0, [today(8)], 100],
    ['nothing at all', [], 0, [], 0],
    ['1 of 3', [sunday, { day_of_week: 1 }], 2, [today(8)], 33],
  ])('%s', (_name, activities, tasks, rows, pct) => {
    expect(completionFigures(rows, activities, tasks, NOW).today.pct).toBe(pct);
  });

  it('counts weekdays Monday first, this month running and twelve months oldest first', () => {
    const rows = [
      { completed_at: local(2024, 3, 25, 9).toISOString() },
      { completed_at: local(2024, 3, 26, 9).toISOString() },
      { completed_at: local(2024, 3, 19, 9).toISOString() },
      { completed_at: local(2023, 4, 2, 9).toISOString() },
      { completed_at: 'never' },
    ];
    const result = completionFigures(rows, [{ day_of_week: 2 }], 1, NOW);
    expect(result.mostProductiveWeekday).toBe(2);
    expect(result.byWeekday.map((day) => [day.completed, day.total])).toEqual([[1, 0], [2, 1], [0, 0], [0, 0], [0, 0], [0, 0], [1, 1]]);
    expect(result.thisMonth.find((day) => day.day === 26)).toEqual({ day: 26, count: 1, running: 3 });
    expect(result.thisMonth).toHaveLength(31);
    expect(result.lastTwelveMonths[0]).toEqual({ year: 2023, month: 3, count: 1 });
    expect(result.lastTwelveMonths[11]).toEqual({ year: 2024, month: 2, count: 3 });
  });
});

describe('breakdowns and heatmap', () => {
  it('splits types by the stored type alone and groups categories by shown name', () => {
    const rows = [
      session(local(2024, 3, 25, 9), 30, { session_type: 'timer', is_manual: true, categories: { name: 'Reading', color: '#111111' } }),
      session(local(2024, 3, 25, 10), 10, { session_type: 'cycle', categories: { name: 'reading', color: '' } }),
      session(local(2024, 3, 25, 11), 60, { session_type: 'manual', categories: null }),
    ];
    expect(focusTypeSplit(rows)).toEqual({
      automated: { minutes: 30, share: 0.3 },
      cycle: { minutes: 10, share: 0.1 },
      manual: { minutes: 60, share: 0.6 },
    });
    expect(focusTypeSplit([]).automated.share).toBe(0);
    const groups = categoryBreakdown(rows, (name) => (name ? name.toLowerCase() : 'Uncategorized'));
    expect(groups.map((group) => [group.name, group.minutes, group.color])).toEqual([
      ['Uncategorized', 60, '#6B6B6B'],
      ['reading', 40, '#111111'],
    ]);
  });

  it.each([[0, 0], [29, 1], [30, 2], [89.9, 2], [90, 3], [179, 3], [180, 4]])('%s minutes → level %s', (minutes, level) => {
    expect(heatmapLevel(minutes)).toBe(level);
  });

  it('lays out the year from a Sunday in columns of seven, through today', () => {
    const columns = heatmapColumns(dailyTotals([session(local(2024, 3, 31, 9), 200)]), NOW);
    expect(columns[0]![0]!.date.getDay()).toBe(0);
    // 364 days before 31 March 2024 (a leap year) is Sunday 2 April 2023.
    expect(columns[0]![0]!.key).toBe('2023-04-02');
    expect(columns).toHaveLength(53);
    const last = columns.at(-1)!;
    expect(last).toHaveLength(1);
    expect(last[0]).toMatchObject({ key: '2024-03-31', level: 4 });
  });
});

describe('page figures', () => {
  it('today`s figures are clipped to today and the streak counts rest days', () => {
    const rows = [
      session(local(2024, 3, 30, 23, 30), 60),
      session(local(2024, 3, 31, 9), 25, { session_type: 'pomodoro' }),
      session(local(2024, 3, 31, 10), 25, { session_type: 'timer' }),
    ];
    expect(figures(rows).today).toEqual({ totalMinutes: 80, dailyAverage: 80, pomodoros: 2, streak: 2 });
  });

  it('moves the loading window back when the period grows from week to year', () => {
    const week = loadingWindowStart(periodRange('week', NOW), NOW);
    const year = loadingWindowStart(periodRange('year', NOW), NOW);
    expect(week).toEqual(local(2023, 3, 25, 12));
    // 2024 has 366 days: the preceding period of the same length starts on 31 December 2022.
    expect(year).toEqual(local(2022, 12, 30));
  });

  it('applies a custom range only when both days are real, in order and inside the allowed days', () => {
    const bounds = customRangeBounds(NOW, local(2024, 1, 10, 15).toISOString());
    expect(parseCustomRange('2024-01-10', '2024-03-31', bounds)).toEqual({ start: local(2024, 1, 10), end: local(2024, 3, 31) });
    for (const [start, end] of [['2024-01-09', '2024-02-01'], ['2024-03-02', '2024-03-01'], ['2024-03-01', '2024-04-01'], ['2024-02-30', '2024-03-01'], ['2024-3-1', '2024-03-02']]) {
      expect(parseCustomRange(start!, end!, bounds)).toBeNull();
    }
    expect(customRangeBounds(NOW, null).earliest).toEqual(local(2019, 3, 31));
  });
});
