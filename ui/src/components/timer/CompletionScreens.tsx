import { Trophy } from 'lucide-react';
import type { ReactNode } from 'react';
import { useTranslation } from '../../contexts/LanguageContext';
import type { PomodoroCycleCompletion, SessionCompletion } from '../../contexts/timer/timerTypes';
import { formatClock } from '../../timer/clock';
import type { ScreenCompletion } from './timerPageState';
import { modeLabelKey } from '../../timer/timerLabels';

function CompletionCard({ eyebrow, title, children }: { eyebrow: string; title: string; children: ReactNode }) {
  return (
    <div className="mx-auto flex w-full max-w-xl flex-col gap-6 p-4 md:p-10">
      <section className="dw-card flex flex-col items-center gap-4 p-8 text-center">
        <Trophy size={40} aria-hidden="true" className="text-matcha" />
        <p className="dw-label-meta text-espresso-faint">{eyebrow}</p>
        <h1 className="dw-heading-major">{title}</h1>
        {children}
      </section>
    </div>
  );
}

export function CycleCompleteScreen({
  completion,
  onNewSession,
}: {
  completion: PomodoroCycleCompletion;
  onNewSession: () => void;
}) {
  const t = useTranslation();
  return (
    <CompletionCard eyebrow={t('timer.pomodoro')} title={t('timer.cycleComplete')}>
      <p className="font-mono-ui text-espresso">
        {`${completion.completed} / ${completion.total} ${t('dashboard.sessionsLabel')}`}
      </p>
      <p className="font-mono-ui text-espresso-soft">{`${completion.focusMinutes} ${t('timer.minutes')}`}</p>
      <button type="button" className="dw-button dw-button-primary dw-button-lg" onClick={onNewSession}>
        {t('timer.newSession')}
      </button>
    </CompletionCard>
  );
}

export function SessionCompleteScreen({
  completion,
  contextName,
  onConfigureNew,
}: {
  completion: ScreenCompletion | SessionCompletion;
  /** The task title, else the completion's category name, else the page's fallback label. */
  contextName: string;
  onConfigureNew: () => void;
}) {
  const t = useTranslation();
  return (
    <CompletionCard eyebrow={t(modeLabelKey(completion.origin))} title={t('timer.sessionComplete')}>
      <p className="font-mono-ui text-5xl font-bold tabular-nums text-espresso">{formatClock(completion.seconds)}</p>
      <p className="text-sm text-espresso-soft">{`${t('common.sessionContext')} · ${contextName}`}</p>
      <p className="text-sm text-espresso-soft">{t('timer.savedHint')}</p>
      <button type="button" className="dw-button dw-button-primary dw-button-lg" onClick={onConfigureNew}>
        {t('timer.configureNewSession')}
      </button>
    </CompletionCard>
  );
}
