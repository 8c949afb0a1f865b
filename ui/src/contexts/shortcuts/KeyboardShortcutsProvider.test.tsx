import { act, fireEvent, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { DialogFrame } from '../../components/dialog/DialogFrame';
import { registerModalOpen, unregisterModalOpen } from '../../components/dialog/openModalRegistry';
import { CUSTOM_SHORTCUTS_KEY } from '../../shortcuts/customBindings';
import { useKeyboardShortcuts, type KeyboardShortcutsValue } from './keyboardShortcutsContext';
import { fakeDesktop, fakeSoundLibrary, location, renderWithShortcuts } from './testing/shortcutsHarness';

const nextFrame = () => act(() => new Promise<void>((resolve) => requestAnimationFrame(() => resolve())));

const service: { current: KeyboardShortcutsValue | null } = { current: null };
function ServiceProbe() {
  service.current = useKeyboardShortcuts();
  return null;
}

/** Rebinds through the service and answers its result. */
function rebind(...args: Parameters<KeyboardShortcutsValue['setShortcutKey']>) {
  let clash: ReturnType<KeyboardShortcutsValue['setShortcutKey']> = null;
  act(() => {
    clash = service.current!.setShortcutKey(...args);
  });
  return clash;
}

/** A page with a text field and a button that opens a dialog holding another text field. */
function Page() {
  const [open, setOpen] = useState(false);
  return (
    <div>
      <ServiceProbe />
      <input aria-label="task name" />
      <button onClick={() => setOpen(true)}>open dialog</button>
      {open && (
        <DialogFrame title="Edit" closeLabel="close edit" onClose={() => setOpen(false)}>
          <input aria-label="dialog field" />
        </DialogFrame>
      )}
    </div>
  );
}

describe('dispatching key presses', () => {
  it('Space typed into a field types a space; pressed elsewhere it starts or pauses the engine', async () => {
    const user = userEvent.setup();
    const { timer } = renderWithShortcuts(<Page />);
    await user.click(screen.getByLabelText('task name'));
    await user.keyboard(' a');
    expect(screen.getByLabelText('task name')).toHaveValue(' a');
    expect(timer.start).not.toHaveBeenCalled();

    act(() => (document.activeElement as HTMLElement).blur());
    expect(fireEvent.keyDown(document.body, { key: ' ', code: 'Space' })).toBe(false);
    expect(timer.start).toHaveBeenCalledTimes(1);

    const running = renderWithShortcuts(<span />, { timer: { isRunning: true } });
    fireEvent.keyDown(document.body, { key: ' ', code: 'Space' });
    expect(running.timer.pause).toHaveBeenCalledTimes(1);
  });

  it('with a dialog open "d" does nothing; after it closes "d" opens /app', async () => {
    const user = userEvent.setup();
    renderWithShortcuts(<Page />);
    await user.click(screen.getByText('open dialog'));
    await nextFrame();
    await user.keyboard('d');
    expect(location.path).toBe('/timer');
    await user.keyboard('{Escape}');
    expect(screen.queryByRole('dialog')).toBeNull();
    await user.keyboard('d');
    expect(location.path).toBe('/app');
    await user.keyboard('r');
    expect(location.path).toBe('/reports');
  });

  it('the open-modal count never goes below 0', () => {
    renderWithShortcuts(<span />);
    unregisterModalOpen();
    unregisterModalOpen();
    registerModalOpen();
    fireEvent.keyDown(document.body, { key: 'd' });
    expect(location.path).toBe('/timer');
    unregisterModalOpen();
    fireEvent.keyDown(document.body, { key: 'd' });
    expect(location.path).toBe('/app');
  });

  it.each([
    { mode: 'pomodoro' as const, skips: 1 },
    { mode: 'stopwatch' as const, skips: 0 },
  ])('skip in $mode mode skips $skips phase(s)', ({ mode, skips }) => {
    const { timer } = renderWithShortcuts(<span />, { timer: { mode } });
    fireEvent.keyDown(document.body, { key: 'n' });
    expect(timer.skipPhase).toHaveBeenCalledTimes(skips);
  });

  it('play/pause and skip go to the study-cycle player while it has registered', () => {
    const { timer } = renderWithShortcuts(<ServiceProbe />);
    const onPlayPause = vi.fn();
    const onSkip = vi.fn();
    act(() => service.current!.registerCycleHandlers({ onPlayPause, onSkip }));
    fireEvent.keyDown(document.body, { key: ' ' });
    fireEvent.keyDown(document.body, { key: 'n' });
    expect([onPlayPause.mock.calls.length, onSkip.mock.calls.length]).toEqual([1, 1]);
    expect(timer.start).not.toHaveBeenCalled();
    expect(timer.skipPhase).not.toHaveBeenCalled();

    act(() => service.current!.unregisterCycleHandlers());
    fireEvent.keyDown(document.body, { key: ' ' });
    expect(timer.start).toHaveBeenCalledTimes(1);
  });

  it('zen, and the floating timer: the host mini timer on the desktop, the browser toggle elsewhere', () => {
    const desktop = fakeDesktop();
    const onDesktop = renderWithShortcuts(<span />, { desktop });
    fireEvent.keyDown(document.body, { key: 'z' });
    fireEvent.keyDown(document.body, { key: 'p', altKey: true });
    expect(onDesktop.timer.toggleManualZen).toHaveBeenCalledTimes(1);
    expect(desktop.showMiniTimer).toHaveBeenCalledTimes(1);
    expect(onDesktop.pip.toggleFloatingTimer).not.toHaveBeenCalled();
    onDesktop.unmount();

    const inBrowser = renderWithShortcuts(<span />, { desktop: null });
    fireEvent.keyDown(document.body, { key: 'p', altKey: true });
    expect(inBrowser.pip.toggleFloatingTimer).toHaveBeenCalledTimes(1);
  });

  it('shift+s opens the sound library, closes it when it is the only layer, and leaves it closed under a dialog', () => {
    const closed = renderWithShortcuts(<span />);
    fireEvent.keyDown(document.body, { key: 'S', shiftKey: true });
    expect(closed.library.toggleSoundLibrary).toHaveBeenCalledTimes(1);
    registerModalOpen();
    fireEvent.keyDown(document.body, { key: 'S', shiftKey: true });
    expect(closed.library.toggleSoundLibrary).toHaveBeenCalledTimes(1);
    unregisterModalOpen();
    closed.unmount();

    const open = renderWithShortcuts(<span />, { library: fakeSoundLibrary(true) });
    // The open library's own layer.
    registerModalOpen();
    fireEvent.keyDown(document.body, { key: 'S', shiftKey: true });
    expect(open.library.toggleSoundLibrary).toHaveBeenCalledTimes(1);
    fireEvent.keyDown(document.body, { key: 'd' });
    expect(location.path).toBe('/timer');
    unregisterModalOpen();
  });

  it('"?" opens the legend, which turns the shortcuts off until it closes', async () => {
    const user = userEvent.setup();
    renderWithShortcuts(<span />);
    await user.keyboard('?');
    const legend = screen.getByRole('dialog', { name: '[ VELTUMO SHORTCUTS ]' });
    expect(legend).toHaveTextContent('SHIFT+SOpen Sounds');
    expect(legend).toHaveTextContent('Shortcuts are disabled while typing in an input or textarea.');
    await user.keyboard('d');
    expect(location.path).toBe('/timer');
    await user.click(screen.getByRole('button', { name: 'CLOSE' }));
    expect(screen.queryByRole('dialog')).toBeNull();
    await user.keyboard('d');
    expect(location.path).toBe('/app');
  });
});

describe('the close key', () => {
  it('rebound to "q": typed into a dialog field it types q, pressed elsewhere it closes the dialog', async () => {
    const user = userEvent.setup();
    renderWithShortcuts(<Page />);
    expect(rebind('closeModal', 'q')).toBeNull();
    await user.click(screen.getByText('open dialog'));
    await nextFrame();
    await user.click(screen.getByLabelText('dialog field'));
    await user.keyboard('q');
    expect(screen.getByLabelText('dialog field')).toHaveValue('q');
    await user.keyboard('{Escape}');
    expect(screen.getByRole('dialog')).toBeInTheDocument();

    act(() => screen.getByRole('dialog').focus());
    await user.keyboard('q');
    expect(screen.queryByRole('dialog')).toBeNull();
  });
});

describe('changing bindings', () => {
  it('stores changes at once, refuses clashes, and resets', () => {
    renderWithShortcuts(<ServiceProbe />);
    expect(rebind('skip', 'k')).toBeNull();
    expect(JSON.parse(window.localStorage.getItem(CUSTOM_SHORTCUTS_KEY)!)).toEqual({ skip: 'k' });
    expect(service.current!.shortcutRows.find((row) => row.id === 'skip')).toMatchObject({ key: 'k', isCustom: true });

    expect(rebind('goReports', 'K')).toBe('skip');
    expect(service.current!.resolvedKeymap.goReports).toBe('r');

    act(() => service.current!.resetShortcut('skip'));
    expect(service.current!.resolvedKeymap.skip).toBe('n');
    rebind('toggleZen', 'y');
    rebind('goReports', 'x');
    act(() => service.current!.resetAllShortcuts());
    expect(window.localStorage.getItem(CUSTOM_SHORTCUTS_KEY)).toBe('{}');
    expect(service.current!.shortcutRows.every((row) => !row.isCustom)).toBe(true);
  });

  it('on the desktop, keeps clear of the global accelerators as they change', () => {
    window.localStorage.setItem(CUSTOM_SHORTCUTS_KEY, JSON.stringify({ goReports: 'ctrl+alt+m', skip: 'ctrl+alt+k' }));
    const desktop = fakeDesktop({ globalShortcuts: { toggleTimer: 'Ctrl+Alt+Space', openVeltumo: 'Ctrl+Alt+S', toggleMiniTimer: 'Ctrl+Alt+J' } });
    const { setDesktop } = renderWithShortcuts(<ServiceProbe />, { desktop });
    expect(service.current!.resolvedKeymap.goReports).toBe('ctrl+alt+m');
    expect(service.current!.setShortcutKey('toggleZen', 'Ctrl+Alt+Space')).toBe('global:toggle-timer');

    setDesktop({ ...desktop, globalShortcuts: { ...desktop.globalShortcuts, toggleMiniTimer: 'Ctrl+Alt+M' } });
    expect(service.current!.resolvedKeymap.goReports).toBe('r');
    expect(JSON.parse(window.localStorage.getItem(CUSTOM_SHORTCUTS_KEY)!)).toEqual({ skip: 'ctrl+alt+k' });
  });

  it('outside the desktop the same bindings stay, whatever the bridge says', () => {
    window.localStorage.setItem(CUSTOM_SHORTCUTS_KEY, JSON.stringify({ goReports: 'ctrl+alt+m' }));
    renderWithShortcuts(<ServiceProbe />, { desktop: fakeDesktop({ isDesktop: false }) });
    expect(service.current!.resolvedKeymap.goReports).toBe('ctrl+alt+m');
    expect(service.current!.setShortcutKey('skip', 'ctrl+alt+ ')).toBeNull();
  });
});
