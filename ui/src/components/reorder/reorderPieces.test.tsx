import { act, fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { placeMenu } from './menuPlacement';
import { reorderedItems } from './ReorderableList';
import { TaskActionsMenu } from './TaskActionsMenu';
import { TaskDeleteDialog } from './TaskDeleteDialog';

const items = [{ id: 'a' }, { id: 'b' }, { id: 'c' }];

describe('reorderedItems', () => {
  it.each([
    ['on itself', 'b', 'b'],
    ['outside every entry', 'b', null],
    ['on an unknown entry', 'b', 'zz'],
  ])('a drop %s reorders nothing', (_case, active, over) => {
    expect(reorderedItems(items, active, over)).toBeNull();
  });

  it('moves the dragged entry to the target index', () => {
    expect(reorderedItems(items, 'a', 'c')).toEqual({
      items: [{ id: 'b' }, { id: 'c' }, { id: 'a' }],
      move: { fromIndex: 0, toIndex: 2, activeId: 'a' },
    });
  });
});

describe('placeMenu', () => {
  const window = { width: 400, height: 600 };
  it.each([
    ['below, right-aligned', { top: 100, bottom: 120, right: 300 }, false, { top: 124, left: 124 }],
    ['above near the bottom', { top: 540, bottom: 560, right: 300 }, false, { top: 454, left: 124 }],
    ['compact fits below a little lower', { top: 496, bottom: 516, right: 300 }, true, { top: 520, left: 124 }],
    ['8 px inside the left edge', { top: 100, bottom: 120, right: 40 }, false, { top: 124, left: 8 }],
    ['8 px inside the right edge', { top: 100, bottom: 120, right: 420 }, false, { top: 124, left: 216 }],
  ])('%s', (_case, trigger, compact, expected) => {
    expect(placeMenu(trigger, window, compact)).toEqual(expected);
  });
});

describe('TaskActionsMenu', () => {
  it('opens, walks its items with the arrows, closes on Escape with the focus on the trigger, and on an outside scroll', async () => {
    const onDelete = vi.fn();
    render(<TaskActionsMenu ariaLabel="Actions" editLabel="Edit" deleteLabel="Delete" onEdit={() => {}} onDelete={onDelete} />);
    const trigger = screen.getByRole('button', { name: 'Actions' });
    fireEvent.click(trigger);
    const [edit, remove] = screen.getAllByRole('menuitem');
    edit!.focus();
    fireEvent.keyDown(edit!, { key: 'ArrowDown' });
    expect(document.activeElement).toBe(remove);
    fireEvent.keyDown(remove!, { key: 'ArrowDown' });
    expect(document.activeElement).toBe(edit);
    fireEvent.keyDown(edit!, { key: 'Escape' });
    expect(screen.queryByRole('menu')).toBeNull();
    expect(document.activeElement).toBe(trigger);

    fireEvent.click(trigger);
    fireEvent.scroll(screen.getByRole('menu'));
    expect(screen.queryByRole('menu')).not.toBeNull();
    fireEvent.scroll(document);
    expect(screen.queryByRole('menu')).toBeNull();

    fireEvent.click(trigger);
    fireEvent.click(screen.getByRole('menuitem', { name: 'Delete' }));
    expect(onDelete).toHaveBeenCalledWith(trigger);
  });
});

describe('TaskDeleteDialog', () => {
  it('gives the focus back to the menu button when it closes', async () => {
    vi.useFakeTimers({ toFake: ['requestAnimationFrame', 'cancelAnimationFrame'] });
    function Host() {
      const [target, setTarget] = useState<HTMLElement | null>(null);
      return (
        <>
          <button type="button" onClick={(event) => setTarget(event.currentTarget)}>
            menu
          </button>
          <TaskDeleteDialog
            task={target ? { title: 'Linear algebra' } : null}
            title="Delete activity?"
            description="Only this activity"
            cancelLabel="Cancel"
            confirmLabel="Delete activity"
            deleting={false}
            returnFocusElement={target}
            onCancel={() => setTarget(null)}
            onConfirm={() => setTarget(null)}
          />
        </>
      );
    }
    render(<Host />);
    fireEvent.click(screen.getByRole('button', { name: 'menu' }));
    expect(screen.getByText('Linear algebra')).toBeTruthy();
    screen.getByRole('button', { name: 'Delete activity' }).focus();
    fireEvent.click(screen.getByRole('button', { name: 'Delete activity' }));
    await act(async () => vi.advanceTimersByTime(50));
    expect(document.activeElement).toBe(screen.getByRole('button', { name: 'menu' }));
    vi.useRealTimers();
  });
});
