import { useTranslation } from '../contexts/LanguageContext';
import { useAuth } from '../contexts/auth/AuthContext';
import { useSignOutAction } from '../contexts/auth/useSignOutAction';

export function BootstrapErrorCard() {
  const t = useTranslation();
  const { retryBootstrap } = useAuth();
  const { signOut, failed } = useSignOutAction();
  return (
    <div className="flex min-h-screen items-center justify-center p-4">
      <div className="dw-card flex max-w-md flex-col gap-4 p-6" role="alert">
        <h1 className="dw-heading-major">{t('auth.bootstrapTitle')}</h1>
        <p className="text-espresso-soft">{t('auth.bootstrapDescription')}</p>
        <div className="flex flex-wrap gap-3">
          <button type="button" className="dw-button dw-button-primary" onClick={retryBootstrap}>
            {t('auth.retryBootstrap')}
          </button>
          <button type="button" className="dw-button dw-button-secondary" onClick={signOut}>
            {t('auth.signOut')}
          </button>
        </div>
        {failed && <p className="text-clay">{t('auth.signOutFailed')}</p>}
      </div>
    </div>
  );
}
