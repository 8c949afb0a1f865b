import { lazy } from 'react';
import { Route, Routes } from 'react-router';
import { SectionBoundary } from '../components/SectionBoundary';
import { useAuth } from '../contexts/auth/AuthContext';
import { AuthGate } from './AuthGate';
import { AuthenticatedTree } from './AuthenticatedTree';
import { NextRedirect, RootRedirect } from './RouteRedirects';

const ResetPasswordPage = lazy(() => import('../pages/ResetPasswordPage'));

/** The route gate: evaluated on every navigation. */
export function AppRoutes() {
  const { user } = useAuth();
  return (
    <Routes>
      <Route path="/" element={<RootRedirect />} />
      <Route
        path="/login"
        element={
          <AuthGate>
            <NextRedirect />
          </AuthGate>
        }
      />
      <Route
        path="/reset-password"
        element={
          <SectionBoundary>
            <ResetPasswordPage />
          </SectionBoundary>
        }
      />
      <Route
        path="*"
        element={
          <AuthGate>
            <AuthenticatedTree key={user?.id ?? 'signed-out'} />
          </AuthGate>
        }
      />
    </Routes>
  );
}
