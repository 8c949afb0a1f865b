import { Trash2 } from 'lucide-react';
import { useEffect, useRef } from 'react';
import { DialogFrame } from '../dialog/DialogFrame';

export interface TaskDeleteDialogProps {
  /** The dialog shows while a task is set. */
  task: { title: string } | null;
  title: string;
  description: string;
  errorMessage?: string | null;
  cancelLabel: string;
  confirmLabel: string;
  deleting: boolean;
  /** Gets the focus back when the dialog closes, if it is still in the document. */
  returnFocusElement?: HTMLElement | null;
  onCancel: () => void;
  onConfirm: () => void;
}

/** The confirmation before something is deleted. */
export function TaskDeleteDialog(props: TaskDeleteDialogProps) {
  const { task, returnFocusElement } = props;
  const returnTo = useRef<HTMLElement | null>(null);
  if (task) returnTo.current = returnFocusElement ?? null;
  const shown = task !== null;

  useEffect(() => {
    if (shown) return;
    const target = returnTo.current;
    if (!target) return;
    returnTo.current = null;
    const frame = requestAnimationFrame(() => {
      if (target.isConnected) target.focus();
    });
    return () => cancelAnimationFrame(frame);
  }, [shown]);

  if (!task) return null;
  return <OpenDeleteDialog {...props} task={task} />;
}

function OpenDeleteDialog({
  task,
  title,
  description,
  errorMessage,
  cancelLabel,
  confirmLabel,
  deleting,
  onCancel,
  onConfirm,
}: TaskDeleteDialogProps & { task: { title: string } }) {
  const cancelButton = useRef<HTMLButtonElement>(null);
  const cancel = () => {
    if (!deleting) onCancel();
  };
  return (
    <DialogFrame
      title={title}
      closeLabel={cancelLabel}
      onClose={cancel}
      closeOnKey={!deleting}
      closeOnBackdrop={!deleting}
      initialFocus={cancelButton}
      className="max-w-md"
    >
      <div className="flex flex-col gap-4 p-5">
        <p className="text-sm text-espresso-soft">{description}</p>
        <p className="border border-line px-3 py-2 font-mono-ui text-sm break-words">{task.title}</p>
        {errorMessage && (
          <p role="alert" className="text-sm text-clay">
            {errorMessage}
          </p>
        )}
        <div className="flex justify-end gap-2">
          <button ref={cancelButton} type="button" className="dw-button dw-button-secondary" disabled={deleting} onClick={onCancel}>
            {cancelLabel}
          </button>
          <button type="button" className="dw-button dw-button-danger" disabled={deleting} onClick={onConfirm}>
            <Trash2 size={14} aria-hidden="true" />
            {confirmLabel}
          </button>
        </div>
      </div>
    </DialogFrame>
  );
}
