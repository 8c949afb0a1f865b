import { act, fireEvent, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { CloseModalKeyContext } from './closeModalKey';
import { DialogFrame } from './DialogFrame';

const nextFrame = () => act(() => new Promise<void>((resolve) => requestAnimationFrame(() => resolve())));

function Harness({ nested = false, closeOnBackdrop = true }: { nested?: boolean; closeOnBackdrop?: boolean }) {
  const [open, setOpen] = useState(false);
  const [inner, setInner] = useState(nested);
  return (
    <div>
      <button onClick={() => setOpen(true)}>open</button>
      {open && (
        <DialogFrame
          title="Account"
          closeLabel="CLOSE"
          onClose={() => setOpen(false)}
          closeOnKey={!inner}
          closeOnBackdrop={closeOnBackdrop}
        >
          <input aria-label="name" />
          <button>last</button>
          {inner && (
            <DialogFrame title="Crop" closeLabel="close crop" onClose={() => setInner(false)}>
              <button>inner action</button>
            </DialogFrame>
          )}
        </DialogFrame>
      )}
    </div>
  );
}

describe('dialog frame', () => {
  it('labels the modal by its bracketed upper-case title and focuses the close button', async () => {
    render(<Harness />);
    await userEvent.click(screen.getByText('open'));
    const dialog = screen.getByRole('dialog', { name: '[ ACCOUNT ]' });
    expect(dialog).toHaveAttribute('aria-modal', 'true');
    expect(dialog).toHaveClass('dw-card');
    await nextFrame();
    expect(screen.getByRole('button', { name: 'CLOSE' })).toHaveFocus();
  });

  it('wraps Tab and Shift+Tab inside, closes on Escape and gives the focus back', async () => {
    render(<Harness />);
    const opener = screen.getByText('open');
    await userEvent.click(opener);
    await nextFrame();
    await userEvent.tab({ shift: true });
    expect(screen.getByText('last')).toHaveFocus();
    await userEvent.tab();
    expect(screen.getByRole('button', { name: 'CLOSE' })).toHaveFocus();
    await userEvent.keyboard('{Escape}');
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(opener).toHaveFocus();
  });

  it('keeps the focus inside when the engine names Shift+Tab differently or the focus escapes anyway', async () => {
    render(<Harness />);
    await userEvent.click(screen.getByText('open'));
    await nextFrame();
    const close = screen.getByRole('button', { name: 'CLOSE' });
    // GTK's web engine reports Shift+Tab with its own key name; the key code is still 9.
    fireEvent.keyDown(close, { key: 'ISO_Left_Tab', keyCode: 9, shiftKey: true });
    expect(screen.getByText('last')).toHaveFocus();
    // Focus that reaches the page behind comes back: to the last element when it left from the first.
    act(() => screen.getByText('open').focus());
    expect(close).toHaveFocus();
    act(() => screen.getByText('open').focus());
    expect(screen.getByText('last')).toHaveFocus();
    act(() => screen.getByLabelText('name').focus());
    act(() => screen.getByText('open').focus());
    expect(close).toHaveFocus();
  });

  it.each([
    [true, 0],
    [false, 1],
  ])('a press on the backdrop closes it when allowed (%s)', async (allowed, remaining) => {
    render(<Harness closeOnBackdrop={allowed} />);
    await userEvent.click(screen.getByText('open'));
    fireEvent.mouseDown(screen.getByText('last'));
    expect(screen.getByRole('dialog')).toBeInTheDocument();
    fireEvent.mouseDown(screen.getByRole('dialog').parentElement!);
    expect(screen.queryAllByRole('dialog')).toHaveLength(remaining);
  });

  it('Escape closes only the innermost of two dialogs', async () => {
    render(<Harness nested />);
    await userEvent.click(screen.getByText('open'));
    expect(screen.getAllByRole('dialog')).toHaveLength(2);
    await userEvent.keyboard('{Escape}');
    expect(screen.getAllByRole('dialog')).toHaveLength(1);
    await userEvent.keyboard('{Escape}');
    expect(screen.queryAllByRole('dialog')).toHaveLength(0);
  });

  it('a rebound close key is ignored while typing, Escape never is', async () => {
    const onClose = vi.fn();
    render(
      <CloseModalKeyContext.Provider value="q">
        <DialogFrame title="T" closeLabel="c" onClose={onClose}>
          <input aria-label="name" />
        </DialogFrame>
      </CloseModalKeyContext.Provider>,
    );
    await nextFrame();
    act(() => screen.getByLabelText('name').focus());
    await userEvent.keyboard('q');
    expect(onClose).not.toHaveBeenCalled();
    screen.getByRole('dialog').focus();
    await userEvent.keyboard('q');
    expect(onClose).toHaveBeenCalledTimes(1);
  });
});
