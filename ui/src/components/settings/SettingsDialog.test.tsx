import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { defaultGoalConfig } from '../../data/goalConfig';
import SettingsDialog, { GOALS_EMPHASIS_MS, GOALS_SCROLL_DELAY_MS } from './SettingsDialog';
import { renderSettings, settingsFakes } from './testing/renderSettings';

const runtime = vi.hoisted(() => ({ desktop: false }));
vi.mock('../../entry/runtimeKind', () => ({ isDesktop: () => runtime.desktop, isWeb: () => !runtime.desktop }));

vi.mock('../../contexts/auth/AuthContext', () => ({
  useAuth: () => ({ goalConfig: defaultGoalConfig(), updateGoalConfig: vi.fn(), profile: { id: 'u1' } }),
}));

const updater = vi.hoisted(() => ({
  current: {
    enabled: true,
    currentVersion: '0.6.14' as string | null,
    checkState: 'idle' as string,
    availableVersion: null as string | null,
    installState: 'idle' as string,
    busy: false,
    checkManually: async () => {},
    installUpdate: async () => {},
  },
}));
vi.mock('../../desktop/updater/DesktopUpdaterProvider', () => ({ useDesktopUpdater: () => updater.current }));

const tabNames = () => screen.getAllByRole('tab').map((tab) => tab.textContent);

beforeEach(() => {
  runtime.desktop = false;
});

describe('settings dialog frame', () => {
  it('lists Preferences, Daily Goal, Data and Shortcuts in a browser, and Desktop and Updates as well on the desktop', () => {
    const { unmount } = renderSettings(<SettingsDialog onClose={() => {}} />);
    expect(screen.getByRole('heading', { name: '[ SETTINGS ]' })).toBeInTheDocument();
    expect(tabNames()).toEqual(['Preferences', 'Daily Goal', 'Data', 'Shortcuts']);
    expect(screen.getByRole('tab', { name: 'Preferences' })).toHaveAttribute('aria-selected', 'true');
    unmount();

    runtime.desktop = true;
    renderSettings(<SettingsDialog onClose={() => {}} />);
    expect(tabNames()).toEqual(['Preferences', 'Daily Goal', 'Data', 'Shortcuts', 'Desktop', 'Updates']);
    // The notification switch lives on the desktop tab in this edition.
    expect(screen.queryByRole('switch', { name: /Desktop Notifications/ })).toBeNull();
  });

  it('keeps an unsaved goal edit while another tab is looked at', () => {
    renderSettings(<SettingsDialog onClose={() => {}} />);
    fireEvent.click(screen.getByRole('tab', { name: 'Daily Goal' }));
    fireEvent.change(screen.getByRole('textbox', { name: 'Daily target:' }), { target: { value: '95' } });
    fireEvent.click(screen.getByRole('tab', { name: 'Shortcuts' }));
    expect(screen.queryByRole('textbox', { name: 'Daily target:' })).toBeNull();
    fireEvent.click(screen.getByRole('tab', { name: 'Daily Goal' }));
    expect(screen.getByRole('textbox', { name: 'Daily target:' })).toHaveValue('95');
    expect(screen.getByText('Unsaved changes')).toBeInTheDocument();
  });

  describe('opened on the "goals" section', () => {
    afterEach(() => {
      vi.useRealTimers();
    });

    it('selects Daily Goal, scrolls it into view after 50 ms and outlines it until 1,800 ms', () => {
      vi.useFakeTimers();
      const scrolled = vi.fn();
      const original = Element.prototype.scrollIntoView;
      Element.prototype.scrollIntoView = scrolled;
      try {
        renderSettings(<SettingsDialog onClose={() => {}} section="goals" />);
        expect(screen.getByRole('tab', { name: 'Daily Goal' })).toHaveAttribute('aria-selected', 'true');
        const panel = screen.getByRole('tabpanel');
        expect(within(panel).getByRole('heading', { name: '[ DAILY GOAL ]' })).toBeInTheDocument();
        expect(panel).toHaveAttribute('data-emphasis', 'true');

        act(() => vi.advanceTimersByTime(GOALS_SCROLL_DELAY_MS - 1));
        expect(scrolled).not.toHaveBeenCalled();
        act(() => vi.advanceTimersByTime(1));
        expect(scrolled).toHaveBeenCalledTimes(1);

        act(() => vi.advanceTimersByTime(GOALS_EMPHASIS_MS - GOALS_SCROLL_DELAY_MS - 1));
        expect(panel).toHaveAttribute('data-emphasis', 'true');
        act(() => vi.advanceTimersByTime(1));
        expect(panel).not.toHaveAttribute('data-emphasis');
      } finally {
        Element.prototype.scrollIntoView = original;
      }
    });

    it('any other section opens on Preferences without emphasis', () => {
      renderSettings(<SettingsDialog onClose={() => {}} section="shortcuts-unknown" />);
      expect(screen.getByRole('tab', { name: 'Preferences' })).toHaveAttribute('aria-selected', 'true');
      expect(screen.getByRole('tabpanel')).not.toHaveAttribute('data-emphasis');
    });
  });
});

