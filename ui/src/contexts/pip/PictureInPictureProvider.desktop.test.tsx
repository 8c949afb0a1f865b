import { screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { fakeTimer } from '../../components/timer/testing/fakeTimer';
import { renderTimerUi } from '../../components/timer/testing/renderTimerUi';
import { DesktopRuntimeContext } from '../desktop/desktopRuntimeContext';
import { fakeDesktopRuntime } from '../desktop/testing/fakeDesktopRuntime';
import { PictureInPictureProvider } from './PictureInPictureProvider';
import { usePictureInPicture } from './usePictureInPicture';

vi.mock('../../entry/runtimeKind', () => ({ isDesktop: () => true, isWeb: () => false, runtimeKind: () => 'desktop' }));
vi.mock('../timer/useTimer', () => ({ useTimer: () => fakeTimer() }));

function Buttons() {
  const floating = usePictureInPicture();
  return (
    <>
      <button type="button" onClick={floating.openFloatingTimer}>
        open
      </button>
      <button type="button" onClick={floating.toggleFloatingTimer}>
        toggle
      </button>
    </>
  );
}

afterEach(() => {
  delete (window as { documentPictureInPicture?: unknown }).documentPictureInPicture;
});

describe('floating mini timer on the desktop', () => {
  it('opening and toggling both ask the host to show its mini timer, never a browser window', async () => {
    const requestWindow = vi.fn();
    (window as { documentPictureInPicture?: unknown }).documentPictureInPicture = { requestWindow };
    const runtime = fakeDesktopRuntime();
    renderTimerUi(
      <DesktopRuntimeContext.Provider value={runtime}>
        <PictureInPictureProvider>
          <Buttons />
        </PictureInPictureProvider>
      </DesktopRuntimeContext.Provider>,
    );
    const user = userEvent.setup();
    await user.click(screen.getByRole('button', { name: 'open' }));
    await user.click(screen.getByRole('button', { name: 'toggle' }));
    expect(runtime.showMiniTimer).toHaveBeenCalledTimes(2);
    expect(requestWindow).not.toHaveBeenCalled();
  });
});
