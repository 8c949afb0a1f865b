import { Plus, Settings } from 'lucide-react';
import { useId, useRef, useState } from 'react';
import { CATEGORY_DUPLICATE, CATEGORY_IN_USE } from '../../contexts/categories/categoryErrors';
import type { Category } from '../../contexts/categories/categoryTypes';
import { useCategories } from '../../contexts/categories/useCategories';
import { useTranslation } from '../../contexts/LanguageContext';
import { DeleteCategoryDialog } from './DeleteCategoryDialog';
import { ManageCategoriesPanel } from './ManageCategoriesPanel';
import { NewCategoryForm } from './NewCategoryForm';

export interface CategoryControlsProps {
  selectedCategoryId: string | null;
  onSelectCategory: (id: string | null) => void;
  /** The category selector counts as touched once the user has picked or created a category. */
  onTouched: () => void;
}

/** "New category" and "Manage categories" under the timer's category selector, with their status line. */
export function CategoryControls({ selectedCategoryId, onSelectCategory, onTouched }: CategoryControlsProps) {
  const t = useTranslation();
  const { categories, addCategory, deleteCategory } = useCategories();
  const formId = useId();
  const panelId = useId();

  const [formOpen, setFormOpen] = useState(false);
  const [name, setName] = useState('');
  const [creating, setCreating] = useState(false);
  const [manageOpen, setManageOpen] = useState(false);
  const [pendingDelete, setPendingDelete] = useState<Category | null>(null);
  const [deleting, setDeleting] = useState(false);
  const [status, setStatus] = useState('');

  // A guard that holds across renders: a second submit in the same tick must not create twice.
  const busy = useRef({ creating: false, deleting: false });
  const latest = useRef({ categories, selectedCategoryId });
  latest.current = { categories, selectedCategoryId };

  const create = async () => {
    const trimmed = name.trim();
    if (!trimmed || busy.current.creating) return;
    busy.current.creating = true;
    setCreating(true);
    try {
      const result = await addCategory(trimmed);
      if (!result) return;
      if (result.error || !result.data) {
        setStatus(
          result.error?.code === CATEGORY_DUPLICATE ? t('timer.categoryDuplicate') : (result.error?.message ?? ''),
        );
        return;
      }
      onSelectCategory(result.data.id);
      setName('');
      setFormOpen(false);
      onTouched();
      setStatus('');
    } finally {
      busy.current.creating = false;
      setCreating(false);
    }
  };

  const confirmDelete = async () => {
    const target = pendingDelete;
    if (!target || busy.current.deleting) return;
    busy.current.deleting = true;
    setDeleting(true);
    try {
      const { error } = await deleteCategory(target.id);
      if (error) {
        setStatus(error.code === CATEGORY_IN_USE ? t('timer.categoryInUse') : t('timer.categoryDeleteFailed'));
        return;
      }
      if (latest.current.selectedCategoryId === target.id) {
        const next = latest.current.categories.find((category) => category.id !== target.id);
        onSelectCategory(next ? next.id : null);
      }
      setStatus('');
    } finally {
      busy.current.deleting = false;
      setDeleting(false);
      setPendingDelete(null);
    }
  };

  return (
    <div className="flex flex-col gap-2">
      <div className="flex flex-wrap gap-2">
        <button
          type="button"
          className="dw-button dw-button-ghost dw-button-sm"
          aria-expanded={formOpen}
          aria-controls={formOpen ? formId : undefined}
          onClick={() => setFormOpen((open) => !open)}
        >
          <Plus size={14} aria-hidden="true" />
          {t('timer.newCategory')}
        </button>
        <button
          type="button"
          className="dw-button dw-button-ghost dw-button-sm"
          aria-expanded={manageOpen}
          aria-controls={manageOpen ? panelId : undefined}
          onClick={() => {
            setManageOpen((open) => !open);
            setStatus('');
          }}
        >
          <Settings size={14} aria-hidden="true" />
          {t('timer.manageCategories')}
        </button>
      </div>

      {formOpen && (
        <NewCategoryForm id={formId} value={name} creating={creating} onChange={setName} onSubmit={create} />
      )}

      {manageOpen && (
        <ManageCategoriesPanel
          id={panelId}
          categories={categories}
          onDelete={(category) => {
            setStatus('');
            setPendingDelete(category);
          }}
        />
      )}

      <p role="status" aria-live="polite" className="min-h-4 text-xs text-clay">
        {status}
      </p>

      {pendingDelete && (
        <DeleteCategoryDialog
          name={pendingDelete.name}
          deleting={deleting}
          onCancel={() => setPendingDelete(null)}
          onConfirm={() => void confirmDelete()}
        />
      )}
    </div>
  );
}
