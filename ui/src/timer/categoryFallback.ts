interface NamedCategory {
  id: string;
  name: string;
}

/**
 * The category to select when none is selected or the selected one is gone: the last saved one if it
 * still exists, else the one named "studying", else the first. Null keeps the current selection.
 */
export function fallbackCategoryId(
  categories: readonly NamedCategory[],
  selectedId: string | null,
  lastSavedId: string | null,
): string | null {
  if (categories.length === 0) return null;
  if (selectedId && categories.some((category) => category.id === selectedId)) return null;
  if (lastSavedId && categories.some((category) => category.id === lastSavedId)) return lastSavedId;
  const studying = categories.find((category) => category.name.trim().toLowerCase() === 'studying');
  return (studying ?? categories[0]).id;
}
