import { act, fireEvent, screen, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import type { DesktopOperationResult } from '../../contexts/desktop/desktopRuntimeContext';
import { fakeDesktop, renderWithShortcuts } from '../../contexts/shortcuts/testing/shortcutsHarness';
import { CUSTOM_SHORTCUTS_KEY } from '../../shortcuts/customBindings';
import { DialogFrame } from '../dialog/DialogFrame';
import { ShortcutsTab } from './ShortcutsTab';

const HINT = 'Click a key badge to change its binding.';
const PROMPT = 'Press key… (Esc to cancel)';

function renderTab(options: Parameters<typeof renderWithShortcuts>[1] = {}) {
  const onClose = vi.fn();
  const view = renderWithShortcuts(
    <DialogFrame title="Settings" closeLabel="CLOSE" onClose={onClose}>
      <ShortcutsTab />
    </DialogFrame>,
    options,
  );
  return { ...view, onClose };
}

const press = (key: string, held: Partial<Record<'ctrlKey' | 'altKey' | 'shiftKey' | 'metaKey', boolean>> = {}) =>
  fireEvent.keyDown(document.activeElement ?? document.body, { key, ...held });

const status = () => screen.getByRole('status');
const changeButton = (label: string) => screen.getByRole('button', { name: new RegExp(`^Change: ${label} — `) });

describe('in-app shortcut editor', () => {
  it('records a binding: refuses reserved, protected and clashing keys, waits through a modifier, then saves', () => {
    const { onClose } = renderTab();
    expect(status()).toHaveTextContent(HINT);
    const skip = changeButton('Skip to next step in active study cycle');
    expect(skip).toHaveAccessibleName('Change: Skip to next step in active study cycle — N');
    fireEvent.click(skip);
    expect(status()).toHaveTextContent(PROMPT);
    expect(skip).toHaveAttribute('aria-pressed', 'true');

    const cases: [string, Parameters<typeof press>[1], string][] = [
      ['s', { ctrlKey: true }, 'This shortcut is used by the browser or system. Choose another.'],
      ['Tab', {}, "That key can't be used — try another."],
      ['z', {}, 'This shortcut is already in use. Choose another: Toggle Zen Mode'],
    ];
    for (const [key, held, message] of cases) {
      expect(press(key, held)).toBe(false);
      expect(status()).toHaveTextContent(message);
      expect(skip).toHaveAttribute('aria-pressed', 'true');
    }
    press('Shift', { shiftKey: true });
    expect(skip).toHaveAttribute('aria-pressed', 'true');

    press('K', { shiftKey: true });
    expect(status()).toHaveTextContent(HINT);
    expect(skip).toHaveAttribute('aria-pressed', 'false');
    expect(skip).toHaveAccessibleName('Change: Skip to next step in active study cycle — SHIFT+K');
    expect(JSON.parse(window.localStorage.getItem(CUSTOM_SHORTCUTS_KEY)!)).toEqual({ skip: 'shift+k' });
    expect(onClose).not.toHaveBeenCalled();
  });

  it('Escape stops recording without closing the dialog; a second click stops it too', () => {
    const { onClose } = renderTab();
    const zen = changeButton('Toggle Zen Mode');
    fireEvent.click(zen);
    press('Escape');
    expect(zen).toHaveAttribute('aria-pressed', 'false');
    expect(status()).toHaveTextContent(HINT);
    expect(onClose).not.toHaveBeenCalled();

    fireEvent.click(zen);
    press('Tab');
    fireEvent.click(zen);
    expect(zen).toHaveAttribute('aria-pressed', 'false');
    expect(status()).toHaveTextContent(HINT);
  });

  it('resets one binding or all of them', () => {
    window.localStorage.setItem(CUSTOM_SHORTCUTS_KEY, JSON.stringify({ skip: 'k', goReports: 'y' }));
    renderTab();
    expect(changeButton('Go to Reports')).toHaveAccessibleName('Change: Go to Reports — Y');
    fireEvent.click(screen.getByRole('button', { name: 'Reset to default: Go to Reports' }));
    expect(changeButton('Go to Reports')).toHaveAccessibleName('Change: Go to Reports — R');
    expect(screen.queryByRole('button', { name: 'Reset to default: Go to Reports' })).toBeNull();

    fireEvent.click(changeButton('Toggle Zen Mode'));
    fireEvent.click(screen.getByRole('button', { name: 'Reset Defaults' }));
    expect(status()).toHaveTextContent(HINT);
    expect(changeButton('Skip to next step in active study cycle')).toHaveAccessibleName(
      'Change: Skip to next step in active study cycle — N',
    );
    expect(screen.queryAllByRole('button', { name: /^Reset to default/ })).toHaveLength(0);
  });

  it('on the desktop, a global accelerator counts as a clash, named by its global label', () => {
    renderTab({ desktop: fakeDesktop() });
    fireEvent.click(changeButton('Go to Reports'));
    press('m', { ctrlKey: true, altKey: true });
    expect(status()).toHaveTextContent('This shortcut is already in use. Choose another: Show / hide Mini Timer');
  });
});

describe('global shortcut section', () => {
  const section = () => screen.getByRole('heading', { name: '[ GLOBAL SHORTCUTS ]' }).parentElement!;

  it('is there only on the desktop', () => {
    const { setDesktop } = renderTab();
    expect(screen.queryByRole('heading', { name: '[ GLOBAL SHORTCUTS ]' })).toBeNull();
    setDesktop(fakeDesktop());
    expect(within(section()).getByRole('button', { name: 'Start / Pause / Resume — CTRL+ALT+SPACE' })).toBeVisible();
    expect(within(section()).getByRole('button', { name: 'Show / hide Mini Timer — CTRL+ALT+M' })).toBeVisible();
  });

  it('records an accelerator: a press without a modifier is refused, the next one is sent with the in-app bindings', async () => {
    let answer!: (result: DesktopOperationResult) => void;
    const setGlobalShortcut = vi.fn(() => new Promise<DesktopOperationResult>((resolve) => (answer = resolve)));
    renderTab({ desktop: fakeDesktop({ setGlobalShortcut }) });
    const row = within(section()).getByRole('button', { name: /^Open Veltumo — / });
    fireEvent.click(row);
    expect(row).toHaveAccessibleName('Open Veltumo — Press shortcut…');
    press('Control', { ctrlKey: true });
    expect(within(section()).queryByRole('alert')).toBeNull();
    press('k');
    expect(within(section()).getByRole('alert')).toHaveTextContent('Use at least one modifier plus a supported key.');
    expect(setGlobalShortcut).not.toHaveBeenCalled();

    press('k', { ctrlKey: true, altKey: true });
    expect(setGlobalShortcut).toHaveBeenCalledWith('openVeltumo', 'Ctrl+Alt+K', expect.arrayContaining(['alt+p', 'n']));
    for (const control of within(section()).getAllByRole('button')) expect(control).toBeDisabled();

    await act(async () => answer({ error: null }));
    expect(row).toBeEnabled();
    expect(row).toHaveAttribute('aria-pressed', 'false');
    expect(within(section()).queryByRole('alert')).toBeNull();
  });

  it.each([
    { error: 'conflict', shown: 'This shortcut is already assigned to another Veltumo action.' },
    {
      error: 'Ctrl+Alt+K is held by another program',
      shown:
        'The system could not register the shortcut. The previous shortcut remains active. Ctrl+Alt+K is held by another program',
    },
  ])('a refused change ($error) keeps recording and says why', async ({ error, shown }) => {
    const desktop = fakeDesktop({ setGlobalShortcut: vi.fn(async () => ({ error })) });
    renderTab({ desktop });
    const row = within(section()).getByRole('button', { name: /^Start \/ Pause \/ Resume — / });
    fireEvent.click(row);
    await act(async () => {
      press('k', { ctrlKey: true, altKey: true });
    });
    expect(within(section()).getByRole('alert')).toHaveTextContent(shown);
    expect(row).toHaveAttribute('aria-pressed', 'true');
  });

  it('shows the start-up registration error, and a failed reset the same way', async () => {
    const resetGlobalShortcuts = vi.fn(async () => ({ error: 'no X11 display' }));
    renderTab({ desktop: fakeDesktop({ shortcutRegistrationError: 'BadAccess', resetGlobalShortcuts }) });
    expect(within(section()).getByRole('alert')).toHaveTextContent(
      'The system could not register the shortcut. The previous shortcut remains active. BadAccess',
    );
    await act(async () => {
      fireEvent.click(within(section()).getByRole('button', { name: 'Reset defaults' }));
    });
    expect(resetGlobalShortcuts).toHaveBeenCalledTimes(1);
    expect(within(section()).getByRole('alert')).toHaveTextContent(/remains active\. no X11 display$/);
  });
});
