import { render } from '@testing-library/react';
import type { ReactNode } from 'react';
import { MemoryRouter, useLocation } from 'react-router';
import { LanguageProvider } from '../src/contexts/LanguageContext';
import { ThemeProvider } from '../src/contexts/ThemeContext';
import { AuthProvider } from '../src/contexts/auth/AuthContext';

export const location = { current: '' };

function LocationProbe() {
  const here = useLocation();
  location.current = `${here.pathname}${here.search}${here.hash}`;
  return null;
}

/** Renders part of the application at an address, with the language, auth and theme services around it. */
export function renderAt(address: string, children: ReactNode) {
  window.localStorage.setItem('deep-work-language', 'en');
  return render(
    <LanguageProvider>
      <MemoryRouter initialEntries={[address]}>
        <AuthProvider>
          <ThemeProvider>
            {children}
            <LocationProbe />
          </ThemeProvider>
        </AuthProvider>
      </MemoryRouter>
    </LanguageProvider>,
  );
}
