// @ts-expect-error the toolkit keeps its declarations apart from its modules
import { getTickValuesFixedDomain as toolkitTicks } from 'recharts/es6/util/scale/getNiceTickValues';
import type { getTickValuesFixedDomain } from 'recharts/types/util/scale/getNiceTickValues';
import { describe, expect, it } from 'vitest';
import { chartCeiling } from './FocusBarChart';
import { wholeValueTicks } from './valueTicks';

// The toolkit's own tick computing, which the bar charts' value axes no longer run.
const fixedDomainTicks = toolkitTicks as typeof getTickValuesFixedDomain;

describe('wholeValueTicks', () => {
  it('gives the ticks the chart toolkit gives a whole-number axis fixed to [0, ceiling]', () => {
    // Every ceiling the bar charts can get (multiples of 10), and some odd ones.
    const ceilings = [
      ...Array.from({ length: 1000 }, (_, index) => (index + 1) * 10),
      ...[1, 2, 3, 7, 13, 99, 101, 999, 1001, 12_345, 86_400],
    ];
    for (const ceiling of ceilings) {
      expect(wholeValueTicks(ceiling), `ceiling ${ceiling}`).toEqual(fixedDomainTicks([0, ceiling], 5, false));
    }
    expect(wholeValueTicks(chartCeiling([]))).toEqual([0, 15, 30, 45, 60]);
  });
});
