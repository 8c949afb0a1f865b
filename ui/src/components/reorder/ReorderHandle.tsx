import type { HTMLAttributes } from 'react';
import { glyphClasses } from '../icons/Glyph';

/** The drag wiring a `ReorderableList` hands to each entry: listeners and attributes of the toolkit. */
export type HandleProps = HTMLAttributes<HTMLButtonElement> & { ref?: (element: HTMLElement | null) => void };

export interface ReorderHandleProps {
  label: string;
  handleProps?: HandleProps;
  disabled?: boolean;
  className?: string;
}

/**
 * The toolkit's attributes less those a button says by itself (`role="button"`, `tabindex="0"`,
 * `aria-disabled="false"`): lists show a handle on every row, and each attribute is set on every one.
 */
function beyondButton({ role, tabIndex, 'aria-disabled': ariaDisabled, ...wiring }: HandleProps): HandleProps {
  return {
    ...wiring,
    ...(role && role !== 'button' ? { role } : {}),
    ...(tabIndex !== undefined && tabIndex !== 0 ? { tabIndex } : {}),
    ...(ariaDisabled && ariaDisabled !== 'false' ? { 'aria-disabled': ariaDisabled } : {}),
  };
}

/**
 * The grip button that starts a drag (pointer, touch or keyboard). Its title is also its accessible name
 * (its only content is a hidden glyph), so it has no aria-label beside it.
 *
 * A disabled handle says so with `aria-disabled` and stays focusable: a list disables its handles while a
 * dropped move is saved, and a handle that took the `disabled` attribute would lose the keyboard focus
 * in the middle of the drop (the toolkit would then hand it to the row's first control, its checkbox).
 */
export function ReorderHandle({ label, handleProps, disabled = false, className = '' }: ReorderHandleProps) {
  const { ref, onClick, ...wiring } = handleProps ?? {};
  return (
    <button
      type="button"
      ref={ref}
      {...(disabled ? { 'aria-disabled': true } : beyondButton(wiring))}
      title={label}
      data-reorder-handle=""
      className={`dw-reorder-handle ${glyphClasses('grip', 16)} ${className}`}
      onClick={(event) => {
        // The row beneath must not take a click that began a drag.
        event.stopPropagation();
        onClick?.(event);
      }}
    />
  );
}
