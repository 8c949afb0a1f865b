import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { renderHook } from '@testing-library/react';
import { Route, Routes, useNavigate } from 'react-router';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createFakeBackend, fakeSession, fakeUser } from '../../../test/fakeBackend';
import { location, renderAt } from '../../../test/renderApp';
import { ShellTimerContext, IDLE_TIMER_STATE, SoundLibraryOpenerContext } from '../../contexts/shellServices';
import { globalMiniTimerPlacement } from './globalMiniTimerPlacement';
import { isMoreActive } from './navigation';
import { useZenMode, ZEN_IDLE_MS } from './useZenMode';

const backend = vi.hoisted(() => ({ current: null as ReturnType<typeof createFakeBackend> | null }));
vi.mock('../../data/supabaseClient', () => ({
  supabase: () => backend.current!.client,
  runtimeConfig: () => ({ backendUrl: 'http://127.0.0.1:1', anonKey: 'k', avatarBaseUrl: null }),
}));

import { LayoutShell } from './LayoutShell';

const nextFrame = () => act(() => new Promise<void>((resolve) => requestAnimationFrame(() => resolve())));

beforeEach(() => {
  backend.current = createFakeBackend();
  backend.current.tables.profiles = () => ({
    data: { id: 'u1', display_name: 'Ana Souza', daily_target_minutes: 0, goal_config: null, has_avatar: false, avatar_version: 0 },
    error: null,
  });
});
afterEach(() => vi.useRealTimers());

function BackButton() {
  const navigate = useNavigate();
  return (
    <button type="button" onClick={() => navigate(-1)}>
      Back
    </button>
  );
}

async function renderShell(path = '/app', sounds = vi.fn()) {
  renderAt(
    path,
    <SoundLibraryOpenerContext.Provider value={sounds}>
      <Routes>
        <Route element={<LayoutShell />}>
          <Route path="*" element={<BackButton />} />
        </Route>
      </Routes>
    </SoundLibraryOpenerContext.Provider>,
  );
  act(() => backend.current!.emit('INITIAL_SESSION', fakeSession(fakeUser('u1'))));
  await screen.findAllByText('Ana Souza');
}

