import { useEffect, useState } from 'react';
import { flushSync } from 'react-dom';

// Mounting a chart (or the heatmap's year of cells) costs milliseconds, so the heavy parts of a page are
// drawn one per task, in the order they ask: the page answers input between two of them instead of
// freezing until the last one is done. A turn's update is committed inside its own task: left to the
// renderer's scheduler, two turns that came due together would be rendered in one task.
type Turn = () => boolean | void;
const waiting: Turn[] = [];
let turnPending = false;

const afterNextFrame = (run: () => void) =>
  typeof requestAnimationFrame === 'function' ? requestAnimationFrame(() => window.setTimeout(run, 0)) : window.setTimeout(run, 16);

function scheduleTurn(wait: (run: () => void) => unknown = (run) => window.setTimeout(run, 0)) {
  if (turnPending || waiting.length === 0) return;
  turnPending = true;
  wait(() => {
    turnPending = false;
    const turn = waiting[0];
    if (!turn) return;
    if (flushSync(turn) === false) {
      // Not ready yet (a box whose size the next frame's layout will tell): the same turn, after it.
      scheduleTurn(afterNextFrame);
      return;
    }
    if (waiting[0] === turn) waiting.shift();
    scheduleTurn();
  });
}

/**
 * Waits for a turn of its own after mounting (or once `ready` turns true); `onTurn` runs in it. `onTurn`
 * may answer false when it cannot draw yet: it is asked again after the next frame, before the turns
 * behind it.
 */
export function useDrawTurn(onTurn: Turn, ready = true): void {
  useEffect(() => {
    if (!ready) return;
    const take = () => onTurn();
    waiting.push(take);
    scheduleTurn();
    return () => {
      const index = waiting.indexOf(take);
      if (index >= 0) waiting.splice(index, 1);
    };
    // The turn is asked once, when ready.
  }, [ready]);
}

/** False until the component's turn has come. */
export function useDrawn(): boolean {
  const [drawn, setDrawn] = useState(false);
  useDrawTurn(() => setDrawn(true));
  return drawn;
}
