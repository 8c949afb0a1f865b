import { BrandMark } from '../components/layout/BrandMark';
import { currentBootLanguage } from '../entry/entryTexts';
import { DICTIONARIES } from '../i18n/dictionaries';
import type { Language } from '../i18n/languages';
import { lookup } from '../i18n/translate';

/** "/en…" and "/es…" pages speak their language; the others the visitor's. */
export function publicPageLanguage(pathname: string): Language {
  if (/^\/en(\/|$)/.test(pathname)) return 'en';
  if (/^\/es(\/|$)/.test(pathname)) return 'es';
  return currentBootLanguage();
}

/** Public page of the web edition: the brand and the two ways into the application. */
export default function PublicPage() {
  const language = publicPageLanguage(window.location.pathname);
  const t = (key: string) => lookup(DICTIONARIES, language, key);
  return (
    <main className="flex min-h-screen items-center justify-center p-4" data-public-page="" lang={language}>
      <div className="dw-card flex w-full max-w-[520px] flex-col gap-6 p-6 sm:p-10">
        <div className="flex items-center gap-3">
          <BrandMark size={52} />
          <h1 className="dw-heading-major">VELTUMO</h1>
        </div>
        <p className="text-2xl font-bold">{t('auth.institutionalTitle')}</p>
        <p className="dw-label-meta text-espresso-faint">{t('auth.institutionalKeywords')}</p>
        <div className="flex flex-col gap-3 sm:flex-row">
          <a className="dw-button dw-button-primary dw-button-lg flex-1" href="/login">
            {t('auth.loginTitle')}
          </a>
          <a className="dw-button dw-button-secondary dw-button-lg flex-1" href="/login?mode=signup">
            {t('auth.signupTitle')}
          </a>
        </div>
      </div>
    </main>
  );
}
