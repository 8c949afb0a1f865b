import type { HTMLAttributes } from 'react';
import { Glyph } from '../icons/Glyph';

/** The drag wiring a `ReorderableList` hands to each entry: listeners and attributes of the toolkit. */
export type HandleProps = HTMLAttributes<HTMLButtonElement> & { ref?: (element: HTMLElement | null) => void };

export interface ReorderHandleProps {
  label: string;
  handleProps?: HandleProps;
  disabled?: boolean;
  className?: string;
}

/** The grip button that starts a drag (pointer, touch or keyboard). */
export function ReorderHandle({ label, handleProps, disabled = false, className = '' }: ReorderHandleProps) {
  const { ref, onClick, ...wiring } = handleProps ?? {};
  return (
    <button
      type="button"
      ref={ref}
      {...(disabled ? {} : wiring)}
      aria-label={label}
      title={label}
      disabled={disabled}
      data-reorder-handle=""
      className={`dw-reorder-handle ${className}`}
      onClick={(event) => {
        // The row beneath must not take a click that began a drag.
        event.stopPropagation();
        onClick?.(event);
      }}
    >
      <Glyph name="grip" size={16} />
    </button>
  );
}