describe('layout shell', () => {
  it('lists the six destinations in order and marks the dashboard only on its exact path', async () => {
    await renderShell('/app');
    const sidebar = screen.getAllByRole('navigation', { name: 'Navigation' })[0]!;
    const links = within(sidebar).getAllByRole('link');
    expect(links.map((a) => a.textContent)).toEqual([
      'Dashboard',
      'Timer',
      'Study Cycles',
      'Weekly routine',
      'Tasks',
      'Reports',
    ]);
    expect(links[0]).toHaveAttribute('aria-current', 'page');
  });

  it('opens a page chosen in the navigation at its top and leaves going back to the browser', async () => {
    const scrollTo = vi.spyOn(window, 'scrollTo').mockImplementation(() => {});
    await renderShell('/weekly-tasks');
    expect(scrollTo).not.toHaveBeenCalled();
    const sidebar = screen.getAllByRole('navigation', { name: 'Navigation' })[0]!;

    await userEvent.click(within(sidebar).getByRole('link', { name: 'Reports' }));
    expect(location.current).toBe('/reports');
    expect(scrollTo).toHaveBeenCalledWith(0, 0);

    scrollTo.mockClear();
    await userEvent.click(screen.getByRole('button', { name: 'Back' }));
    expect(location.current).toBe('/weekly-tasks');
    expect(scrollTo).not.toHaveBeenCalled();
    scrollTo.mockRestore();
  });

  it('gives the focus back to the Settings button after the settings dialog closes', async () => {
    await renderShell();
    const settings = screen.getAllByRole('button', { name: 'Settings' })[0]!;
    await userEvent.click(settings);
    const dialog = await screen.findByRole('dialog', { name: '[ SETTINGS ]' });
    await userEvent.click(within(dialog).getByRole('button', { name: 'CLOSE' }));
    await nextFrame();
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(settings).toHaveFocus();
  });

  it('opens the account dialog from the account menu and closes the menu on Escape or outside press', async () => {
    await renderShell();
    const account = screen.getByRole('button', { name: 'Open account menu' });
    await userEvent.click(account);
    expect(screen.getByRole('menu')).toBeInTheDocument();
    await userEvent.keyboard('{Escape}');
    expect(screen.queryByRole('menu')).toBeNull();
    await userEvent.click(account);
    fireEvent.pointerDown(document.body);
    expect(screen.queryByRole('menu')).toBeNull();
    await userEvent.click(account);
    await userEvent.click(screen.getByRole('menuitem', { name: 'Account' }));
    expect(await screen.findByRole('dialog', { name: '[ ACCOUNT ]' })).toBeInTheDocument();
    expect(screen.queryByRole('menu')).toBeNull();
  });

  it('the More sheet locks scrolling and closes before acting on a choice', async () => {
    const sounds = vi.fn();
    await renderShell('/app', sounds);
    await userEvent.click(screen.getByRole('button', { name: 'More' }));
    const sheet = screen.getByRole('dialog', { name: 'More destinations' });
    expect(document.body.style.overflow).toBe('hidden');
    const entries = within(sheet).getAllByRole('button').concat(within(sheet).getAllByRole('link'));
    expect(entries.map((e) => e.textContent)).toEqual(
      expect.arrayContaining(['Sounds', 'Settings', 'Account', 'Sign out', 'Study Cycles', 'Tasks', 'Reports']),
    );
    await userEvent.click(within(sheet).getByRole('button', { name: 'Sounds' }));
    expect(sounds).toHaveBeenCalledTimes(1);
    expect(screen.queryByRole('dialog', { name: 'More destinations' })).toBeNull();
    expect(document.body.style.overflow).toBe('');

    await userEvent.click(screen.getByRole('button', { name: 'More' }));
    await userEvent.click(within(screen.getByRole('dialog')).getByRole('link', { name: 'Reports' }));
    await waitFor(() => expect(location.current).toBe('/reports'));
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('hides the chrome after 15 s without input while the timer runs', async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    renderAt(
      '/app',
      <ShellTimerContext.Provider value={{ ...IDLE_TIMER_STATE, running: true }}>
        <Routes>
          <Route element={<LayoutShell />}>
            <Route path="*" element={<p>page</p>} />
          </Route>
        </Routes>
      </ShellTimerContext.Provider>,
    );
    const bar = screen.getAllByRole('navigation', { name: 'Navigation' })[1]!;
    act(() => vi.advanceTimersByTime(ZEN_IDLE_MS - 10));
    expect(bar).toHaveAttribute('data-hidden', 'false');
    act(() => vi.advanceTimersByTime(20));
    expect(bar).toHaveAttribute('data-hidden', 'true');
    act(() => void fireEvent.mouseMove(window));
    expect(bar).toHaveAttribute('data-hidden', 'false');
    expect(screen.getByText('page')).toBeVisible();
  });
});

describe('zen mode', () => {
  it('shows the chrome at once when the timer stops and follows the manual switch', () => {
    vi.useFakeTimers();
    const { result, rerender } = renderHook(({ running, manual }) => useZenMode(running, manual), {
      initialProps: { running: true, manual: false },
    });
    act(() => vi.advanceTimersByTime(ZEN_IDLE_MS));
    expect(result.current).toBe(true);
    rerender({ running: false, manual: false });
    expect(result.current).toBe(false);
    act(() => vi.advanceTimersByTime(ZEN_IDLE_MS * 2));
    expect(result.current).toBe(false);
    rerender({ running: false, manual: true });
    expect(result.current).toBe(true);
  });
});

describe('navigation rules', () => {
  it.each([
    ['/app', false, false],
    ['/app', true, true],
    ['/cycles/42', false, true],
    ['/daily-planner', false, true],
    ['/reports', false, true],
    ['/timer', false, false],
  ])('More is highlighted at %s with the sheet open %s: %s', (path, open, want) => {
    expect(isMoreActive(path, open)).toBe(want);
  });

  it.each([
    ['/app', true, false, true],
    ['/reports', true, false, true],
    ['/app', false, false, false],
    ['/timer', true, false, false],
    ['/cycles', true, false, false],
    ['/weekly-tasks', true, false, false],
    ['/app', true, true, false],
  ])('the running-timer strip at %s (active %s, picture-in-picture %s) shows: %s', (path, active, pip, want) => {
    expect(globalMiniTimerPlacement(path, active, pip)).toEqual({ sidebar: want, bottom: want });
  });
});
