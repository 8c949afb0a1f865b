import { createContext, useContext } from 'react';
import type { CategoriesContextValue } from './categoryTypes';

const EMPTY: CategoriesContextValue = {
  categories: [],
  loading: false,
  addCategory: async () => undefined,
  deleteCategory: async () => ({ error: { message: 'Not signed in' } }),
  refetch: async () => {},
};

export const CategoriesContext = createContext<CategoriesContextValue>(EMPTY);

/** The signed-in user's categories; CategoriesProvider fills it. */
export function useCategories(): CategoriesContextValue {
  return useContext(CategoriesContext);
}
