import { useState } from 'react';
import type { ChartBucket } from '../../data/reports/chartBuckets';
import { useDrawTurn } from './drawTurns';
import { FocusBars } from './FocusBarChart';

// A week of buckets, with a rest day and a goal line: the same parts the page's first chart draws.
const SAMPLE: ChartBucket[] = ['1', '2', '3', '4', '5', '6', '7'].map((label, index) => ({
  date: `sample-${label}`,
  label,
  minutes: index * 10,
  isCurrent: index === 2,
  goalMinutes: 30,
  isRestDay: index === 6,
}));

// Wide enough for every label to show, as on the page: a narrower chart would take the toolkit's
// measured label thinning, code the page's charts do not run.
const WIDTH = 480;

// Once per run of the app: when the page is opened again, or loads another period's rows, the code
// has run already.
let warmedUp = false;

/**
 * One chart drawn out of sight, in a turn of its own while the rows load, and taken away in the
 * next one. The page's first real chart otherwise pays for the toolkit's code running for the first time
 * (tens of milliseconds more than any later chart), right after the rows' arrival, when the page waits
 * for it.
 */
export function ChartWarmUp() {
  const [stage, setStage] = useState<'waiting' | 'drawn' | 'done'>(() => (warmedUp ? 'done' : 'waiting'));
  useDrawTurn(() => {
    warmedUp = true;
    setStage('drawn');
  }, stage === 'waiting');
  useDrawTurn(() => setStage('done'), stage === 'drawn');
  if (stage !== 'drawn') return null;
  return (
    <div aria-hidden="true" className="pointer-events-none invisible fixed left-0 top-0 h-0 w-0 overflow-hidden">
      <FocusBars buckets={SAMPLE} goalLine width={WIDTH} height={240} interactive={false} />
    </div>
  );
}
