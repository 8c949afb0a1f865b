import { useCallback, useEffect, useRef, useState } from 'react';
import { SERVER_SESSION_KEPT, useAuth } from './AuthContext';

/**
 * Sign-out for a button: `failed` turns true when the session could not be ended even on this device.
 * A sign-out that reached this device only leaves the signed-in tree; the sign-in screen says so.
 */
export function useSignOutAction(): { signOut: () => void; failed: boolean } {
  const auth = useAuth();
  const [failed, setFailed] = useState(false);
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);
  const { signOut: endSession } = auth;
  const signOut = useCallback(() => {
    setFailed(false);
    void endSession().then(({ error }) => {
      if (mounted.current) setFailed(error !== null && error.code !== SERVER_SESSION_KEPT.code);
    });
  }, [endSession]);
  return { signOut, failed };
}
