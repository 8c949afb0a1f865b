import type { AuthChangeEvent, Session, User } from '@supabase/supabase-js';
import {
  createContext,
  useCallback,
  useContext,
  useEffect,
  useMemo,
  useRef,
  useState,
  type ReactNode,
} from 'react';
import { normalizeGoalConfig } from '../../data/goalConfig';
import {
  ensureUserBootstrap,
  fetchProfile,
  logBackendError,
  saveGoalConfig,
  type DataError,
} from '../../data/profiles';
import { runtimeConfig, supabase } from '../../data/supabaseClient';
import type { GoalConfig, ProfileRow } from '../../data/types';
import { isDesktop, runtimeKind } from '../../entry/runtimeKind';
import { avatarVersion } from './identity';
import { completeDesktopCallback, sha256Hex, type CallbackOutcome } from './desktopCallback';
import { removePending, writePending, type DesktopAuthIntent } from './desktopAuthRecords';
import { checkAuthorizationUrl, openInSystemBrowser } from './openAuthorizationUrl';
import { redirectTargets } from './redirectTargets';

export type DesktopAuthPhase = 'idle' | 'waiting' | 'processing' | 'success' | 'error';

export interface DesktopAuthStatus {
  phase: DesktopAuthPhase;
  intent: DesktopAuthIntent | null;
  reason: string | null;
}

export interface AuthOpError {
  message: string;
  code?: string | null;
}

export interface AuthResult<T = unknown> {
  data: T | null;
  error: AuthOpError | null;
}

export interface AvatarState {
  has_avatar?: unknown;
  avatar_version?: unknown;
}

export interface AuthService {
  session: Session | null;
  user: User | null;
  loading: boolean;
  bootstrapLoading: boolean;
  bootstrapError: boolean;
  retryBootstrap: () => void;
  profile: ProfileRow | null;
  profileLoading: boolean;
  /** True when the last profile load failed; `retryProfile` loads it again. */
  profileError: boolean;
  retryProfile: () => void;
  goalConfig: GoalConfig;
  updateGoalConfig: (changes: Partial<GoalConfig>) => Promise<AuthResult<ProfileRow>>;
  applyAvatarState: (state: AvatarState, userId: string) => void;
  desktopAuthStatus: DesktopAuthStatus;
  clearDesktopAuthStatus: () => void;
  handleDesktopAuthCallback: (url: string) => Promise<CallbackOutcome>;
  reportDesktopAuthBridgeError: () => void;
  signInWithPassword: (email: string, password: string) => Promise<AuthResult>;
  signUpWithPassword: (email: string, password: string, displayName: string) => Promise<AuthResult>;
  signInWithMagicLink: (email: string) => Promise<AuthResult>;
  requestPasswordRecovery: (email: string) => Promise<AuthResult>;
  signInWithGoogle: () => Promise<AuthResult>;
  updatePassword: (password: string) => Promise<AuthResult>;
  signOut: () => Promise<AuthResult>;
  /** True after a sign-out that ended the session on this device only, until the next sign-in. */
  serverSessionKept: boolean;
}

const AuthContext = createContext<AuthService | null>(null);

const IDLE: DesktopAuthStatus = { phase: 'idle', intent: null, reason: null };
/** The answer of an operation that needs a signed-in user when there is none. */
export const NOT_SIGNED_IN: AuthOpError = { message: 'Not signed in' };
/** The answer of a goal save while the profile it belongs to is not loaded. */
export const PROFILE_NOT_LOADED: AuthOpError = { message: 'Profile not loaded', code: 'profile_not_loaded' };
/** The answer of a sign-out that could end the session on this device only. */
export const SERVER_SESSION_KEPT: AuthOpError = {
  message: 'The server-side session could not be ended',
  code: 'server_session_kept',
};

function toOpError(error: unknown): AuthOpError {
  if (error && typeof error === 'object' && 'message' in error) {
    const { message, code } = error as { message?: unknown; code?: unknown };
    return { message: typeof message === 'string' ? message : '', code: typeof code === 'string' ? code : null };
  }
  return { message: typeof error === 'string' ? error : '' };
}

async function settle<R extends { data: unknown; error: unknown }>(
  run: () => Promise<R>,
): Promise<AuthResult<R['data']>> {
  try {
    const { data, error } = await run();
    return error ? { data: null, error: toOpError(error) } : { data, error: null };
  } catch (reason) {
    return { data: null, error: toOpError(reason instanceof Error ? reason : String(reason)) };
  }
}

