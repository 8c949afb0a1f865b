import { Check } from 'lucide-react';
import { useEffect, useId, useRef, useState } from 'react';
import { useNavigate } from 'react-router';
import { BrandMark } from '../components/layout/BrandMark';
import { useTranslation } from '../contexts/LanguageContext';
import { MIN_PASSWORD_LENGTH, useNewPasswordForm } from '../contexts/auth/useNewPasswordForm';

export const REDIRECT_DELAY_MS = 2000;

/** The new-password page a recovery link leads to. */
export default function ResetPasswordPage() {
  const t = useTranslation();
  const navigate = useNavigate();
  const [done, setDone] = useState(false);
  const timer = useRef<number | null>(null);
  const { password, setPassword, confirmation, setConfirmation, busy, error, submit } = useNewPasswordForm(() => {
    setDone(true);
    timer.current = window.setTimeout(() => navigate('/login', { replace: true }), REDIRECT_DELAY_MS);
  });
  const passwordId = useId();
  const confirmId = useId();

  // Leaving the page cancels the pending redirect.
  useEffect(
    () => () => {
      if (timer.current !== null) window.clearTimeout(timer.current);
    },
    [],
  );

  const locked = busy || done;
  return (
    <div className="flex min-h-screen items-center justify-center p-4">
      <div className="dw-card flex w-full max-w-md flex-col gap-5 p-8">
        <BrandMark size={42} />
        <header className="flex flex-col gap-2">
          <h1 className="text-2xl font-bold">{t('auth.resetTitle')}</h1>
          <p className="text-espresso-soft">{t('auth.chooseNewPassword')}</p>
        </header>
        <form className="flex flex-col gap-4" onSubmit={(event) => void submit(event)} noValidate>
          <div className="flex flex-col gap-1">
            <label htmlFor={passwordId} className="dw-label-meta text-espresso-soft">
              {t('auth.newPassword')}
            </label>
            <input
              id={passwordId}
              className="dw-input"
              type="password"
              required
              minLength={MIN_PASSWORD_LENGTH}
              autoComplete="new-password"
              value={password}
              disabled={locked}
              onChange={(event) => setPassword(event.target.value)}
            />
          </div>
          <div className="flex flex-col gap-1">
            <label htmlFor={confirmId} className="dw-label-meta text-espresso-soft">
              {t('auth.confirmPassword')}
            </label>
            <input
              id={confirmId}
              className="dw-input"
              type="password"
              required
              minLength={MIN_PASSWORD_LENGTH}
              autoComplete="new-password"
              value={confirmation}
              disabled={locked}
              onChange={(event) => setConfirmation(event.target.value)}
            />
          </div>
          {error && (
            <p role="alert" className="text-clay">
              {error}
            </p>
          )}
          {done && (
            <p role="status" className="flex items-center gap-2 text-matcha">
              <Check size={16} aria-hidden="true" />
              {t('auth.passwordUpdated')}
            </p>
          )}
          <button type="submit" className="dw-button dw-button-primary dw-button-lg" disabled={locked}>
            {done ? t('auth.redirecting') : t('auth.updatePassword')}
          </button>
        </form>
        <button
          type="button"
          className="self-start text-sm underline"
          onClick={() => navigate('/login', { replace: true })}
        >
          {t('auth.backToSignIn')}
        </button>
      </div>
    </div>
  );
}
