import { DialogFrame } from '../../components/dialog/DialogFrame';
import { useTranslation } from '../../contexts/LanguageContext';
import type { InstallState, UpdateOffer } from './updaterController';

export interface UpdateDialogProps {
  offer: UpdateOffer;
  installState: InstallState;
  percent: number | null;
  onLater: () => void;
  onInstall: () => void;
}

/** Offers a found release. Only its two buttons (or the close key, meaning "later") leave it. */
export function UpdateDialog({ offer, installState, percent, onLater, onInstall }: UpdateDialogProps) {
  const t = useTranslation();
  const busy = installState === 'downloading' || installState === 'installing';
  const status =
    installState === 'downloading'
      ? `${t('updater.downloading')}${percent === null ? '' : ` ${percent}%`}`
      : t('updater.installing');

  return (
    <DialogFrame
      title={t('updater.title')}
      onClose={onLater}
      closeLabel={t('updater.later')}
      hideClose
      closeOnBackdrop={false}
      closeOnKey={!busy}
      centered
    >
      <div className="flex flex-col gap-4 p-5">
        <div className="flex flex-col gap-2">
          <p className="dw-heading-section">{`${t('updater.version')} ${offer.version}`}</p>
          <p className="text-espresso-soft">{t('updater.description')}</p>
        </div>
        {offer.notes && (
          <div className="dw-card max-h-[160px] overflow-y-auto whitespace-pre-line p-3 text-sm" tabIndex={0}>
            {offer.notes}
          </div>
        )}
        {busy && (
          <div className="flex flex-col gap-2">
            <p role="status" className="dw-label-meta">
              {status}
            </p>
            <div
              role="progressbar"
              aria-label={status}
              aria-valuemin={0}
              aria-valuemax={100}
              aria-valuenow={percent ?? undefined}
              className="h-2 w-full overflow-hidden bg-cream-deep"
            >
              <div
                className="h-full bg-matcha transition-[width]"
                style={{ width: `${percent ?? 100}%` }}
              />
            </div>
          </div>
        )}
        {installState === 'error' && (
          <p role="alert" className="text-clay">
            {t('updater.error')}
          </p>
        )}
        <div className="flex flex-wrap justify-end gap-3">
          <button type="button" className="dw-button dw-button-secondary" disabled={busy} onClick={onLater}>
            {t('updater.later')}
          </button>
          <button type="button" className="dw-button dw-button-primary" disabled={busy} onClick={onInstall}>
            {installState === 'error' ? t('updater.retry') : t('updater.updateNow')}
          </button>
        </div>
      </div>
    </DialogFrame>
  );
}
