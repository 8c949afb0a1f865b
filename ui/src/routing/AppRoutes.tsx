import { lazy, Suspense } from 'react';
import { Route, Routes } from 'react-router';
import { SectionBoundary } from '../components/SectionBoundary';
import { useAuth } from '../contexts/auth/AuthContext';
import { AuthGate } from './AuthGate';
import { FullScreenSpinner } from './FullScreenSpinner';
import { NextRedirect, RootRedirect } from './RouteRedirects';

const ResetPasswordPage = lazy(() => import('../pages/ResetPasswordPage'));
// The signed-in application is a chunk of its own: the sign-in screen does not wait for it.
const AuthenticatedTree = lazy(() => import('./AuthenticatedTree').then((module) => ({ default: module.AuthenticatedTree })));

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
            <Suspense fallback={<FullScreenSpinner />}>
              <AuthenticatedTree key={user?.id ?? 'signed-out'} />
            </Suspense>
          </AuthGate>
        }
      />
    </Routes>
  );
}
