/** A row of `categories` as the application reads it. */
export interface Category {
  id: string;
  user_id: string;
  name: string;
  color: string;
  starter_key: string | null;
  created_at: string;
}

export interface CategoryResult<T> {
  data: T | null;
  error: { message: string; code?: string } | null;
}

export interface CategoriesContextValue {
  categories: Category[];
  loading: boolean;
  addCategory: (name: string, color?: string) => Promise<CategoryResult<Category> | undefined>;
  deleteCategory: (id: string) => Promise<{ error: { message: string; code?: string } | null }>;
  refetch: () => Promise<void>;
}
