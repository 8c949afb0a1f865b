import { act, fireEvent, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { fakeTimer } from '../../components/timer/testing/fakeTimer';
import { category, renderTimerUi } from '../../components/timer/testing/renderTimerUi';
import type { TimerContextValue } from '../timer/timerTypes';
import { PictureInPictureProvider, UNSUPPORTED_NOTICE_MS } from './PictureInPictureProvider';
import { usePictureInPicture } from './usePictureInPicture';

const timer: { current: TimerContextValue } = { current: fakeTimer() };
vi.mock('../timer/useTimer', async () => (await import('../../components/timer/testing/fakeTimerHooks')).fakeTimerHooks(() => timer.current));

function Probe() {
  const floating = usePictureInPicture();
  return (
    <>
      <button type="button" onClick={floating.openFloatingTimer}>
        open
      </button>
      <p>{floating.pictureInPictureOpen ? 'floating open' : 'floating closed'}</p>
    </>
  );
}

/** A stand-in for the browser's picture-in-picture window: its own document, close fires pagehide. */
function fakeFloatingWindow() {
  const frame = document.createElement('iframe');
  document.body.appendChild(frame);
  const doc = frame.contentDocument as Document;
  const listeners: Array<() => void> = [];
  const win = {
    document: doc,
    focus: vi.fn(),
    close: vi.fn(() => listeners.forEach((listener) => listener())),
    addEventListener: (name: string, listener: () => void) => {
      if (name === 'pagehide') listeners.push(listener);
    },
  };
  return win;
}

function renderProvider() {
  return renderTimerUi(
    <PictureInPictureProvider>
      <Probe />
    </PictureInPictureProvider>,
    [category('c1', 'Guitar')],
  );
}

type WithPip = { documentPictureInPicture?: unknown };

beforeEach(() => {
  timer.current = fakeTimer({
    categoryId: 'c1',
    isRunning: true,
    secondsLeft: 1499,
    pomodoroSession: { status: 'focus_running', isVisible: true, primaryAction: 'pause' },
  });
});

afterEach(() => {
  delete (window as WithPip).documentPictureInPicture;
  document.head.querySelectorAll('style[data-probe]').forEach((node) => node.remove());
  document.querySelectorAll('iframe').forEach((node) => node.remove());
});

describe('floating mini timer in the browser', () => {
  it('without support shows the notice for four seconds', async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    try {
      renderProvider();
      await userEvent.setup({ advanceTimers: vi.advanceTimersByTime }).click(screen.getByRole('button', { name: 'open' }));
      expect(screen.getByText("Floating Mini-Timer isn't supported in this browser.")).toBeInTheDocument();
      act(() => {
        vi.advanceTimersByTime(UNSUPPORTED_NOTICE_MS);
      });
      expect(screen.queryByText("Floating Mini-Timer isn't supported in this browser.")).not.toBeInTheDocument();
    } finally {
      vi.useRealTimers();
    }
  });

  it('opens a 320 × 118 window with the page styles, theme and the live timer; closing it by the browser ends it', async () => {
    window.localStorage.setItem('deep-work-theme', 'forest');
    const style = document.createElement('style');
    style.dataset.probe = 'true';
    style.textContent = '.probe-rule { color: red; }';
    document.head.appendChild(style);
    const floating = fakeFloatingWindow();
    const requestWindow = vi.fn(async () => floating);
    (window as WithPip).documentPictureInPicture = { requestWindow };

    renderProvider();
    await userEvent.setup().click(screen.getByRole('button', { name: 'open' }));
    await screen.findByText('floating open');

    expect(requestWindow).toHaveBeenCalledWith({ width: 320, height: 118 });
    const copied = Array.from(floating.document.head.querySelectorAll('style'), (node) => node.textContent).join('\n');
    expect(copied).toContain('.probe-rule');
    expect(floating.document.documentElement.classList.contains('forest')).toBe(true);
    expect(floating.document.documentElement.lang).toBe('en');
    const content = within(floating.document.body);
    expect(content.getByRole('timer')).toHaveTextContent('24:59');
    expect(content.getByRole('button', { name: 'Complete' })).toBeInTheDocument();

    act(() => floating.close());
    expect(screen.getByText('floating closed')).toBeInTheDocument();
  });

  it('Exit leaves the session and closes the window; the window also closes when the service goes away', async () => {
    const floating = fakeFloatingWindow();
    (window as WithPip).documentPictureInPicture = { requestWindow: async () => floating };
    const { unmount } = renderProvider();
    const user = userEvent.setup();
    await user.click(screen.getByRole('button', { name: 'open' }));
    await screen.findByText('floating open');

    act(() => {
      fireEvent.click(within(floating.document.body).getByRole('button', { name: 'Exit' }));
    });
    expect(timer.current.exitSession).toHaveBeenCalled();
    expect(floating.close).toHaveBeenCalledTimes(1);
    expect(screen.getByText('floating closed')).toBeInTheDocument();

    await user.click(screen.getByRole('button', { name: 'open' }));
    await screen.findByText('floating open');
    unmount();
    expect(floating.close).toHaveBeenCalledTimes(2);
  });
});
