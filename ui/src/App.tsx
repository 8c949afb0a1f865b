import type { ReactNode } from 'react';
import { BrowserRouter, HashRouter } from 'react-router';
import { LanguageProvider } from './contexts/LanguageContext';
import { ThemeProvider } from './contexts/ThemeContext';
import { AuthProvider, useAuth } from './contexts/auth/AuthContext';
import { DesktopDeepLinkListener } from './contexts/auth/DesktopDeepLinkListener';
import { isDesktop } from './entry/runtimeKind';
import { AppRoutes } from './routing/AppRoutes';
import { DesktopUpdaterProvider } from './desktop/updater/DesktopUpdaterProvider';

function Router({ children }: { children: ReactNode }) {
  return isDesktop() ? <HashRouter>{children}</HashRouter> : <BrowserRouter>{children}</BrowserRouter>;
}

/** The theme service starts afresh for every signed-in user and re-reads the stored theme. */
function UserScopedTheme({ children }: { children: ReactNode }) {
  const { user } = useAuth();
  return <ThemeProvider key={user?.id ?? 'signed-out'}>{children}</ThemeProvider>;
}

/** The application, with its services in start order. */
export default function App() {
  return (
    <LanguageProvider>
      <Router>
        <AuthProvider>
          {isDesktop() && <DesktopDeepLinkListener />}
          <DesktopUpdaterProvider>
            <UserScopedTheme>
              <AppRoutes />
            </UserScopedTheme>
          </DesktopUpdaterProvider>
        </AuthProvider>
      </Router>
    </LanguageProvider>
  );
}
