import { render, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { LanguageProvider } from '../../contexts/LanguageContext';
import { ThemeProvider } from '../../contexts/ThemeContext';
import type { ChartBucket } from '../../data/reports/chartBuckets';
import { FocusBarChart } from './FocusBarChart';

const WEEK: ChartBucket[] = ['Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat', 'Sun'].map((label, index) => ({
  date: `2024-01-${String(8 + index).padStart(2, '0')}`,
  label,
  minutes: [90, 0, 45, 120, 30, 0, 60][index]!,
  isCurrent: index === 2,
  goalMinutes: 60,
  isRestDay: index === 5,
}));

afterEach(() => vi.restoreAllMocks());

// A day's hours: too many labels for a narrow chart, which then measures them to thin them.
const HOURS: ChartBucket[] = Array.from({ length: 24 }, (_, hour) => ({
  date: `hour-${hour}`,
  label: `${hour}:00`,
  minutes: hour + 1,
  isCurrent: false,
}));

async function drawnChart(goalLine: boolean, buckets = WEEK, width = 700): Promise<SVGSVGElement> {
  vi.spyOn(HTMLElement.prototype, 'clientWidth', 'get').mockReturnValue(width);
  vi.spyOn(HTMLElement.prototype, 'clientHeight', 'get').mockReturnValue(240);
  const { container } = render(
    <LanguageProvider>
      <ThemeProvider>
        <FocusBarChart buckets={buckets} caption="Week" goalLine={goalLine} />
      </ThemeProvider>
    </LanguageProvider>,
  );
  // A bucket of no minutes has no bar.
  const bars = buckets.filter((bucket) => bucket.minutes > 0).length;
  await waitFor(() => expect(container.querySelectorAll('.recharts-bar-rectangle')).toHaveLength(bars));
  return container.querySelector('svg.recharts-surface')!;
}

describe('FocusBarChart', () => {
  // Its parts are drawn in place rather than in the toolkit's layers; listed in the layers' order, they
  // paint as the layers would: the grid under the bars, the goal line over them, the axes on top.
  it.each([
    ['with the goal line', true, ['grid', 'bars', 'goal line', 'x axis', 'y axis']],
    ['without it', false, ['grid', 'bars', 'x axis', 'y axis']],
  ])('paints its parts in the layers’ order, %s', async (_case, goalLine, order) => {
    const svg = await drawnChart(goalLine);
    const parts: Record<string, Element | null> = {
      grid: svg.querySelector('.recharts-cartesian-grid'),
      bars: svg.querySelector('.recharts-bar'),
      'goal line': svg.querySelector('.recharts-line'),
      'x axis': svg.querySelector('.recharts-xAxis'),
      'y axis': svg.querySelector('.recharts-yAxis'),
    };
    const drawn = Object.entries(parts).filter(([, element]) => element !== null);
    drawn.sort(([, a], [, b]) => (a!.compareDocumentPosition(b!) & Node.DOCUMENT_POSITION_FOLLOWING ? -1 : 1));
    expect(drawn.map(([name]) => name)).toEqual(order);
    // Nothing of them is left in a layer, where it would paint by the layer's order instead.
    for (const [, element] of drawn) expect(element!.closest('[class*="recharts-zIndex-layer"]')).toBeNull();
  });

  // The axis reads its first label's computed font (and draws itself again) only to measure labels:
  // labels shown at a fixed interval never are, so nothing on such an axis may be read.
  it.each([
    ['a week, every label shown', WEEK, 700, { x: false, y: false }],
    ['a day of hours in a narrow chart, thinned by measuring', HOURS, 300, { x: true, y: false }],
  ])('reads the labels’ font only where they are measured: %s', async (_case, buckets, width, reads) => {
    const fontReads = vi.spyOn(window, 'getComputedStyle');
    const svg = await drawnChart(false, buckets, width);
    await waitFor(() => expect(svg.querySelectorAll('.recharts-yAxis-tick-labels text').length).toBeGreaterThan(0));
    const readOn = (axis: string) => fontReads.mock.calls.some(([element]) => element.closest(`.recharts-${axis}`) !== null);
    expect({ x: readOn('xAxis'), y: readOn('yAxis') }).toEqual(reads);
  });
});
