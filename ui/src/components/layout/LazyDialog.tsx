import { X } from 'lucide-react';
import { Component, Suspense, useRef, type ReactNode } from 'react';
import { useTranslation } from '../../contexts/LanguageContext';
import { useModalLayer } from '../dialog/useModalLayer';

function Placeholder({ onClose, failed }: { onClose: () => void; failed: boolean }) {
  const t = useTranslation();
  const box = useRef<HTMLDivElement>(null);
  useModalLayer({ container: box, onClose });
  return (
    <div className="dw-overlay" data-centered="true">
      <div ref={box} tabIndex={-1} className="flex flex-col items-center gap-4 p-6 text-center">
        {failed ? (
          <>
            <p role="alert">{t('common.sectionLoadError')}</p>
            <button type="button" className="dw-button dw-button-primary" onClick={() => window.location.reload()}>
              {t('common.reload')}
            </button>
          </>
        ) : (
          <>
            <p role="status">{t('common.loading')}</p>
            <button type="button" className="dw-button dw-button-secondary" onClick={onClose}>
              <X size={14} aria-hidden="true" />
              {t('common.close')}
            </button>
          </>
        )}
      </div>
    </div>
  );
}

class DialogLoadBoundary extends Component<{ onClose: () => void; children: ReactNode }, { failed: boolean }> {
  override state = { failed: false };

  static getDerivedStateFromError() {
    return { failed: true };
  }

  override componentDidCatch(error: unknown): void {
    console.error('[Veltumo] Failed to load a dialog.', error);
  }

  override render(): ReactNode {
    if (this.state.failed) return <Placeholder onClose={this.props.onClose} failed />;
    return this.props.children;
  }
}

/** A dialog whose module loads on first use: an overlay with a loading text (or the error) meanwhile. */
export function LazyDialog({ onClose, children }: { onClose: () => void; children: ReactNode }) {
  return (
    <DialogLoadBoundary onClose={onClose}>
      <Suspense fallback={<Placeholder onClose={onClose} failed={false} />}>{children}</Suspense>
    </DialogLoadBoundary>
  );
}
