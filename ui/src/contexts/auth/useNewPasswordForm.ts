import { useState, type FormEvent } from 'react';
import { useTranslation } from '../LanguageContext';
import { NOT_SIGNED_IN, useAuth } from './AuthContext';
import { authErrorMessage } from './authErrorMessage';

export const MIN_PASSWORD_LENGTH = 10;

/** Checks a new password and its confirmation; answers the message key of the first problem. */
export function newPasswordProblem(password: string, confirmation: string): string | null {
  if (password.length < MIN_PASSWORD_LENGTH) return 'auth.passwordMinLength';
  if (password !== confirmation) return 'auth.passwordsMismatch';
  return null;
}

/**
 * The new-password form of the recovery page and of the change-password dialog: both fields, the check,
 * the update and its error. `onUpdated` runs once the password has changed; the fields keep what was
 * typed when the update fails.
 */
export function useNewPasswordForm(onUpdated: () => void) {
  const t = useTranslation();
  const { updatePassword } = useAuth();
  const [password, setPassword] = useState('');
  const [confirmation, setConfirmation] = useState('');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);

  async function submit(event: FormEvent) {
    event.preventDefault();
    const problem = newPasswordProblem(password, confirmation);
    if (problem) {
      setError(t(problem));
      return;
    }
    setError(null);
    setBusy(true);
    const result = await updatePassword(password);
    setBusy(false);
    if (result.error) {
      // Without a session (a recovery link never followed, or one that expired) there is nobody
      // whose password could change: the link is what failed.
      const message = result.error.message === NOT_SIGNED_IN.message ? 'authErrors.resetLinkExpired' : null;
      setError(message ? t(message) : authErrorMessage(result.error.message, t));
      return;
    }
    onUpdated();
  }

  return { password, setPassword, confirmation, setConfirmation, busy, error, submit };
}
