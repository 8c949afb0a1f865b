/** A row of `categories` as the application reads it. */
export interface Category {
  id: string;
  user_id: string;
  name: string;
  color: string;
  starter_key: string | null;
  created_at: string;
}

/** A refused or failed category operation; `code` is set where the caller must react. */
export interface CategoryError {
  message: string;
  code?: string;
}

export interface CategoryResult<T> {
  data: T | null;
  error: CategoryError | null;
}

export interface CategoriesContextValue {
  categories: Category[];
  loading: boolean;
  addCategory: (name: string, color?: string) => Promise<CategoryResult<Category> | undefined>;
  deleteCategory: (id: string) => Promise<{ error: CategoryError | null }>;
  refetch: () => Promise<void>;
}
