import { Check, Loader2, X } from 'lucide-react';
import { useEffect, useMemo } from 'react';
import { BrandMark } from '../components/layout/BrandMark';
import { currentBootLanguage } from '../entry/entryTexts';
import { RETURN_TEXTS, desktopReturnResult } from './desktopReturn';

export const CLOSE_DELAY_MS = 1200;

/** The web page a browser sign-in lands on; it hands the result to the desktop app by deep link. */
export default function DesktopAuthCallbackPage() {
  const language = useMemo(currentBootLanguage, []);
  const texts = RETURN_TEXTS[language];
  const result = useMemo(() => desktopReturnResult(window.location.search, window.location.hash), []);

  useEffect(() => {
    document.documentElement.lang = language === 'pt' ? 'pt-BR' : language;
    document.title = `${texts.returning} — Veltumo`;
    let robots = document.head.querySelector<HTMLMetaElement>('meta[name="robots"]');
    if (!robots) {
      robots = document.createElement('meta');
      robots.name = 'robots';
      document.head.appendChild(robots);
    }
    robots.content = 'noindex, nofollow';
  }, [language, texts]);

  useEffect(() => {
    if (!result.valid) return;
    window.location.assign(result.deepLink);
    const timer = window.setTimeout(() => {
      if (window.opener && !window.opener.closed) window.close();
    }, CLOSE_DELAY_MS);
    return () => window.clearTimeout(timer);
  }, [result]);

  const outcome = result.valid ? result.outcome : 'error';
  const heading = outcome === 'success' ? texts.sent : outcome === 'cancelled' ? texts.cancelled : texts.error;
  const Icon = outcome === 'success' ? Check : outcome === 'cancelled' ? Loader2 : X;

  return (
    <main className="flex min-h-screen items-center justify-center p-4">
      <div className="dw-card flex w-full max-w-md flex-col items-center gap-5 p-8 text-center">
        <div className="flex items-center gap-3">
          <BrandMark size={32} />
          <span className="dw-heading-major">VELTUMO</span>
        </div>
        <Icon size={32} aria-hidden="true" className={outcome === 'success' ? 'text-matcha' : 'text-espresso-soft'} />
        <h1 className="text-xl font-bold">{heading}</h1>
        {result.valid && (
          <>
            <p className="text-espresso-soft">{texts.hint}</p>
            <a className="dw-button dw-button-primary" href={result.deepLink}>
              {texts.open}
            </a>
          </>
        )}
      </div>
    </main>
  );
}