describe('preferences tab', () => {
  it('applies and stores the theme and the language at once', async () => {
    renderSettings(<SettingsDialog onClose={() => {}} />);
    const themeButton = screen.getByRole('button', { name: /VISUAL THEME/ });
    expect(themeButton).toHaveTextContent('Veltumo (Core)');
    fireEvent.click(themeButton);
    const options = screen.getAllByRole('option').map((option) => option.textContent);
    expect(options).toEqual([
      'Veltumo (Core)',
      'Paper',
      'Forest Canopy',
      'Espresso Warmth',
      'Minimal Concrete',
      'Nordic Glacier',
      'Oatmeal & Latte',
      'Obsidian Glow',
    ]);
    fireEvent.click(screen.getByRole('option', { name: 'Forest Canopy' }));
    expect(screen.queryByRole('listbox')).toBeNull();
    await waitFor(() => expect(document.documentElement.classList.contains('forest')).toBe(true));
    expect(window.localStorage.getItem('deep-work-theme')).toBe('forest');

    fireEvent.click(screen.getByRole('button', { name: 'Español (ES)' }));
    expect(await screen.findByRole('tab', { name: 'Preferencias' })).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Español (ES)' })).toHaveAttribute('aria-pressed', 'true');
    expect(window.localStorage.getItem('deep-work-language')).toBe('es');
    expect(document.documentElement.lang).toBe('es');
    // Theme labels stay the same in every language.
    expect(screen.getByRole('button', { name: /TEMA VISUAL/ })).toHaveTextContent('Forest Canopy');

    fireEvent.click(screen.getByRole('button', { name: '24 horas' }));
    expect(window.localStorage.getItem('deep-work-time-format')).toBe('24h');
  });

  it('closes the theme list on the close key without closing the dialog, and on a click outside', () => {
    const onClose = vi.fn();
    renderSettings(<SettingsDialog onClose={onClose} />);
    const themeButton = screen.getByRole('button', { name: /VISUAL THEME/ });
    fireEvent.click(themeButton);
    fireEvent.keyDown(screen.getByRole('option', { name: 'Paper' }), { key: 'Escape' });
    expect(screen.queryByRole('listbox')).toBeNull();
    expect(onClose).not.toHaveBeenCalled();

    fireEvent.click(themeButton);
    fireEvent.mouseDown(screen.getByText('More languages may be added over time.'));
    expect(screen.queryByRole('listbox')).toBeNull();
    fireEvent.keyDown(document.body, { key: 'Escape' });
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('binds the volume, remember-last-sound and auto-start switches to their services', () => {
    const { fakes } = renderSettings(<SettingsDialog onClose={() => {}} />);
    fireEvent.change(screen.getByLabelText('Default volume'), { target: { value: '73' } });
    expect(fakes.volume).toBe(73);
    expect(screen.getByText('73%')).toBeInTheDocument();

    const remember = screen.getByRole('switch', { name: /Remember last sound/ });
    expect(remember).toHaveTextContent('[X]');
    fireEvent.click(remember);
    expect(fakes.rememberLastSound).toBe(false);
    expect(remember).toHaveTextContent('[ ]');

    fireEvent.click(screen.getByRole('switch', { name: /Auto-start next pomodoro/ }));
    expect(fakes.flags).toMatchObject({ autoStartPomodoro: true, autoStartBreak: false });
  });
});

describe('desktop notifications switch', () => {
  const realNotification = window.Notification;
  afterEach(() => {
    Object.defineProperty(window, 'Notification', { value: realNotification, configurable: true, writable: true });
  });

  const cases = [
    {
      name: 'a browser without notifications: message, flag off, nothing asked',
      supported: false,
      granted: true,
      flag: false,
      message: 'Desktop notifications are not supported in this browser.',
      asked: 0,
    },
    {
      name: 'permission refused: message, flag off',
      supported: true,
      granted: false,
      flag: false,
      message: 'Notifications were blocked by your browser. Enable them in your browser/site settings and try again.',
      asked: 1,
    },
    {
      name: 'permission granted: flag on, no message',
      supported: true,
      granted: true,
      flag: true,
      message: null,
      asked: 1,
    },
  ];

  for (const c of cases) {
    it(c.name, async () => {
      Object.defineProperty(window, 'Notification', {
        value: c.supported ? function Notification() {} : undefined,
        configurable: true,
        writable: true,
      });
      const fakes = settingsFakes();
      fakes.requestNotificationPermission.mockResolvedValue(c.granted);
      renderSettings(<SettingsDialog onClose={() => {}} />, fakes);
      const toggle = screen.getByRole('switch', { name: /Desktop Notifications/ });
      fireEvent.click(toggle);
      if (c.message) expect(await screen.findByRole('alert')).toHaveTextContent(c.message);
      else await waitFor(() => expect(toggle).toHaveAttribute('aria-checked', 'true'));
      expect(fakes.flags.enableDesktopNotifications).toBe(c.flag);
      expect(fakes.requestNotificationPermission).toHaveBeenCalledTimes(c.asked);
    });
  }

  it('turning off clears the message and the flag', async () => {
    const supported = { value: function Notification() {}, configurable: true, writable: true };
    Object.defineProperty(window, 'Notification', supported);
    const fakes = settingsFakes();
    fakes.requestNotificationPermission.mockResolvedValueOnce(false).mockResolvedValueOnce(true);
    renderSettings(<SettingsDialog onClose={() => {}} />, fakes);
    const toggle = screen.getByRole('switch', { name: /Desktop Notifications/ });
    fireEvent.click(toggle);
    await screen.findByRole('alert');
    fireEvent.click(toggle);
    await waitFor(() => expect(toggle).toHaveAttribute('aria-checked', 'true'));
    expect(screen.queryByRole('alert')).toBeNull();
    fireEvent.click(toggle);
    expect(toggle).toHaveAttribute('aria-checked', 'false');
    expect(fakes.flags.enableDesktopNotifications).toBe(false);
  });
});

describe('updates tab', () => {
  const base = { ...updater.current };
  afterEach(() => {
    updater.current = { ...base };
  });

  function openUpdates(state: Partial<typeof base>) {
    runtime.desktop = true;
    updater.current = { ...base, ...state };
    renderSettings(<SettingsDialog onClose={() => {}} />);
    fireEvent.click(screen.getByRole('tab', { name: 'Updates' }));
    return screen.getByRole('tabpanel');
  }

  it.each([
    {
      state: { checkState: 'checking' },
      text: 'Checking for updates…',
      check: 'Checking for updates…',
      install: null,
    },
    {
      state: { checkState: 'up-to-date' },
      text: "You're using the latest version.",
      check: 'Check for updates',
      install: null,
    },
    {
      state: { checkState: 'update-available', availableVersion: '0.7.0' },
      text: 'New version available: 0.7.0',
      check: 'Check for updates',
      install: 'UPDATE NOW',
    },
    {
      state: { checkState: 'update-available', availableVersion: '0.7.0', installState: 'error' },
      text: 'The update could not be installed.',
      check: 'Check for updates',
      install: 'TRY AGAIN',
    },
    {
      state: { checkState: 'unavailable' },
      text: 'This build has no update channel',
      check: 'Check for updates',
      install: null,
    },
    {
      state: { checkState: 'error' },
      text: "Couldn't check for updates right now.",
      check: 'Check for updates',
      install: null,
    },
  ])('$state.checkState / $install', ({ state, text, check, install }) => {
    const panel = openUpdates(state);
    expect(panel).toHaveTextContent('Veltumo Desktop 0.6.14');
    expect(panel).toHaveTextContent(text);
    const checkButton = within(panel).getByRole('button', { name: check });
    expect(checkButton).toHaveProperty('disabled', state.checkState === 'checking');
    if (install) expect(within(panel).getByRole('button', { name: install })).toBeEnabled();
    else expect(within(panel).queryByRole('button', { name: /UPDATE NOW|TRY AGAIN/ })).toBeNull();
  });

  it('runs the check and the install', () => {
    const checkManually = vi.fn(async () => {});
    const installUpdate = vi.fn(async () => {});
    const panel = openUpdates({ currentVersion: null, availableVersion: '0.7.0', checkManually, installUpdate });
    expect(panel).toHaveTextContent('Veltumo Desktop —');
    fireEvent.click(within(panel).getByRole('button', { name: 'Check for updates' }));
    fireEvent.click(within(panel).getByRole('button', { name: 'UPDATE NOW' }));
    expect(checkManually).toHaveBeenCalledTimes(1);
    expect(installUpdate).toHaveBeenCalledTimes(1);
  });

  it('disables both buttons while an installation runs', () => {
    const panel = openUpdates({ availableVersion: '0.7.0', installState: 'downloading', busy: true });
    expect(within(panel).getByRole('button', { name: 'Check for updates' })).toBeDisabled();
    expect(within(panel).getByRole('button', { name: 'UPDATE NOW' })).toBeDisabled();
  });
});
