import { act, render, waitFor } from '@testing-library/react';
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

afterEach(() => vi.unstubAllGlobals());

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
    // Far from the window, the last chart stays undrawn however many turns pass.
    await act(() => new Promise((resolve) => setTimeout(resolve, 50)));
    expect(waiting()).toEqual(['bottom']);

    act(() => near.report([box('bottom')]));
    await waitFor(() => expect(waiting()).toEqual([]));
    expect(near.observed.size).toBe(0);
  });
});
