import { Loader2 } from 'lucide-react';
import { useEffect, useId, useState, type FormEvent } from 'react';
import { useLocation, useNavigate } from 'react-router';
import { BrandMark } from '../components/layout/BrandMark';
import { useTranslation } from '../contexts/LanguageContext';
import { useAuth, type DesktopAuthStatus } from '../contexts/auth/AuthContext';
import { authErrorMessage } from '../contexts/auth/authErrorMessage';
import { fetchAuthProviders } from '../data/authProviders';

type Mode = 'password' | 'link';
type View = 'sign-in' | 'recovery';
type Message = { text: string; tone: 'success' | 'error' } | null;

export const SIGNUP_MIN_PASSWORD = 10;

function desktopStatusMessage(status: DesktopAuthStatus, t: (key: string) => string): Message {
  if (status.phase === 'waiting') {
    const key =
      status.intent === 'oauth'
        ? 'auth.desktopOAuthWaiting'
        : status.intent === 'magic-link'
          ? 'auth.desktopMagicWaiting'
          : status.intent === 'password-recovery'
            ? 'auth.desktopRecoveryWaiting'
            : null;
    return key ? { text: t(key), tone: 'success' } : null;
  }
  if (status.phase === 'processing') return { text: t('auth.desktopCallbackProcessing'), tone: 'success' };
  if (status.phase === 'error') return { text: t('auth.desktopCallbackError'), tone: 'error' };
  return null;
}

