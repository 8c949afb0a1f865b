import { useState } from 'react';

interface DeleteTarget<T> {
  item: T;
  /** The control that asked; it gets the focus back when the dialog closes. */
  trigger: HTMLElement;
}

/**
 * The state of a delete confirmation: which item is asked about, whether the delete runs or failed.
 * The dialog stays open with its error when the delete fails, and closes when it succeeds.
 */
export function useDeleteConfirmation<T extends { id: string; title: string }>(
  remove: (id: string) => Promise<{ error: unknown }>,
  onDeleted?: (item: T) => void,
) {
  const [target, setTarget] = useState<DeleteTarget<T> | null>(null);
  const [deleting, setDeleting] = useState(false);
  const [failed, setFailed] = useState(false);

  const ask = (item: T, trigger: HTMLElement) => {
    setFailed(false);
    setTarget({ item, trigger });
  };

  const confirm = async () => {
    if (!target) return;
    setDeleting(true);
    const { error } = await remove(target.item.id);
    setDeleting(false);
    if (error) {
      setFailed(true);
      return;
    }
    onDeleted?.(target.item);
    setTarget(null);
  };

  return {
    ask,
    target: target?.item ?? null,
    failed,
    /** The props of TaskDeleteDialog that follow the state; the page adds its texts. */
    dialog: {
      task: target?.item ?? null,
      deleting,
      returnFocusElement: target?.trigger ?? null,
      onCancel: () => {
        setTarget(null);
        setFailed(false);
      },
      onConfirm: () => void confirm(),
    },
  };
}
