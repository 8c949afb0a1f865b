import { useEffect, useState, type ReactElement } from 'react';
import { ResponsiveContainer } from 'recharts';

// Mounting a chart costs tens of milliseconds (it measures its box and its labels, then lays itself out
// in several passes), so the charts of a page are drawn one per task, in the order they ask: the page
// answers input between two charts instead of freezing until the last one is done.
const waiting: Array<() => void> = [];
let turnPending = false;

function scheduleTurn() {
  if (turnPending || waiting.length === 0) return;
  turnPending = true;
  window.setTimeout(() => {
    turnPending = false;
    waiting.shift()?.();
    scheduleTurn();
  }, 0);
}

/** The box a chart fills, drawn when its turn comes; the box keeps its size meanwhile. */
export function ChartArea({ children }: { children: ReactElement }) {
  const [drawn, setDrawn] = useState(false);
  useEffect(() => {
    const draw = () => setDrawn(true);
    waiting.push(draw);
    scheduleTurn();
    return () => {
      const index = waiting.indexOf(draw);
      if (index >= 0) waiting.splice(index, 1);
    };
  }, []);
  // Marked while it waits, so that whoever reads the page can tell the charts still to come.
  if (!drawn) return <div data-chart-waiting="" className="h-full w-full" />;
  return (
    <ResponsiveContainer width="100%" height="100%" debounce={200}>
      {children}
    </ResponsiveContainer>
  );
}
