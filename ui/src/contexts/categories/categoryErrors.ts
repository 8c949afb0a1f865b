/** The event that tells every categories reader to reload; fired after a successful add or delete. */
export const CATEGORIES_CHANGED_EVENT = 'deep-work:categories-changed';

export const DEFAULT_CATEGORY_COLOR = '#6B6B6B';

export const CATEGORY_DUPLICATE = 'CATEGORY_DUPLICATE';
export const CATEGORY_PROTECTED = 'CATEGORY_PROTECTED';
export const CATEGORY_IN_USE = 'CATEGORY_IN_USE';

export const CATEGORY_MESSAGES = {
  notSignedIn: 'Not signed in',
  nameRequired: 'Category name is required',
  duplicate: 'A category with this name already exists',
  notFound: 'Category not found',
  protected: 'Starter categories cannot be deleted',
  inUse: 'Category is in use',
  notDeleted: 'The selected category was not deleted',
} as const;
