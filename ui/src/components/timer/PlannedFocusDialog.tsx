import { Trophy } from 'lucide-react';
import { useTranslation } from '../../contexts/LanguageContext';
import type { QueueCompletion } from '../../contexts/timer/timerTypes';
import { DialogFrame } from '../dialog/DialogFrame';
import { usePlannedCompletionActions } from './plannedActivityCompletion';

const STAY_OPEN = () => {};

/** Asked when the last work block of a planned activity ends: is the activity itself done? */
export function PlannedFocusDialog({ completion, name }: { completion: QueueCompletion; name: string | null }) {
  const t = useTranslation();
  const { markDone, keepOpen, busy, failed } = usePlannedCompletionActions();
  const elapsed = !completion.completionReason || completion.completionReason === 'elapsed';

  return (
    <DialogFrame
      title={t('timer.completionTitle')}
      onClose={STAY_OPEN}
      closeLabel={t('timer.close')}
      hideClose
      closeOnBackdrop={false}
      closeOnKey={false}
      centered
    >
      <div className="flex flex-col items-center gap-3 text-center">
        <Trophy size={36} aria-hidden="true" className="text-matcha" />
        {elapsed && (
          <p className="font-mono-ui text-espresso">
            {`${t('timer.completionBodyBefore')} `}
            <strong>{`${completion.minutes} ${t('timer.minutesShort')}`}</strong>
          </p>
        )}
        {name && <p className="font-bold text-espresso">{name}</p>}
        <p className="text-sm text-espresso-soft">{t('timer.completionDecisionHint')}</p>
        {failed && (
          <p role="alert" className="text-sm text-clay">
            {t('timer.completionMarkFailed')}
          </p>
        )}
        <div className="flex w-full flex-col gap-2 sm:flex-row sm:justify-center">
          <button
            type="button"
            className="dw-button dw-button-primary"
            disabled={busy}
            onClick={() => void markDone()}
          >
            {t('timer.completionMarkDone')}
          </button>
          <button type="button" className="dw-button dw-button-secondary" disabled={busy} onClick={keepOpen}>
            {t('timer.completionJustClose')}
          </button>
        </div>
      </div>
    </DialogFrame>
  );
}
