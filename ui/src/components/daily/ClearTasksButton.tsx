import { useEffect, useState } from 'react';
import { useTranslation } from '../../contexts/LanguageContext';

const DISARM_MS = 4000;

/** Two presses clear the list: the first arms the button, which disarms itself after 4 s. */
export function ClearTasksButton({ onClear }: { onClear: () => Promise<{ error: unknown }> }) {
  const t = useTranslation();
  const [armed, setArmed] = useState(false);
  const [clearing, setClearing] = useState(false);
  const [failed, setFailed] = useState(false);

  useEffect(() => {
    if (!armed) return;
    const timer = window.setTimeout(() => setArmed(false), DISARM_MS);
    return () => window.clearTimeout(timer);
  }, [armed]);

  const press = async () => {
    if (!armed) {
      setArmed(true);
      return;
    }
    setArmed(false);
    setClearing(true);
    setFailed(false);
    const { error } = await onClear();
    setClearing(false);
    setFailed(Boolean(error));
  };

  return (
    <div className="flex flex-col items-end gap-1">
      <button
        type="button"
        className={`dw-button dw-button-sm ${armed ? 'dw-button-danger' : 'dw-button-secondary'}`}
        disabled={clearing}
        onClick={() => void press()}
      >
        {clearing ? t('dailyPlanner.clearing') : armed ? t('dailyPlanner.clickAgainToConfirm') : t('dailyPlanner.startNewDay')}
      </button>
      {failed && (
        <p role="alert" className="text-sm text-clay">
          {t('dailyPlanner.clearError')}
        </p>
      )}
    </div>
  );
}
