import { useTranslation } from '../contexts/LanguageContext';

/** A plain page for destinations whose screens come later. */
export function PlaceholderPage({ titleKey }: { titleKey: string }) {
  const t = useTranslation();
  return (
    <div className="flex flex-col gap-4 p-6 md:p-10">
      <h1 className="dw-heading-major">{`[ ${t(titleKey).toUpperCase()} ]`}</h1>
      <p className="text-espresso-soft">{t('common.pageNotBuilt')}</p>
    </div>
  );
}