function pageOrigin(): string {
  return window.location.origin;
}

function targets() {
  const config = runtimeConfig();
  const backendOrigin = config ? new URL(config.backendUrl).origin : null;
  // Without a configured public site, the backend's own web edition serves the return page.
  return redirectTargets(runtimeKind(), pageOrigin(), config?.publicSiteOrigin ?? backendOrigin);
}

const SESSION_EVENTS: ReadonlySet<AuthChangeEvent> = new Set<AuthChangeEvent>([
  'SIGNED_IN',
  'TOKEN_REFRESHED',
  'USER_UPDATED',
  'PASSWORD_RECOVERY',
]);

export function AuthProvider({ children }: { children: ReactNode }) {
  const [session, setSession] = useState<Session | null>(null);
  const [loading, setLoading] = useState(true);
  const [bootstrappedId, setBootstrappedId] = useState<string | null>(null);
  const [bootstrapError, setBootstrapError] = useState(false);
  const [bootstrapRun, setBootstrapRun] = useState(0);
  const [profile, setProfile] = useState<ProfileRow | null>(null);
  const [profileLoading, setProfileLoading] = useState(false);
  const [profileError, setProfileError] = useState(false);
  const [profileRun, setProfileRun] = useState(0);
  const [desktopAuthStatus, setDesktopAuthStatus] = useState<DesktopAuthStatus>(IDLE);
  const [serverSessionKept, setServerSessionKept] = useState(false);

  const user = session?.user ?? null;
  const userId = user?.id ?? null;
  const currentUserId = useRef<string | null>(null);
  currentUserId.current = userId;

  // Session tracking.
  useEffect(() => {
    const { data } = supabase().auth.onAuthStateChange((event, next) => {
      if (event === 'SIGNED_OUT') {
        setSession(null);
        setBootstrappedId(null);
        setBootstrapError(false);
      } else if (event === 'INITIAL_SESSION') {
        setSession(next ?? null);
      } else if (SESSION_EVENTS.has(event)) {
        if (next) setSession(next);
      }
      if (event === 'SIGNED_IN' || event === 'SIGNED_OUT') setDesktopAuthStatus(IDLE);
      if (event === 'SIGNED_IN') setServerSessionKept(false);
      if (event === 'INITIAL_SESSION' || event === 'SIGNED_IN' || event === 'SIGNED_OUT') setLoading(false);
    });
    return () => data.subscription.unsubscribe();
  }, []);

  // Account bootstrap, once per signed-in user and on every retry.
  useEffect(() => {
    if (!userId) {
      setBootstrappedId(null);
      setBootstrapError(false);
      return;
    }
    let current = true;
    setBootstrapError(false);
    void ensureUserBootstrap().then(({ error }) => {
      if (!current || currentUserId.current !== userId) return;
      if (error) {
        console.error('[bootstrap] Could not initialize account data', error);
        setBootstrapError(true);
      } else {
        setBootstrappedId(userId);
      }
    });
    return () => {
      current = false;
    };
  }, [userId, bootstrapRun]);

  const bootstrapped = userId !== null && bootstrappedId === userId;

  // Profile loading, once the account is ready.
  useEffect(() => {
    setProfileError(false);
    if (!userId) {
      setProfile(null);
      setProfileLoading(false);
      return;
    }
    if (!bootstrapped) {
      setProfile(null);
      setProfileLoading(true);
      return;
    }
    let current = true;
    setProfileLoading(true);
    void fetchProfile(userId).then(({ data, error }) => {
      if (!current || currentUserId.current !== userId) return;
      if (error) logBackendError('[profile] Could not load the profile', error);
      setProfile(data);
      setProfileError(error !== null);
      setProfileLoading(false);
    });
    return () => {
      current = false;
    };
  }, [userId, bootstrapped, profileRun]);

  const heldProfile = profile && profile.id === userId ? profile : null;
  const goalConfig = useMemo(() => normalizeGoalConfig(heldProfile?.goal_config), [heldProfile]);

  const retryBootstrap = useCallback(() => setBootstrapRun((n) => n + 1), []);
  const retryProfile = useCallback(() => setProfileRun((n) => n + 1), []);

  const updateGoalConfig = useCallback(
    async (changes: Partial<GoalConfig>): Promise<AuthResult<ProfileRow>> => {
      const id = currentUserId.current;
      if (!id) return { data: null, error: NOT_SIGNED_IN };
      // Without the stored goal the merge would start from the default and overwrite the rest of it.
      if (!heldProfile) return { data: null, error: PROFILE_NOT_LOADED };
      const merged = normalizeGoalConfig({ ...goalConfig, ...changes });
      const { data, error } = await saveGoalConfig(id, merged);
      if (error) {
        logBackendError('[profile] Could not save the daily goal', error);
        return { data: null, error: toOpError(error as DataError) };
      }
      if (currentUserId.current === id) setProfile(data);
      return { data, error: null };
    },
    [goalConfig, heldProfile],
  );

  const applyAvatarState = useCallback((state: AvatarState, forUser: string) => {
    if (forUser !== currentUserId.current) return;
    setProfile((held) =>
      held && held.id === forUser
        ? { ...held, has_avatar: Boolean(state.has_avatar), avatar_version: avatarVersion(state.avatar_version) }
        : held,
    );
  }, []);

  const clearDesktopAuthStatus = useCallback(() => setDesktopAuthStatus(IDLE), []);
  const reportDesktopAuthBridgeError = useCallback(
    () => setDesktopAuthStatus({ phase: 'error', intent: null, reason: 'DEEP_LINK_BRIDGE_FAILED' }),
    [],
  );

  // Deep links are completed strictly one after another.
  const callbackChain = useRef<Promise<unknown>>(Promise.resolve());
  const handleDesktopAuthCallback = useCallback((url: string): Promise<CallbackOutcome> => {
    const run = async (): Promise<CallbackOutcome> => {
      let before: DesktopAuthStatus = IDLE;
      setDesktopAuthStatus((s) => {
        before = s;
        return { phase: 'processing', intent: s.intent, reason: null };
      });
      const outcome = await completeDesktopCallback(url, {
        now: () => Date.now(),
        sha256Hex,
        exchangeCode: async (code) => {
          const { data, error } = await supabase().auth.exchangeCodeForSession(code);
          return { session: data.session ?? null, error };
        },
      });
      if (outcome.kind === 'duplicate') {
        // An already handled link changes nothing: the status goes back to what it was.
        setDesktopAuthStatus((s) => (s.phase === 'processing' ? before : s));
      } else if (outcome.kind === 'success') {
        setDesktopAuthStatus({ phase: 'success', intent: outcome.intent, reason: null });
      } else if (outcome.kind === 'rejected') {
        setDesktopAuthStatus({ phase: 'error', intent: null, reason: outcome.reason });
      } else if (outcome.kind === 'error') {
        setDesktopAuthStatus({ phase: 'error', intent: outcome.intent, reason: outcome.reason });
      }
      return outcome;
    };
    const next = callbackChain.current.then(run, run);
    callbackChain.current = next.catch(() => undefined);
    return next;
  }, []);

  const signInWithPassword = useCallback(
    (email: string, password: string) =>
      settle(() => supabase().auth.signInWithPassword({ email, password })),
    [],
  );

  const signUpWithPassword = useCallback(
    (email: string, password: string, displayName: string) =>
      settle(() =>
        supabase().auth.signUp({ email, password, options: { data: { display_name: displayName } } }),
      ),
    [],
  );

  /** Sends an e-mail link; on the desktop it is remembered as a pending attempt first. */
  const sendDesktopAwareMail = useCallback(
    async (
      intent: DesktopAuthIntent,
      send: (redirectTo: string) => Promise<{ data: unknown; error: unknown }>,
      browserTarget: string,
    ): Promise<AuthResult> => {
      if (!isDesktop()) return settle(() => send(browserTarget));
      const attempt = writePending(intent, Date.now());
      const result = await settle(() => send(targets().magicLink));
      if (result.error) {
        removePending(attempt.id);
        setDesktopAuthStatus({ phase: 'error', intent, reason: result.error.message });
      } else {
        setDesktopAuthStatus({ phase: 'waiting', intent, reason: null });
      }
      return result;
    },
    [],
  );

  const signInWithMagicLink = useCallback(
    (email: string) =>
      sendDesktopAwareMail(
        'magic-link',
        (redirectTo) => supabase().auth.signInWithOtp({ email, options: { emailRedirectTo: redirectTo } }),
        targets().magicLink,
      ),
    [sendDesktopAwareMail],
  );

  const requestPasswordRecovery = useCallback(
    (email: string) =>
      sendDesktopAwareMail(
        'password-recovery',
        (redirectTo) => supabase().auth.resetPasswordForEmail(email, { redirectTo }),
        targets().recovery,
      ),
    [sendDesktopAwareMail],
  );

  const signInWithGoogle = useCallback(async (): Promise<AuthResult> => {
    const oauthTarget = targets().oauth ?? undefined;
    const ask = () =>
      supabase().auth.signInWithOAuth({
        provider: 'google',
        options: { redirectTo: oauthTarget, queryParams: { prompt: 'select_account' }, skipBrowserRedirect: true },
      });
    if (!isDesktop()) {
      const result = await settle(ask);
      const url = result.data?.url;
      if (!result.error && url) window.location.assign(url);
      return result.error || url ? result : { data: null, error: { message: 'EXTERNAL_AUTH_URL_MISSING' } };
    }
    const attempt = writePending('oauth', Date.now());
    const fail = (message: string): AuthResult => {
      removePending(attempt.id);
      setDesktopAuthStatus({ phase: 'error', intent: 'oauth', reason: message });
      return { data: null, error: { message } };
    };
    const result = await settle(ask);
    const url = result.data?.url;
    if (result.error || !url) return fail(result.error?.message ?? 'EXTERNAL_AUTH_URL_MISSING');
    const refused = checkAuthorizationUrl(url, runtimeConfig()?.backendUrl ?? '');
    if (refused) return fail(refused);
    const browserFailure = await openInSystemBrowser(url);
    if (browserFailure) return fail(browserFailure);
    setDesktopAuthStatus({ phase: 'waiting', intent: 'oauth', reason: null });
    return { data: null, error: null };
  }, []);

  const updatePassword = useCallback(async (password: string): Promise<AuthResult> => {
    if (!currentUserId.current) return { data: null, error: NOT_SIGNED_IN };
    return settle(() => supabase().auth.updateUser({ password }));
  }, []);

  // When the server cannot be told (offline, unreachable, failing), the session is still ended on this
  // device so the user is never stuck signed in; the answer says the server-side session lives on.
  const signOut = useCallback(async (): Promise<AuthResult> => {
    const everywhere = await settle(async () => ({ data: null, error: (await supabase().auth.signOut()).error }));
    if (!everywhere.error) return everywhere;
    console.warn('[auth] The server could not end the session; signing out on this device', everywhere.error);
    const local = await settle(async () => ({
      data: null,
      error: (await supabase().auth.signOut({ scope: 'local' })).error,
    }));
    if (local.error) return local;
    setServerSessionKept(true);
    return { data: null, error: SERVER_SESSION_KEPT };
  }, []);

  const value = useMemo<AuthService>(
    () => ({
      session,
      user,
      loading,
      bootstrapLoading: userId !== null && !bootstrapped && !bootstrapError,
      bootstrapError,
      retryBootstrap,
      profile: heldProfile,
      profileLoading,
      profileError,
      retryProfile,
      goalConfig,
      updateGoalConfig,
      applyAvatarState,
      desktopAuthStatus,
      clearDesktopAuthStatus,
      handleDesktopAuthCallback,
      reportDesktopAuthBridgeError,
      signInWithPassword,
      signUpWithPassword,
      signInWithMagicLink,
      requestPasswordRecovery,
      signInWithGoogle,
      updatePassword,
      signOut,
      serverSessionKept,
    }),
    [
      session,
      user,
      loading,
      userId,
      bootstrapped,
      bootstrapError,
      retryBootstrap,
      heldProfile,
      profileLoading,
      profileError,
      retryProfile,
      goalConfig,
      updateGoalConfig,
      applyAvatarState,
      desktopAuthStatus,
      clearDesktopAuthStatus,
      handleDesktopAuthCallback,
      reportDesktopAuthBridgeError,
      signInWithPassword,
      signUpWithPassword,
      signInWithMagicLink,
      requestPasswordRecovery,
      signInWithGoogle,
      updatePassword,
      signOut,
      serverSessionKept,
    ],
  );

  return <AuthContext.Provider value={value}>{children}</AuthContext.Provider>;
}

export function useAuth(): AuthService {
  const service = useContext(AuthContext);
  if (!service) throw new Error('useAuth must be used within AuthProvider');
  return service;
}
