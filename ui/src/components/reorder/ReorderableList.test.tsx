import { act, fireEvent, screen } from '@testing-library/react';
import { Profiler, type ProfilerOnRenderCallback } from 'react';
import { MemoryRouter } from 'react-router';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { KeyboardShortcutsProvider } from '../../contexts/shortcuts/KeyboardShortcutsProvider';
import { ThemeProvider } from '../../contexts/ThemeContext';
import { mountTimer } from '../../contexts/timer/timerHarness';
import { ReorderableList } from './ReorderableList';
import { ReorderHandle } from './ReorderHandle';

vi.mock('../../contexts/auth/AuthContext', () => ({ useAuth: () => ({ user: { id: 'u1' } }) }));

const items = [
  { id: 'a', title: 'Read' },
  { id: 'b', title: 'Write' },
  { id: 'c', title: 'Review' },
];

// jsdom lays nothing out: each entry is 40 px high, 50 px below the one before it.
const realRect = Element.prototype.getBoundingClientRect;
beforeEach(() => {
  Element.prototype.getBoundingClientRect = function rect(this: Element) {
    const entry = this.closest('li');
    const index = entry?.parentElement ? [...entry.parentElement.children].indexOf(entry) : 0;
    const top = 100 + index * 50;
    return { left: 0, top, width: 300, height: 40, right: 300, bottom: top + 40, x: 0, y: top, toJSON: () => ({}) };
  };
});
afterEach(() => {
  Element.prototype.getBoundingClientRect = realRect;
});

/** The list in the app's providers; `onCommit` hears every commit of the list's own tree. */
function mountList(onCommit: ProfilerOnRenderCallback = () => {}) {
  const onReorder = vi.fn();
  const handle = mountTimer({
    children: (
      <MemoryRouter>
        <ThemeProvider>
          <KeyboardShortcutsProvider>
            <Profiler id="list" onRender={onCommit}>
              <ReorderableList items={items} itemLabel={(item) => item.title} onReorder={onReorder}>
                {({ item, handleProps }) => <ReorderHandle label={`Move ${item.title}`} handleProps={handleProps} />}
              </ReorderableList>
            </Profiler>
          </KeyboardShortcutsProvider>
        </ThemeProvider>
      </MemoryRouter>
    ),
  });
  return Object.assign(handle, { onReorder });
}

/** A key pressed on the focused element, as the browser sends it (to the element, bubbling to the window). */
const press = async (code: string) => {
  const key = code === 'Space' ? ' ' : code;
  await act(async () => {
    fireEvent.keyDown(document.activeElement ?? document.body, { key, code });
    await new Promise((resolve) => setTimeout(resolve, 0));
  });
};
const spoken = () => [...document.querySelectorAll('[aria-live]')].map((region) => region.textContent).join(' | ');

describe('ReorderableList', () => {
  it('lifts with Space, moves with the arrows, drops with Space and says each step, leaving the timer alone', async () => {
    const list = mountList();
    screen.getByRole('button', { name: 'Move Read' }).focus();

    await press('Space');
    expect(spoken()).toContain('Picked up Read at position 1.');
    expect(list.timer.isRunning).toBe(false);
    await press('ArrowDown');
    expect(spoken()).toContain('Read is over position 2.');
    await press('ArrowDown');
    expect(spoken()).toContain('Read is over position 3.');
    const slid = [...document.querySelectorAll('li')].map((entry) => entry.style.transform);
    expect(slid).toEqual(['translate3d(0px, 100px, 0)', 'translate3d(0px, -50px, 0)', 'translate3d(0px, -50px, 0)']);
    await press('Space');

    expect(spoken()).toContain('Read dropped at position 3.');
    expect(list.onReorder).toHaveBeenCalledWith(
      [items[1], items[2], items[0]],
      { fromIndex: 0, toIndex: 2, activeId: 'a' },
    );
    expect(list.timer.isRunning).toBe(false);
  });

  it('takes a keyboard step without drawing the list again: only the lift and the drop are drawn', async () => {
    const commits = vi.fn();
    mountList(commits);
    screen.getByRole('button', { name: 'Move Read' }).focus();
    await press('Space');
    expect(commits).toHaveBeenCalled();
    commits.mockClear();

    await press('ArrowDown');
    await press('ArrowDown');
    await press('ArrowUp');
    expect(spoken()).toContain('Read is over position 2.');
    expect(document.querySelector('li')!.style.transform).toBe('translate3d(0px, 50px, 0)');
    expect(commits).not.toHaveBeenCalled();

    await press('Escape');
    expect(commits).toHaveBeenCalled();
  });

  it('puts everything back on Escape', async () => {
    const list = mountList();
    screen.getByRole('button', { name: 'Move Write' }).focus();
    await press('Space');
    await press('ArrowUp');
    await press('Escape');
    expect(list.onReorder).not.toHaveBeenCalled();
    expect([...document.querySelectorAll('li')].map((entry) => entry.style.transform)).toEqual(['', '', '']);
  });
});
