// Scripting time of every reports-page figure (and of the insights analysis) for growing numbers of
// session rows, with 5,000 completion rows, in Node.
import { test } from 'vitest';
import { analyzeInsights } from '../../../ui/src/data/insights/performanceInsights';
import { reportFigures } from '../../../ui/src/data/reports/reportFigures';
import type { ReportPeriod } from '../../../ui/src/data/reports/periods';

const SIZES = (process.env.SIZES ?? '5000,50000,500000').split(',').map(Number);
const COMPLETIONS = 5000;
const RUNS = Number(process.env.RUNS ?? 5);
const NOW = new Date(2026, 5, 17, 15, 0);
const SPAN_MS = 395 * 86_400_000;
const TYPES = ['pomodoro', 'timer', 'cycle', 'manual'];
const CATEGORIES = [
  { name: 'Deep Work', color: '#FF4A40' },
  { name: 'Reading', color: '#718DA4' },
  { name: 'Thesis', color: '#55AA55' },
  null,
];

/** Rows spread evenly over the thirteen months before now, newest first, as the session list holds them. */
function sessions(count: number) {
  const rows = [];
  for (let index = 0; index < count; index += 1) {
    const start = new Date(NOW.getTime() - ((index + 0.5) / count) * SPAN_MS);
    const minutes = 10 + ((index * 37) % 110);
    rows.push({
      id: `s${index}`,
      duration_minutes: minutes,
      session_type: TYPES[index % 4]!,
      started_at: start.toISOString(),
      ended_at: new Date(start.getTime() + minutes * 60_000).toISOString(),
      is_manual: index % 4 === 3,
      notes: null,
      category_id: null,
      categories: CATEGORIES[index % 4]!,
    });
  }
  return rows;
}

const completions = Array.from({ length: COMPLETIONS }, (_, index) => ({
  completed_at: new Date(NOW.getTime() - ((index + 0.5) / COMPLETIONS) * SPAN_MS).toISOString(),
}));
const labels = {
  weekdaysShort: ['MON', 'TUE', 'WED', 'THU', 'FRI', 'SAT', 'SUN'],
  monthsShort: ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'],
  monthsFull: ['January', 'February', 'March', 'April', 'May', 'June', 'July', 'August', 'September', 'October', 'November', 'December'],
  hour: (hour: number) => `${String(hour % 24).padStart(2, '0')}h`,
};
const goal = { mode: 'fixed' as const, fixedMinutes: 240, weeklyMinutes: {} };

function median(times: number[]): number {
  const sorted = [...times].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)]!;
}

/**
 * Median time of `run` over fresh copies of the rows: the figures keep what they read from each row
 * object, so every timed run starts from rows it has never seen, as when a list arrives.
 */
function time<Row extends object>(rows: readonly Row[], run: (rows: readonly Row[]) => unknown): number {
  const times: number[] = [];
  run(rows.map((row) => ({ ...row }))); // warm-up
  for (let index = 0; index < RUNS; index += 1) {
    const fresh = rows.map((row) => ({ ...row }));
    const start = performance.now();
    run(fresh);
    times.push(performance.now() - start);
  }
  return median(times);
}

function figures(rows: readonly ReturnType<typeof sessions>[number][], period: ReportPeriod) {
  return reportFigures({
    sessions: rows,
    completions,
    weeklyActivities: [{ day_of_week: 1 }, { day_of_week: 3 }],
    dailyTaskCount: 4,
    goal,
    now: NOW,
    period,
    custom: null,
    labels,
    categoryName: (name) => name ?? 'Uncategorized',
  });
}

test('report figures', () => {
  // The code is compiled on its first runs: a few rounds on a small list first, so that the first size
  // measured is not mostly compilation.
  const warmUp = sessions(5000);
  for (let round = 0; round < 10; round += 1) {
    for (const period of ['week', 'year'] as ReportPeriod[]) figures(warmUp.map((row) => ({ ...row })), period);
    analyzeInsights(warmUp.map((row) => ({ ...row })), 90, NOW);
  }
  const lines: string[] = [];
  for (const size of SIZES) {
    const rows = sessions(size);
    for (const period of ['week', 'year'] as ReportPeriod[]) {
      const ms = time(rows, (fresh) => figures(fresh, period));
      lines.push(`[figures] ${size} sessions, ${COMPLETIONS} completions, ${period}: ${ms.toFixed(1)} ms (${((ms / size) * 1000).toFixed(2)} µs/row)`);
    }
    const insights = time(rows, (fresh) => analyzeInsights(fresh, 90, NOW));
    lines.push(`[figures] ${size} sessions, insights 90 days: ${insights.toFixed(1)} ms`);
  }
  console.log(lines.join('\n'));
});
