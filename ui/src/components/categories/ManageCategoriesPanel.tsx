import { Trash2 } from 'lucide-react';
import type { Category } from '../../contexts/categories/categoryTypes';
import { useTranslation } from '../../contexts/LanguageContext';
import { CategoryBadge } from './CategoryBadge';
import { isStarterCategory } from './categoryDisplay';

export interface ManageCategoriesPanelProps {
  id?: string;
  categories: Category[];
  onDelete: (category: Category) => void;
}

/** The user's own categories, each with a delete button; starter categories are never offered. */
export function ManageCategoriesPanel({ id, categories, onDelete }: ManageCategoriesPanelProps) {
  const t = useTranslation();
  const custom = categories.filter((category) => !isStarterCategory(category));

  return (
    <section id={id} className="dw-control flex flex-col gap-2 bg-cream-deep p-3">
      <h3 className="dw-label-meta text-espresso-soft">{t('timer.customCategories')}</h3>
      {custom.length === 0 ? (
        <p className="text-xs text-espresso-faint">{t('timer.noCustomCategories')}</p>
      ) : (
        <ul className="flex flex-col gap-1">
          {custom.map((category) => (
            <li key={category.id} className="flex min-w-0 items-center justify-between gap-2">
              <CategoryBadge category={category} />
              <button
                type="button"
                className="dw-button dw-button-ghost dw-button-sm"
                aria-label={`${t('timer.deleteCategory')} · ${category.name}`}
                onClick={() => onDelete(category)}
              >
                <Trash2 size={14} aria-hidden="true" />
              </button>
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}