function hasAuthError(search: string, hash: string): boolean {
  const query = new URLSearchParams(search);
  const fragment = new URLSearchParams(hash.replace(/^#/, ''));
  return [query, fragment].some((p) => p.has('error') || p.has('error_description'));
}

function Field(props: {
  label: string;
  type: string;
  value: string;
  onChange: (value: string) => void;
  placeholder?: string;
  autoComplete?: string;
  disabled: boolean;
}) {
  const id = useId();
  return (
    <div className="flex flex-col gap-1">
      <label htmlFor={id} className="dw-label-meta text-espresso-soft">
        {props.label}
      </label>
      <input
        id={id}
        className="dw-input"
        type={props.type}
        required
        value={props.value}
        placeholder={props.placeholder}
        autoComplete={props.autoComplete}
        disabled={props.disabled}
        onChange={(event) => props.onChange(event.target.value)}
      />
    </div>
  );
}

/** The sign-in screen: password sign-in and sign-up, the e-mail link, Google, and password recovery. */
export function SignInScreen() {
  const t = useTranslation();
  const auth = useAuth();
  const location = useLocation();
  const navigate = useNavigate();
  const [view, setView] = useState<View>('sign-in');
  const [mode, setMode] = useState<Mode>('password');
  const [signUp, setSignUp] = useState(() => new URLSearchParams(location.search).get('mode') === 'signup');
  const [displayName, setDisplayName] = useState('');
  const [email, setEmail] = useState('');
  const [password, setPassword] = useState('');
  const [busy, setBusy] = useState(false);
  const [googleBusy, setGoogleBusy] = useState(false);
  const [message, setMessage] = useState<Message>(null);
  // Google is offered only once the server says it is switched on.
  const [googleOffered, setGoogleOffered] = useState(false);

  useEffect(() => {
    let current = true;
    void fetchAuthProviders().then(({ data }) => {
      if (current) setGoogleOffered(data?.google === true);
    });
    return () => {
      current = false;
    };
  }, []);

  // A provider error in the address: show it once and clean the address without reloading.
  useEffect(() => {
    if (hasAuthError(location.search, location.hash)) {
      setMessage({ text: t('auth.oauthError'), tone: 'error' });
      navigate({ pathname: location.pathname, search: '', hash: '' }, { replace: true });
    }
    // Only on opening.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  const disabled = busy || googleBusy;
  const switchTo = (change: () => void) => () => {
    setMessage(null);
    // A failed attempt belongs to the view it was made from; a pending one still waits for its link.
    if (auth.desktopAuthStatus.phase === 'error') auth.clearDesktopAuthStatus();
    change();
  };
  const fail = (error: { message: string } | null) =>
    setMessage({ text: authErrorMessage(error?.message, t), tone: 'error' });

  async function submit(event: FormEvent) {
    event.preventDefault();
    // The app says this itself: the browser's own bubble would not follow the app's language.
    if (view === 'sign-in' && mode === 'password' && signUp && password.length < SIGNUP_MIN_PASSWORD) {
      setMessage({ text: t('auth.passwordMinLength'), tone: 'error' });
      return;
    }
    setMessage(null);
    auth.clearDesktopAuthStatus();
    setBusy(true);
    try {
      if (view === 'recovery') {
        const { error } = await auth.requestPasswordRecovery(email.trim());
        if (error) fail(error);
        else setMessage({ text: t('auth.resetLinkSent'), tone: 'success' });
      } else if (mode === 'link') {
        const { error } = await auth.signInWithMagicLink(email.trim());
        if (error) fail(error);
        else setMessage({ text: t('auth.checkInboxMagic'), tone: 'success' });
      } else if (signUp) {
        const { error } = await auth.signUpWithPassword(email.trim(), password, displayName.trim());
        if (error) fail(error);
        else setMessage({ text: t('auth.accountCreated'), tone: 'success' });
      } else {
        const { error } = await auth.signInWithPassword(email.trim(), password);
        if (error) fail(error);
      }
    } finally {
      setBusy(false);
    }
  }

  async function google() {
    setMessage(null);
    auth.clearDesktopAuthStatus();
    setGoogleBusy(true);
    try {
      const { error } = await auth.signInWithGoogle();
      if (error) setMessage({ text: t('auth.oauthError'), tone: 'error' });
    } catch {
      setMessage({ text: t('auth.oauthError'), tone: 'error' });
    } finally {
      setGoogleBusy(false);
    }
  }

  const shown =
    message ??
    desktopStatusMessage(auth.desktopAuthStatus, t) ??
    (auth.serverSessionKept ? ({ text: t('auth.signedOutOnThisDevice'), tone: 'error' } as const) : null);
  const heading =
    view === 'recovery'
      ? [t('auth.resetTitle'), t('auth.resetSubtitle')]
      : mode === 'link'
        ? [t('auth.passwordlessTitle'), t('auth.passwordlessDescription')]
        : signUp
          ? [t('auth.signupTitle'), t('auth.signupSubtitle')]
          : [t('auth.loginTitle'), t('auth.loginSubtitle')];
  const submitLabel =
    view === 'recovery'
      ? t('auth.sendResetLink')
      : mode === 'link'
        ? t('auth.sendAccessLink')
        : signUp
          ? t('auth.signupButton')
          : t('auth.loginButton');

  return (
    <div className="flex min-h-screen items-center justify-center p-4">
      <div className="dw-card grid w-full max-w-[940px] lg:grid-cols-2">
        <aside className="hidden flex-col justify-between gap-8 border-r border-line p-10 lg:flex">
          <div className="flex items-center gap-3">
            <BrandMark size={52} />
            <span className="dw-heading-major">VELTUMO</span>
          </div>
          <p className="text-2xl font-bold">{t('auth.institutionalTitle')}</p>
          <p className="dw-label-meta text-espresso-faint">{t('auth.institutionalKeywords')}</p>
        </aside>
        <section className="flex flex-col gap-5 p-6 sm:p-10">
          <div className="flex flex-col gap-2 lg:hidden">
            <div className="flex items-center gap-3">
              <BrandMark size={42} />
              <span className="dw-heading-major">VELTUMO</span>
            </div>
            <p className="dw-label-meta text-espresso-faint">{t('auth.institutionalKeywords')}</p>
          </div>
          {view === 'recovery' && (
            <button
              type="button"
              className="dw-button dw-button-ghost dw-button-sm self-start"
              disabled={disabled}
              onClick={switchTo(() => setView('sign-in'))}
            >
              {t('auth.backToSignIn')}
            </button>
          )}
          <header className="flex flex-col gap-2">
            <h1 className="text-2xl font-bold">{heading[0]}</h1>
            <p className="text-espresso-soft">{heading[1]}</p>
          </header>
          <form className="flex flex-col gap-4" onSubmit={(event) => void submit(event)}>
            {view === 'sign-in' && mode === 'password' && signUp && (
              <Field
                label={t('auth.displayName')}
                type="text"
                value={displayName}
                onChange={setDisplayName}
                placeholder={t('auth.displayNamePlaceholder')}
                autoComplete="nickname"
                disabled={disabled}
              />
            )}
            <Field
              label={t('auth.email')}
              type="email"
              value={email}
              onChange={setEmail}
              placeholder={t('auth.emailPlaceholder')}
              autoComplete="email"
              disabled={disabled}
            />
            {view === 'sign-in' && mode === 'password' && (
              <Field
                label={t('auth.password')}
                type="password"
                value={password}
                onChange={setPassword}
                placeholder="••••••••"
                autoComplete={signUp ? 'new-password' : 'current-password'}
                disabled={disabled}
              />
            )}
            <button type="submit" className="dw-button dw-button-primary dw-button-lg" disabled={disabled}>
              {busy && <Loader2 size={16} className="dw-spin" aria-hidden="true" />}
              {submitLabel}
            </button>
          </form>
          {shown && (
            <p
              role={shown.tone === 'error' ? 'alert' : 'status'}
              className={shown.tone === 'error' ? 'text-clay' : 'text-matcha'}
            >
              {shown.text}
            </p>
          )}
          {view === 'sign-in' && (
            <>
              {googleOffered && (
                <>
                  <div className="flex items-center gap-3 text-espresso-faint" aria-hidden="true">
                    <span className="h-px flex-1 bg-[var(--border)]" />
                    <span className="dw-label-meta">{t('auth.or')}</span>
                    <span className="h-px flex-1 bg-[var(--border)]" />
                  </div>
                  <button
                    type="button"
                    className="dw-button dw-button-secondary dw-button-lg"
                    disabled={disabled}
                    onClick={() => void google()}
                  >
                    {googleBusy ? t('auth.connectingGoogle') : t('auth.continueWithGoogle')}
                  </button>
                </>
              )}
              <div className="flex flex-col items-start gap-2 text-sm">
                {mode === 'password' && (
                  <button
                    type="button"
                    className="underline"
                    disabled={disabled}
                    onClick={switchTo(() => setSignUp((v) => !v))}
                  >
                    {signUp ? t('auth.haveAccount') : t('auth.newHere')}
                  </button>
                )}
                <button
                  type="button"
                  className="underline"
                  disabled={disabled}
                  onClick={switchTo(() => setMode((m) => (m === 'password' ? 'link' : 'password')))}
                >
                  {mode === 'password' ? t('auth.useMagicLink') : t('auth.usePassword')}
                </button>
                {mode === 'password' && !signUp && (
                  <button
                    type="button"
                    className="underline"
                    disabled={disabled}
                    onClick={switchTo(() => setView('recovery'))}
                  >
                    {t('auth.forgotPassword')}
                  </button>
                )}
              </div>
            </>
          )}
        </section>
      </div>
    </div>
  );
}
