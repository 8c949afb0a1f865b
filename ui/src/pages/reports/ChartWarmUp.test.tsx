import { render, screen, waitFor } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { LanguageProvider } from '../../contexts/LanguageContext';
import { ThemeProvider } from '../../contexts/ThemeContext';
import { ChartWarmUp } from './ChartWarmUp';
import { DrawnInTurn } from './DrawnInTurn';

function renderWarmUp() {
  return render(
    <LanguageProvider>
      <ThemeProvider>
        <ChartWarmUp />
        {/* Drawn in the turn after the warm-up's first. */}
        <DrawnInTurn waitingHeight={0}>
          <p>after</p>
        </DrawnInTurn>
      </ThemeProvider>
    </LanguageProvider>,
  );
}

/** The holders of every chart drawing that shows up in the container, however briefly. */
function watchDrawings(container: HTMLElement): Element[] {
  const holders: Element[] = [];
  new MutationObserver(() => {
    const drawing = container.querySelector('.recharts-wrapper');
    const holder = drawing?.closest('[aria-hidden="true"]') ?? drawing;
    if (holder && !holders.includes(holder)) holders.push(holder);
  }).observe(container, { subtree: true, childList: true });
  return holders;
}

describe('ChartWarmUp', () => {
  it('draws a chart out of sight and of the accessibility tree, then takes it away, once', async () => {
    const first = renderWarmUp();
    const drawn = watchDrawings(first.container);
    await waitFor(() => expect(drawn).toHaveLength(1));
    expect(drawn[0]).toHaveAttribute('aria-hidden', 'true');
    expect(drawn[0]).toHaveClass('invisible', 'pointer-events-none');
    // Taken away in the next turn.
    await waitFor(() => expect(first.container.querySelector('.recharts-wrapper')).toBeNull());
    first.unmount();

    // Opened again: nothing drawn by the time the turn after it has come.
    const again = renderWarmUp();
    const drawnAgain = watchDrawings(again.container);
    await screen.findByText('after');
    expect(drawnAgain).toEqual([]);
  });
});
