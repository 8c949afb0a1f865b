import { useTranslation } from '../contexts/LanguageContext';

export function FullScreenSpinner() {
  const t = useTranslation();
  return (
    <div className="flex min-h-screen items-center justify-center" role="status" aria-label={t('common.loading')}>
      <span className="dw-spin block h-8 w-8 rounded-full border-2 border-line border-t-[rgb(var(--color-matcha))]" />
    </div>
  );
}
