import { useCallback, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import {
  CATEGORY_USAGE_TABLES,
  countCategoryUsage,
  deleteCategoryRow,
  fetchCategories,
  insertCategory,
} from '../../data/categories';
import type { DataError } from '../../data/profiles';
import { isStarterCategory } from '../../components/categories/categoryDisplay';
import { useAuth } from '../auth/AuthContext';
import {
  CATEGORIES_CHANGED_EVENT,
  CATEGORY_DUPLICATE,
  CATEGORY_IN_USE,
  CATEGORY_MESSAGES,
  CATEGORY_PROTECTED,
  DEFAULT_CATEGORY_COLOR,
} from './categoryErrors';
import type { CategoriesContextValue, Category, CategoryError } from './categoryTypes';
import { CategoriesContext } from './useCategories';

function toCategoryError(error: DataError): CategoryError {
  return typeof error.code === 'string' && error.code
    ? { message: error.message, code: error.code }
    : { message: error.message };
}

function sameName(a: string, b: string): boolean {
  return a.trim().toLowerCase() === b.trim().toLowerCase();
}

function announceChange(): void {
  window.dispatchEvent(new Event(CATEGORIES_CHANGED_EVENT));
}

/**
 * The signed-in user's categories for the whole application. Mounted once per user: a new user gets a
 * new provider, and a load still in flight when this one goes is dropped.
 */
export function CategoriesProvider({ children }: { children: ReactNode }) {
  const { user } = useAuth();
  const userId = user?.id ?? null;
  const [categories, setCategories] = useState<Category[]>([]);
  const [loading, setLoading] = useState(true);

  // Add and delete check against the list as it is now, not as it was when the callback was made.
  const listRef = useRef<Category[]>(categories);
  listRef.current = categories;
  const requestCounter = useRef(0);
  const userRef = useRef(userId);
  userRef.current = userId;

  const refetch = useCallback(async () => {
    const owner = userRef.current;
    const request = ++requestCounter.current;
    if (!owner) {
      setCategories([]);
      setLoading(false);
      return;
    }
    setLoading(true);
    const result = await fetchCategories(owner);
    // Only the newest request may change the list; a failed load keeps the previous one.
    if (request !== requestCounter.current) return;
    if (result.data) setCategories(result.data);
    setLoading(false);
  }, []);

  useEffect(() => {
    setCategories([]);
    void refetch();
    return () => {
      // Invalidates whatever is in flight for this user.
      requestCounter.current += 1;
    };
  }, [userId, refetch]);

  useEffect(() => {
    const onChanged = () => void refetch();
    const onVisibility = () => {
      if (document.visibilityState === 'visible') void refetch();
    };
    window.addEventListener(CATEGORIES_CHANGED_EVENT, onChanged);
    document.addEventListener('visibilitychange', onVisibility);
    return () => {
      window.removeEventListener(CATEGORIES_CHANGED_EVENT, onChanged);
      document.removeEventListener('visibilitychange', onVisibility);
    };
  }, [refetch]);

  const addCategory = useCallback<CategoriesContextValue['addCategory']>(
    async (name, color = DEFAULT_CATEGORY_COLOR) => {
      const owner = userRef.current;
      if (!owner) return undefined;
      const trimmed = name.trim();
      if (!trimmed) return { data: null, error: { message: CATEGORY_MESSAGES.nameRequired } };
      if (listRef.current.some((category) => sameName(category.name, trimmed))) {
        return { data: null, error: { message: CATEGORY_MESSAGES.duplicate, code: CATEGORY_DUPLICATE } };
      }
      const result = await insertCategory(owner, trimmed, color);
      if (result.error) return { data: null, error: toCategoryError(result.error) };
      // A user switch while the insert ran: the row belongs to the old user's list, which is gone.
      if (userRef.current === owner) {
        const row = result.data;
        setCategories((list) => (list.some((category) => category.id === row.id) ? list : [...list, row]));
        announceChange();
      }
      return { data: result.data, error: null };
    },
    [],
  );

  const deleteCategory = useCallback<CategoriesContextValue['deleteCategory']>(async (id) => {
    const owner = userRef.current;
    if (!owner) return { error: { message: CATEGORY_MESSAGES.notSignedIn } };
    const category = listRef.current.find((entry) => entry.id === id);
    if (!category) return { error: { message: CATEGORY_MESSAGES.notFound } };
    if (isStarterCategory(category)) {
      return { error: { message: CATEGORY_MESSAGES.protected, code: CATEGORY_PROTECTED } };
    }

    const counts = await Promise.all(CATEGORY_USAGE_TABLES.map((table) => countCategoryUsage(table, owner, id)));
    const failedCount = counts.find((count) => count.error);
    if (failedCount?.error) return { error: toCategoryError(failedCount.error) };
    if (counts.some((count) => (count.data ?? 0) > 0)) {
      return { error: { message: CATEGORY_MESSAGES.inUse, code: CATEGORY_IN_USE } };
    }

    const deleted = await deleteCategoryRow(owner, id);
    if (deleted.error) return { error: toCategoryError(deleted.error) };
    if (!deleted.data.includes(id)) return { error: { message: CATEGORY_MESSAGES.notDeleted } };
    if (userRef.current === owner) {
      setCategories((list) => list.filter((entry) => entry.id !== id));
      announceChange();
    }
    return { error: null };
  }, []);

  const value = useMemo<CategoriesContextValue>(
    () => ({ categories, loading, addCategory, deleteCategory, refetch }),
    [categories, loading, addCategory, deleteCategory, refetch],
  );

  return <CategoriesContext.Provider value={value}>{children}</CategoriesContext.Provider>;
}
