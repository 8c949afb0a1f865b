import { Component, Suspense, type ReactNode } from 'react';
import { useTranslation } from '../contexts/LanguageContext';

export const SECTION_FAILURE_LOG = '[Veltumo] Failed to render an application section.';

function SectionLoading() {
  const t = useTranslation();
  return (
    <div role="status" className="flex flex-col items-start gap-3 p-6">
      <span className="dw-pulse block h-1 w-16 bg-matcha" aria-hidden="true" />
      <span className="dw-label-meta text-espresso-soft">{t('common.loading')}</span>
    </div>
  );
}

function SectionError() {
  const t = useTranslation();
  return (
    <div className="p-6">
      <div className="dw-card flex flex-col items-start gap-4 p-6" role="alert">
        <p>{t('common.sectionLoadError')}</p>
        <button type="button" className="dw-button dw-button-primary" onClick={() => window.location.reload()}>
          {t('common.reload')}
        </button>
      </div>
    </div>
  );
}

class SectionErrorBoundary extends Component<{ children: ReactNode }, { failed: boolean }> {
  override state = { failed: false };

  static getDerivedStateFromError() {
    return { failed: true };
  }

  override componentDidCatch(error: unknown): void {
    console.error(SECTION_FAILURE_LOG, error);
  }

  override render(): ReactNode {
    return this.state.failed ? <SectionError /> : this.props.children;
  }
}

/** Around a lazily loaded page: a loading bar while its module loads, an error card if it fails. */
export function SectionBoundary({ children }: { children: ReactNode }) {
  return (
    <SectionErrorBoundary>
      <Suspense fallback={<SectionLoading />}>{children}</Suspense>
    </SectionErrorBoundary>
  );
}
