import { useCallback } from 'react';
import { useTranslation } from '../../contexts/LanguageContext';
import { useCategories } from '../../contexts/categories/useCategories';
import { categoryDisplayName } from '../categories/categoryDisplay';

/** Looks a category up by id and gives its display name, or null when it is not in the list. */
export function useCategoryNamer(): (categoryId: string | null | undefined) => string | null {
  const t = useTranslation();
  const { categories } = useCategories();
  return useCallback(
    (categoryId) => {
      if (!categoryId) return null;
      const category = categories.find((item) => item.id === categoryId);
      return category ? categoryDisplayName(category.name, t) || null : null;
    },
    [categories, t],
  );
}
