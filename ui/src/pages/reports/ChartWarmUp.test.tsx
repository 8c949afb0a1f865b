import { render, waitFor } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { LanguageProvider } from '../../contexts/LanguageContext';
import { ThemeProvider } from '../../contexts/ThemeContext';
import { ChartWarmUp } from './ChartWarmUp';

describe('ChartWarmUp', () => {
  it('draws a chart out of sight and of the accessibility tree, then takes it away', async () => {
    const { container } = render(
      <LanguageProvider>
        <ThemeProvider>
          <ChartWarmUp />
        </ThemeProvider>
      </LanguageProvider>,
    );
    // Seen as soon as it is drawn: the next turn takes it away.
    let holder: Element | null = null;
    await waitFor(() => {
      holder ??= container.querySelector('.recharts-wrapper')?.closest('[aria-hidden="true"]') ?? null;
      expect(holder).not.toBeNull();
    });
    expect(holder).toHaveClass('invisible', 'pointer-events-none');
    await waitFor(() => expect(container).toBeEmptyDOMElement());
  });
});
