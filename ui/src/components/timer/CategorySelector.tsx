import { useId } from 'react';
import { useTranslation } from '../../contexts/LanguageContext';
import { useCategories } from '../../contexts/categories/useCategories';
import { CategoryControls } from '../categories/CategoryControls';
import { CategoryOptions } from '../categories/CategoryOptions';

export interface CategorySelectorProps {
  selectedCategoryId: string | null;
  onSelect: (id: string | null) => void;
  touched: boolean;
  onTouched: () => void;
}

/** The required category choice of the session set-up, with the category controls under it. */
export function CategorySelector({ selectedCategoryId, onSelect, touched, onTouched }: CategorySelectorProps) {
  const t = useTranslation();
  const { categories, loading } = useCategories();
  const id = useId();
  const selected = categories.some((category) => category.id === selectedCategoryId);
  const hintId = `${id}-hint`;

  let hint: string | null = null;
  if (!selected && categories.length > 0) hint = t('timer.chooseCategoryHint');
  else if (!loading && categories.length === 0) hint = t('timer.createFirstCategory');

  return (
    <div className="flex flex-col gap-2">
      <div className="flex items-center justify-between">
        <label htmlFor={id} className="dw-label-meta text-espresso-soft">
          {t('timer.category')}
        </label>
        <span className="dw-label-meta text-espresso-faint">{t('timer.required')}</span>
      </div>
      <select
        id={id}
        className={`dw-input ${touched && !selected ? 'border-matcha' : ''}`}
        value={selected ? (selectedCategoryId ?? '') : ''}
        aria-required="true"
        aria-describedby={hint ? hintId : undefined}
        disabled={categories.length === 0}
        onChange={(event) => {
          onTouched();
          onSelect(event.target.value || null);
        }}
      >
        <CategoryOptions categories={categories} placeholder={t('timer.selectCategory')} />
      </select>
      {hint && (
        <p id={hintId} className="text-xs text-espresso-soft">
          {hint}
        </p>
      )}
      <CategoryControls selectedCategoryId={selectedCategoryId} onSelectCategory={onSelect} onTouched={onTouched} />
    </div>
  );
}
