import { act, fireEvent, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { DesktopRuntimeContext, type DesktopOperationResult } from '../../contexts/desktop/desktopRuntimeContext';
import { fakeDesktopRuntime } from '../../contexts/desktop/testing/fakeDesktopRuntime';
import { DesktopTab } from './DesktopTab';
import { renderSettings } from './testing/renderSettings';

vi.mock('../../contexts/auth/AuthContext', () => ({ useAuth: () => ({ user: null }) }));

describe('the Desktop tab', () => {
  it('keeps the focus on a start-up switch while the host answers, and shows a refusal with its text', async () => {
    let answer!: (result: DesktopOperationResult) => void;
    const runtime = fakeDesktopRuntime({
      setLaunchAtStartup: vi.fn(() => new Promise<DesktopOperationResult>((resolve) => (answer = resolve))),
    });
    renderSettings(
      <DesktopRuntimeContext.Provider value={runtime}>
        <DesktopTab />
      </DesktopRuntimeContext.Provider>,
    );
    const launch = screen.getByRole('switch', { name: /Launch Veltumo at startup/ });
    launch.focus();
    fireEvent.click(launch);
    expect(launch).toHaveFocus();
    expect(launch).toHaveAttribute('aria-disabled', 'true');
    fireEvent.click(screen.getByRole('switch', { name: /Start minimized/ }));
    expect(runtime.setStartMinimized).not.toHaveBeenCalled();

    await act(async () => answer({ error: 'The system did not apply the requested startup state' }));
    expect(screen.getByRole('alert')).toHaveTextContent(
      'The system could not apply this setting. The system did not apply the requested startup state',
    );
    expect(runtime.setLaunchAtStartup).toHaveBeenCalledWith(true);
  });

  it('sets the mini timer mode and shows the mini timer', () => {
    const runtime = fakeDesktopRuntime();
    renderSettings(
      <DesktopRuntimeContext.Provider value={runtime}>
        <DesktopTab />
      </DesktopRuntimeContext.Provider>,
    );
    expect(screen.getByRole('button', { name: 'Only during focus' })).toHaveAttribute('aria-pressed', 'true');
    fireEvent.click(screen.getByRole('button', { name: 'Always visible' }));
    fireEvent.click(screen.getByRole('button', { name: 'Show Mini Timer' }));
    expect(runtime.setMiniTimerMode).toHaveBeenCalledWith('always');
    expect(runtime.showMiniTimer).toHaveBeenCalledTimes(1);
  });
});
