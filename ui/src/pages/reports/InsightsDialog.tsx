import { ArrowLeftRight, Eye, Lightbulb, Sparkles, type LucideIcon } from 'lucide-react';
import { useMemo, useState } from 'react';
import { DialogFrame } from '../../components/dialog/DialogFrame';
import { useLanguage } from '../../contexts/LanguageContext';
import { INSIGHT_WINDOWS, insightWindow, type InsightWindow } from '../../data/insights/insightConfig';
import type { InsightFamily } from '../../data/insights/insightCandidates';
import type { InsightSession } from '../../data/insights/insightMetrics';
import { insightText, insightTitle, variantSeed } from '../../data/insights/insightText';
import { cachedInsights } from '../../data/insights/performanceInsights';
import { DICTIONARIES } from '../../i18n/dictionaries';
import type { Language } from '../../i18n/languages';

const FAMILY_ICONS: Record<InsightFamily, LucideIcon> = {
  observation: Eye,
  comparison: ArrowLeftRight,
  pattern: Sparkles,
  suggestion: Lightbulb,
};

const DATE_LOCALES: Record<Language, string> = { en: 'en-US', pt: 'pt-BR', es: 'es' };

// The chosen window per user, for as long as the application runs.
const rememberedWindows = new Map<string, InsightWindow>();

export interface InsightsDialogProps {
  userId: string;
  sessions: readonly InsightSession[] | null;
  loading: boolean;
  onClose: () => void;
}

/** Up to five plain-sentence observations about the last 7, 30 or 90 days of focus. */
export function InsightsDialog({ userId, sessions, loading, onClose }: InsightsDialogProps) {
  const { t, language } = useLanguage();
  const [openedAt] = useState(() => Date.now());
  const [window, setWindow] = useState<InsightWindow>(() => rememberedWindows.get(userId) ?? 7);
  const result = useMemo(
    () => (sessions && !loading ? cachedInsights(sessions, userId, window, openedAt) : null),
    [sessions, loading, userId, window, openedAt],
  );

  function choose(value: InsightWindow) {
    rememberedWindows.set(userId, insightWindow(value));
    setWindow(value);
  }

  const dates = new Intl.DateTimeFormat(DATE_LOCALES[language], { day: 'numeric', month: 'short', year: 'numeric' });
  const span = (start: Date, end: Date) => `${dates.format(start)} – ${dates.format(end)}`;
  const seed = result ? variantSeed(userId, result.days, result.metrics.start) : '';

  return (
    <DialogFrame title={t('reports.performanceInsights')} closeLabel={t('settings.close')} onClose={onClose} className="max-w-2xl">
      <div className="dw-dialog-body flex flex-col gap-4 p-5">
        <div role="tablist" aria-label={t('reports.insightsAnalysisPeriod')} className="flex gap-2">
          {INSIGHT_WINDOWS.map((value) => (
            <button
              key={value}
              type="button"
              role="tab"
              aria-selected={window === value}
              className={`dw-button dw-button-sm ${window === value ? 'dw-button-primary' : 'dw-button-ghost'}`}
              onClick={() => choose(value)}
            >
              {t(`reports.insightsDays${value}`)}
            </button>
          ))}
        </div>
        {loading ? <p role="status">{t('reports.insightsLoading')}</p> : null}
        {result ? (
          <>
            <p className="font-mono text-sm">
              {span(result.metrics.start, result.metrics.end)}
              <br />
              {`VS. ${span(result.metrics.previousRange.start, result.metrics.previousRange.end)}`}
            </p>
            {result.summary ? (
              <p className="border-l-4 border-matcha pl-3 font-semibold">{t(`insights.summary.${result.summary}`)}</p>
            ) : null}
            {result.sufficient ? (
              <ul className="flex flex-col gap-3">
                {result.insights.map((insight) => {
                  const Icon = FAMILY_ICONS[insight.family];
                  return (
                    <li key={insight.id} className="dw-card flex gap-3 p-4">
                      <Icon aria-hidden="true" size={18} className="mt-1 shrink-0 text-matcha" />
                      <div className="flex flex-col gap-1">
                        <h3 className="font-semibold">{insightTitle(insight, t)}</h3>
                        <span className="dw-label-meta text-espresso-soft">{t(`insights.family.${insight.family}`)}</span>
                        <p>{insightText(insight, { language, dictionaries: DICTIONARIES, t, seed })}</p>
                      </div>
                    </li>
                  );
                })}
              </ul>
            ) : (
              <div className="flex flex-col gap-2 border border-dashed border-line p-4">
                <Sparkles aria-hidden="true" size={18} className="text-matcha" />
                <h3 className="font-semibold">{t('reports.insightsEmptyTitle')}</h3>
                <p>{t('reports.insightsActivityProgress', { active: result.metrics.activeDays, days: result.days })}</p>
                <p>
                  {t('reports.insightsThresholdProgress', {
                    active: result.metrics.activeDays,
                    required: result.thresholds.activeDays,
                    sessions: result.thresholds.sessions,
                  })}
                </p>
                <p className="text-espresso-soft">{t('reports.insightsTryLonger')}</p>
              </div>
            )}
          </>
        ) : null}
      </div>
    </DialogFrame>
  );
}
