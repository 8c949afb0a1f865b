import { render } from '@testing-library/react';
import { createContext, useContext, type ReactNode } from 'react';
import { MemoryRouter, Route, Routes, useLocation } from 'react-router';
import { LanguageProvider } from '../../../contexts/LanguageContext';
import { ThemeProvider } from '../../../contexts/ThemeContext';
import type { Category, CategoriesContextValue } from '../../../contexts/categories/categoryTypes';
import { CategoriesContext } from '../../../contexts/categories/useCategories';

export const here = { path: '' };

// Each render of the helper's tree carries a new number, so a mocked `useTimer` that reads it makes
// its callers render again with the test's changed fake service.
const RenderCount = createContext(0);
let renders = 0;

/** Call from a mocked `useTimer` so that `refresh()` reaches every reader of the fake service. */
export function useRenderCount(): number {
  return useContext(RenderCount);
}

function PathProbe() {
  here.path = useLocation().pathname;
  return null;
}

export function category(id: string, name: string): Category {
  return { id, user_id: 'u1', name, color: '#336699', starter_key: null, created_at: '2026-01-01T00:00:00Z' };
}

export function categoriesValue(categories: Category[]): CategoriesContextValue {
  return {
    categories,
    loading: false,
    addCategory: async () => undefined,
    deleteCategory: async () => ({ error: null }),
    refetch: async () => {},
  };
}

/** Renders timer UI in English at "/timer" with a fixed category list around it. */
export function renderTimerUi(ui: ReactNode, categories: Category[] = []) {
  window.localStorage.setItem('deep-work-language', 'en');
  const tree = () => (
    <RenderCount.Provider value={++renders}>
      <LanguageProvider>
        <ThemeProvider>
          <CategoriesContext.Provider value={categoriesValue(categories)}>
            <MemoryRouter initialEntries={['/timer']}>
              <Routes>
                <Route path="*" element={ui} />
              </Routes>
              <PathProbe />
            </MemoryRouter>
          </CategoriesContext.Provider>
        </ThemeProvider>
      </LanguageProvider>
    </RenderCount.Provider>
  );
  const result = render(tree());
  /** Renders again, e.g. after the test changed the fake service. */
  const refresh = () => result.rerender(tree());
  return { ...result, refresh };
}
