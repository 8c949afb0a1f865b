import { useEffect, useState } from 'react';

// Mounting a chart (or the heatmap's year of cells) costs milliseconds, so the heavy parts of a page are
// drawn one per task, in the order they ask: the page answers input between two of them instead of
// freezing until the last one is done.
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

/** Waits for a turn of its own after mounting; `onTurn` runs in it. */
export function useDrawTurn(onTurn: () => void): void {
  useEffect(() => {
    const take = () => onTurn();
    waiting.push(take);
    scheduleTurn();
    return () => {
      const index = waiting.indexOf(take);
      if (index >= 0) waiting.splice(index, 1);
    };
    // The turn is asked once, at mount.
  }, []);
}

/** False until the component's turn has come. */
export function useDrawn(): boolean {
  const [drawn, setDrawn] = useState(false);
  useDrawTurn(() => setDrawn(true));
  return drawn;
}
