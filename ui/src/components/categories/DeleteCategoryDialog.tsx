import { Trash2 } from 'lucide-react';
import { useRef } from 'react';
import { useTranslation } from '../../contexts/LanguageContext';
import { DialogFrame } from '../dialog/DialogFrame';

export interface DeleteCategoryDialogProps {
  /** The stored name, shown as is so the user sees exactly which row goes. */
  name: string;
  deleting: boolean;
  onCancel: () => void;
  onConfirm: () => void;
}

/** Asks before a custom category is removed for good; cannot be dismissed while the delete runs. */
export function DeleteCategoryDialog({ name, deleting, onCancel, onConfirm }: DeleteCategoryDialogProps) {
  const t = useTranslation();
  const cancelButton = useRef<HTMLButtonElement>(null);

  const close = () => {
    if (!deleting) onCancel();
  };

  return (
    <DialogFrame
      title={t('timer.deleteCategoryTitle')}
      closeLabel={t('common.close')}
      onClose={close}
      closeOnKey={!deleting}
      closeOnBackdrop={!deleting}
      initialFocus={cancelButton}
      centered
    >
      <div className="flex flex-col gap-4 p-5">
        <p className="text-sm text-espresso-soft">{t('timer.deleteCategoryDescription')}</p>
        <div className="dw-control bg-cream-deep px-3 py-2 font-mono-ui text-sm break-words text-espresso">
          {name}
        </div>
        <div className="flex flex-wrap justify-end gap-2">
          <button
            ref={cancelButton}
            type="button"
            className="dw-button dw-button-secondary dw-button-sm"
            disabled={deleting}
            onClick={close}
          >
            {t('common.cancel')}
          </button>
          <button
            type="button"
            className="dw-button dw-button-danger dw-button-sm"
            disabled={deleting}
            onClick={onConfirm}
          >
            <Trash2 size={14} aria-hidden="true" />
            {deleting ? t('common.deleting') : t('timer.deleteCategory')}
          </button>
        </div>
      </div>
    </DialogFrame>
  );
}
