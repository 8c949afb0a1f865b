import { useTranslation } from '../../contexts/LanguageContext';
import { useDesktopUpdater } from '../../desktop/updater/DesktopUpdaterProvider';
import { SettingsSection } from './SettingsSection';

function CheckStatus() {
  const t = useTranslation();
  const { checkState, availableVersion } = useDesktopUpdater();
  switch (checkState) {
    case 'checking':
      return <p role="status">{t('settings.updatesChecking')}</p>;
    case 'up-to-date':
      return <p role="status">{t('settings.updatesUpToDate')}</p>;
    case 'update-available':
      return availableVersion ? (
        <p role="status">
          {`${t('settings.updatesAvailable')}: `}
          <strong className="text-espresso">{availableVersion}</strong>
        </p>
      ) : null;
    case 'unavailable':
      return <p role="status">{t('settings.updatesUnavailable')}</p>;
    case 'error':
      return (
        <p role="alert" className="text-clay">
          {t('settings.updatesError')}
        </p>
      );
    default:
      return null;
  }
}

/** The running version, the result of the last check, and the check and install buttons. */
export function UpdatesTab() {
  const t = useTranslation();
  const updater = useDesktopUpdater();
  const checking = updater.checkState === 'checking';
  const failed = updater.installState === 'error';

  return (
    <SettingsSection title={t('settings.updatesTitle')}>
      <p className="text-sm text-espresso-soft">{t('settings.updatesDescription')}</p>
      <div className="dw-card flex flex-col gap-1 px-4 py-3">
        <span className="dw-label-meta text-espresso-faint">{t('settings.updatesCurrentVersion')}</span>
        <span className="font-mono-ui text-sm text-espresso">
          {`Veltumo Desktop ${updater.currentVersion ?? '—'}`}
        </span>
      </div>
      <div className="flex flex-col gap-1 text-sm text-espresso-soft">
        <CheckStatus />
        {failed && (
          <p role="alert" className="text-clay">
            {t('updater.error')}
          </p>
        )}
      </div>
      <div className="flex flex-wrap gap-2">
        <button
          type="button"
          className="dw-button dw-button-secondary dw-button-sm"
          disabled={checking || updater.busy}
          onClick={() => void updater.checkManually()}
        >
          {t(checking ? 'settings.updatesChecking' : 'settings.updatesCheck')}
        </button>
        {updater.availableVersion && (
          <button
            type="button"
            className="dw-button dw-button-primary dw-button-sm"
            disabled={updater.busy}
            onClick={() => void updater.installUpdate()}
          >
            {t(failed ? 'updater.retry' : 'updater.updateNow')}
          </button>
        )}
      </div>
    </SettingsSection>
  );
}
