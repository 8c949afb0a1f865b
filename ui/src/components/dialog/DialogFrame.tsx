import { X } from 'lucide-react';
import { useId, useRef, type ReactNode, type RefObject } from 'react';
import { useModalLayer } from './useModalLayer';

export interface DialogFrameProps {
  title: string;
  onClose: () => void;
  /** Accessible label of the close button. */
  closeLabel: string;
  children: ReactNode;
  hideClose?: boolean;
  closeOnBackdrop?: boolean;
  /** False while the dialog must stay open (busy, or a sub-dialog is open). */
  closeOnKey?: boolean;
  /** Keep the dialog centred on narrow screens instead of docking it to the bottom edge. */
  centered?: boolean;
  className?: string;
  /**
   * Hold one size while open, whatever the content: for dialogs whose content changes under the
   * pointer (tabs, mode switches), so the next click lands where the user aimed.
   */
  stableSize?: boolean;
  /** What takes focus when the dialog opens; the close button by default. */
  initialFocus?: RefObject<HTMLElement | null>;
}

/** The one frame of every modal dialog: overlay, bracketed title, close button, focus handling. */
export function DialogFrame({
  title,
  onClose,
  closeLabel,
  children,
  hideClose = false,
  closeOnBackdrop = true,
  closeOnKey = true,
  centered = false,
  className = '',
  stableSize = false,
  initialFocus,
}: DialogFrameProps) {
  const titleId = useId();
  const dialog = useRef<HTMLDivElement>(null);
  const closeButton = useRef<HTMLButtonElement>(null);
  useModalLayer({ container: dialog, onClose, initialFocus: initialFocus ?? closeButton, closeOnKey });

  return (
    <div
      className="dw-overlay"
      data-centered={centered ? 'true' : 'false'}
      onMouseDown={(event) => {
        if (closeOnBackdrop && event.target === event.currentTarget) onClose();
      }}
    >
      <div
        ref={dialog}
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        tabIndex={-1}
        className={`dw-card dw-dialog ${stableSize ? 'dw-dialog-stable' : ''} ${className}`}
      >
        <div
          className={`flex items-center gap-3 border-b border-line px-5 py-3 ${hideClose ? 'justify-center' : 'justify-between'}`}
        >
          <h2 id={titleId} className="dw-heading-section">
            {`[ ${title.toUpperCase()} ]`}
          </h2>
          {!hideClose && (
            <button
              ref={closeButton}
              type="button"
              className="dw-button dw-button-ghost dw-button-sm"
              aria-label={closeLabel}
              onClick={onClose}
            >
              <X size={14} aria-hidden="true" />
            </button>
          )}
        </div>
        <div className="dw-dialog-body">{children}</div>
      </div>
    </div>
  );
}
