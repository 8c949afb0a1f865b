import type { ReactNode } from 'react';
import { Navigate, useLocation } from 'react-router';
import { useAuth } from '../contexts/auth/AuthContext';
import { SignInScreen } from '../pages/SignInScreen';
import { BootstrapErrorCard } from './BootstrapErrorCard';
import { FullScreenSpinner } from './FullScreenSpinner';
import { loginPathFor } from './sanitizeNext';

/** Shows its content only to a signed-in user whose account is ready. */
export function AuthGate({ children }: { children: ReactNode }) {
  const { user, loading, bootstrapLoading, bootstrapError } = useAuth();
  const location = useLocation();
  if (loading || (user && bootstrapLoading)) return <FullScreenSpinner />;
  if (!user) {
    if (location.pathname === '/login') return <SignInScreen />;
    return <Navigate to={loginPathFor(location.pathname, location.search)} replace />;
  }
  if (bootstrapError) return <BootstrapErrorCard />;
  return <>{children}</>;
}
