import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { LanguageProvider } from '../../contexts/LanguageContext';
import type { WeeklyActivity } from '../../data/weeklyActivityRules';
import { WeekGrid, dropDestination } from './WeekGrid';

const activity = (id: string, title: string, day: number, position: number): WeeklyActivity => ({
  id,
  title,
  day_of_week: day,
  position,
  is_completed: false,
  category_id: null,
  target_minutes: 30,
  start_time: null,
  categories: null,
});
const activities = [activity('r', 'Read', 1, 0), activity('w', 'Write', 1, 1), activity('v', 'Review', 2, 0)];

// jsdom lays nothing out: the days stand two to a row, 400 px apart; a day's entries are 40 px high with
// 4 px between them, inside its drop area.
const realRect = Element.prototype.getBoundingClientRect;
beforeEach(() => {
  Element.prototype.getBoundingClientRect = function rect(this: Element) {
    const area = this.closest('[data-drop-day]');
    const day = Number(area?.getAttribute('data-drop-day') ?? 1);
    const left = 20 + ((day - 1) % 2) * 400;
    const top = 100 + Math.floor((day - 1) / 2) * 300;
    const entries = area ? [...area.children] : [];
    const box = (x: number, y: number, width: number, height: number) =>
      ({ left: x, top: y, width, height, right: x + width, bottom: y + height, x, y, toJSON: () => ({}) }) as DOMRect;
    if (this === area) return box(left - 4, top, 308, Math.max(32, entries.length * 44 + 4));
    const entry = this.closest('li');
    return box(left, top + 4 + Math.max(0, entries.indexOf(entry!)) * 44, 300, 40);
  };
});
afterEach(() => {
  Element.prototype.getBoundingClientRect = realRect;
});

const press = async (code: string) => {
  await act(async () => {
    fireEvent.keyDown(document.activeElement ?? document.body, { key: code === 'Space' ? ' ' : code, code });
    await new Promise((resolve) => setTimeout(resolve, 0));
  });
};
const spoken = () => [...document.querySelectorAll('[aria-live]')].map((region) => region.textContent).join(' | ');

/** The grid of `activities` in English; answers its move callback. */
function renderGrid() {
  window.localStorage.setItem('deep-work-language', 'en');
  const onMove = vi.fn();
  const noop = () => undefined;
  render(
    <LanguageProvider>
      <WeekGrid
        activities={activities}
        activeId={null}
        today={1}
        focusedMinutes={[0, 0, 0, 0, 0, 0, 0]}
        goalMinutes={[0, 0, 0, 0, 0, 0, 0]}
        busy={false}
        onAdd={noop}
        onMove={onMove}
        onToggle={noop}
        onEdit={noop}
        onDelete={noop}
        onStart={noop}
      />
    </LanguageProvider>,
  );
  return onMove;
}

describe('dropDestination', () => {
  // Monday: Read, Write, Edit (untimed) and a timed one; Tuesday: Review.
  const week = [
    ...activities,
    activity('e', 'Edit', 1, 2),
    { ...activity('t', 'Standup', 1, 3), start_time: '09:00:00' },
  ];
  it.each([
    ['down one place in its own day: the target\'s place', 'r', 'w', { day: 1, index: 1 }],
    ['down two places in its own day', 'r', 'e', { day: 1, index: 2 }],
    ['up in its own day', 'e', 'r', { day: 1, index: 0 }],
    ['onto its own day\'s drop area: the end', 'r', 'day-area:1', { day: 1, index: 2 }],
    ['onto an activity of another day: before it', 'w', 'v', { day: 2, index: 0 }],
    ['onto another day\'s drop area: after its untimed activities', 'w', 'day-area:2', { day: 2, index: 1 }],
    ['onto itself: nothing moves', 'w', 'w', null],
    ['onto an unknown activity: nothing moves', 'w', 'gone', null],
  ])('%s', (_case, activeId, overId, expected) => {
    expect(dropDestination(week, activeId, overId)).toEqual(expected);
  });
});

describe('WeekGrid', () => {
  it('moves an activity to another day with the keyboard, showing and saying where it would land', async () => {
    const onMove = renderGrid();
    const handle = screen.getByRole('button', { name: 'Reorder activity — Write' });
    expect(handle.getAttribute('aria-roledescription')).toBe('sortable');
    handle.focus();

    await press('Space');
    expect(spoken()).toContain('Write is over position 2.');
    await press('ArrowRight');
    expect(spoken()).toContain('Write is over position 1.');
    const row = (title: string) => screen.getByText(title).closest('li')!;
    // Over another day the dragged entry stays home, its own day closes no gap, and the target is marked.
    expect([row('Write').style.transform, row('Read').style.transform]).toEqual(['', '']);
    expect(row('Review').classList.contains('dw-drop-line')).toBe(true);
    expect(document.querySelector('[data-day="2"]')!.className).toContain('ring-2');

    await press('Space');
    expect(spoken()).toContain('Write dropped at position 1.');
    expect(onMove).toHaveBeenCalledWith('w', 2, 0);
    expect(row('Review').classList.contains('dw-drop-line')).toBe(false);
    expect(document.activeElement).toBe(handle);
  });

  it('moves an activity down inside its own day with the keyboard to the place it was shown and said at', async () => {
    const onMove = renderGrid();
    screen.getByRole('button', { name: 'Reorder activity — Read' }).focus();
    await press('Space');
    await press('ArrowDown');
    expect(spoken()).toContain('Read is over position 2.');
    await press('Space');
    expect(spoken()).toContain('Read dropped at position 2.');
    expect(onMove).toHaveBeenCalledWith('r', 1, 1);
  });
});
