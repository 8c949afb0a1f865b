import { useTranslation } from '../../contexts/LanguageContext';
import { DialogFrame } from '../dialog/DialogFrame';

interface Props {
  onClose: () => void;
  /** Section to scroll to, such as "goals". */
  section?: string | undefined;
}

/** The settings dialog frame; its sections arrive with the preferences they edit. */
export default function SettingsDialog({ onClose, section }: Props) {
  const t = useTranslation();
  return (
    <DialogFrame title={t('settings.title')} closeLabel={t('settings.close')} onClose={onClose}>
      <div data-section={section ?? ''} className="text-espresso-soft">
        {t('common.pageNotBuilt')}
      </div>
    </DialogFrame>
  );
}
