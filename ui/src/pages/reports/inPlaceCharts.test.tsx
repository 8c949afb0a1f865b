import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { LanguageProvider } from '../../contexts/LanguageContext';
import { ThemeProvider } from '../../contexts/ThemeContext';
import type { CompletionFigures } from '../../data/reports/completions';
import type { MonthRow } from '../../data/reports/goalRows';
import type { ReportFigures } from '../../data/reports/reportFigures';
import type { FocusSession } from '../../data/focusSessions';
import { GoalChartCard } from './GoalChartCard';
import { TaskAnalyticsCard } from './TaskAnalyticsCard';

const MONTHS: MonthRow[] = ['Jan', 'Feb', 'Mar', 'Apr'].map((label, month) => ({
  month,
  label,
  actualMinutes: 600 * (month + 1),
  goalMinutes: 1800,
  hitRate: [40, 100, 75, 20][month]!,
  actualMonthlyHours: 10 * (month + 1),
  monthlyGoalHours: 30,
  daysElapsed: 30,
  meetsTarget: month === 1,
}));

const YEAR_FIGURES = {
  goalRows: null,
  monthRows: MONTHS,
  goalSummary: { hit: 1, total: 4, pct: 25 },
} as unknown as ReportFigures<FocusSession>;

const COMPLETIONS: CompletionFigures = {
  today: { scheduled: 3, done: 1, pct: 33 },
  totalCompleted: 9,
  mostProductiveWeekday: 2,
  byWeekday: [1, 2, 3, 4, 5, 6, 7].map((weekday) => ({ weekday, completed: weekday % 3, total: 3 })),
  thisMonth: Array.from({ length: 12 }, (_, index) => ({ day: index + 1, count: index % 2, running: Math.ceil(index / 2) })),
  lastTwelveMonths: Array.from({ length: 12 }, (_, month) => ({ year: 2026, month, count: month % 4 })),
};

const withProviders = (chart: React.ReactElement) => (
  <LanguageProvider>
    <ThemeProvider>{chart}</ThemeProvider>
  </LanguageProvider>
);

afterEach(() => vi.restoreAllMocks());

// Each chart's parts are drawn in place rather than in the toolkit's layers; listed in the layers'
// order, they paint as the layers would, and nothing of them is left in a layer.
describe('charts drawn in place', () => {
  it.each([
    {
      chart: 'the year’s month goal chart',
      draw: () => render(withProviders(<GoalChartCard figures={YEAR_FIGURES} />)),
      parts: { grid: '.recharts-cartesian-grid', bars: '.recharts-bar', 'target line': '.recharts-reference-line', 'x axis': '.recharts-xAxis', 'y axis': '.recharts-yAxis' },
    },
    {
      chart: 'the task month area chart',
      draw: () => {
        const drawn = render(withProviders(<TaskAnalyticsCard figures={COMPLETIONS} />));
        fireEvent.click(screen.getAllByRole('tab')[2]!);
        return drawn;
      },
      parts: { area: '.recharts-area', 'x axis': '.recharts-xAxis', 'y axis': '.recharts-yAxis' },
    },
  ])('paints its parts in the layers’ order: $chart', async ({ draw, parts }) => {
    vi.spyOn(HTMLElement.prototype, 'clientWidth', 'get').mockReturnValue(700);
    vi.spyOn(HTMLElement.prototype, 'clientHeight', 'get').mockReturnValue(240);
    const { container } = draw();
    await waitFor(() => expect(container.querySelector('.recharts-yAxis-tick-labels text')).not.toBeNull());
    const svg = container.querySelector('svg.recharts-surface')!;
    const drawn = Object.entries(parts).map(([name, selector]) => [name, svg.querySelector(selector)] as const);
    expect(drawn.filter(([, element]) => element === null).map(([name]) => name)).toEqual([]);
    const order = [...drawn].sort(([, a], [, b]) => (a!.compareDocumentPosition(b!) & Node.DOCUMENT_POSITION_FOLLOWING ? -1 : 1));
    expect(order.map(([name]) => name)).toEqual(Object.keys(parts));
    for (const [, element] of drawn) expect(element!.closest('[class*="recharts-zIndex-layer"]')).toBeNull();
  });
});
