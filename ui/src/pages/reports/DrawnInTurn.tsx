import type { ReactNode } from 'react';
import { useDrawn } from './drawTurns';
import { Placeholder } from './Placeholder';

/**
 * Sections further down the page, drawn in a turn of their own after the page's first render with the
 * figures, so that the top of the page shows without waiting for them. Marked while it waits, like a
 * chart box.
 */
export function DrawnInTurn({ waitingHeight, children }: { waitingHeight: number; children: ReactNode }) {
  const drawn = useDrawn();
  if (drawn) return <>{children}</>;
  return (
    <div data-chart-waiting="">
      <Placeholder height={waitingHeight} />
    </div>
  );
}
