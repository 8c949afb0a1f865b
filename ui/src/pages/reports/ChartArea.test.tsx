import { act, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ChartArea } from './ChartArea';

class NoResize {
  observe() {}
  unobserve() {}
  disconnect() {}
}

/** An intersection observer the test drives: it reports what the test says has come near. */
const near = vi.hoisted(() => ({ report: (_elements: Element[]) => {}, observed: new Set<Element>() }));
class TestIntersection {
  constructor(callback: (entries: Partial<IntersectionObserverEntry>[]) => void) {
    near.report = (elements) => callback(elements.map((target) => ({ target, isIntersecting: true })));
  }
  observe(element: Element) {
    near.observed.add(element);
  }
  unobserve(element: Element) {
    near.observed.delete(element);
  }
  disconnect() {}
}

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe('ChartArea', () => {
  it('draws a chart only once its box has come near the window', async () => {
    vi.stubGlobal('ResizeObserver', NoResize);
    vi.stubGlobal('IntersectionObserver', TestIntersection);
    const { container } = render(
      <>
        {['top', 'middle', 'bottom'].map((name) => (
          <div key={name} data-name={name}>
            <ChartArea>{() => <svg />}</ChartArea>
          </div>
        ))}
      </>,
    );
    const box = (name: string) => container.querySelector(`[data-name="${name}"] > div`)!;
    const waiting = () => ['top', 'middle', 'bottom'].filter((name) => box(name).hasAttribute('data-chart-waiting'));
    expect(near.observed.size).toBe(3);

    act(() => near.report([box('top'), box('middle')]));
    await waitFor(() => expect(waiting()).toEqual(['bottom']));
    // Told once: a box that has come near is no longer watched.
    expect([...near.observed]).toEqual([box('bottom')]);

    act(() => near.report([box('bottom')]));
    await waitFor(() => expect(waiting()).toEqual([]));
    expect(near.observed.size).toBe(0);
  });

  it('keeps a waiting chart in the tab order: focus reaching it draws it and lands on the drawing', async () => {
    vi.stubGlobal('ResizeObserver', NoResize);
    vi.stubGlobal('IntersectionObserver', TestIntersection);
    vi.spyOn(HTMLElement.prototype, 'clientWidth', 'get').mockReturnValue(300);
    vi.spyOn(HTMLElement.prototype, 'clientHeight', 'get').mockReturnValue(200);
    render(
      <>
        <button type="button">before</button>
        <ChartArea>{({ width }) => <svg tabIndex={0} aria-label={`chart ${width}`} />}</ChartArea>
        <button type="button">after</button>
      </>,
    );
    expect(screen.queryByLabelText('chart 300')).not.toBeInTheDocument();
    await userEvent.tab();
    await userEvent.tab();
    expect(screen.getByLabelText('chart 300')).toHaveFocus();
    // The stand-in is gone: the next stop is the one after the chart.
    await userEvent.tab();
    expect(screen.getByRole('button', { name: 'after' })).toHaveFocus();
  });
});
