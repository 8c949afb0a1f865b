import { Navigate, useLocation, useSearchParams } from 'react-router';
import { rootRedirectTarget, sanitizeNext } from './sanitizeNext';

export function RootRedirect() {
  const location = useLocation();
  return <Navigate to={rootRedirectTarget(location.search, location.hash)} replace />;
}

/** After signing in at /login: on to the sanitized `next` target. */
export function NextRedirect() {
  const [params] = useSearchParams();
  return <Navigate to={sanitizeNext(params.get('next'))} replace />;
}
