import { useTranslation } from '../../contexts/LanguageContext';
import type { ReportFigures } from '../../data/reports/reportFigures';
import type { FocusSession } from '../../data/focusSessions';
import { countText, DAYS } from '../../i18n/countText';
import { formatMinutesLabel } from '../../i18n/durationLabels';
import { useLabelLists } from '../../i18n/labelLists';
import { localMidnight } from '../../contexts/sessions/dayKey';
import { FigureTile, SectionHeading } from './FigureTile';

/** Today's four figures and the records, whatever period is selected. */
export function TodaySection({ figures }: { figures: ReportFigures<FocusSession> | null }) {
  const t = useTranslation();
  const labels = useLabelLists();
  const loading = figures === null;
  const day = figures?.records.day ? localMidnight(figures.records.day) : null;
  return (
    <>
      <section className="flex flex-col gap-3">
        <SectionHeading title={t('reports.periodHeadingDay')} />
        <div className="grid grid-cols-2 gap-3 md:grid-cols-4">
          <FigureTile loading={loading} label={t('reports.totalFocusTime')} value={formatMinutesLabel(figures?.today.totalMinutes ?? 0)} />
          <FigureTile loading={loading} label={t('reports.dailyAverage')} value={formatMinutesLabel(figures?.today.dailyAverage ?? 0)} />
          <FigureTile loading={loading} label={t('reports.completedPomodoros')} value={String(figures?.today.pomodoros ?? 0)} />
          <FigureTile loading={loading} label={t('reports.currentStreak')} value={countText(figures?.today.streak ?? 0, DAYS, t)} />
        </div>
      </section>
      <section className="flex flex-col gap-3">
        <SectionHeading title={t('reports.peakMilestones')} />
        <div className="grid grid-cols-2 gap-3 md:grid-cols-4">
          <FigureTile loading={loading} label={t('reports.mostFocusedDay')} value={day ? `${labels.monthsShort[day.getMonth()]} ${day.getDate()}` : '—'} />
          <FigureTile
            loading={loading}
            label={t('reports.mostFocusedWeek')}
            value={figures?.records.week ? `${t('reports.week')} ${figures.records.week.week}` : '—'}
          />
          <FigureTile
            loading={loading}
            label={t('reports.mostFocusedMonth')}
            value={figures?.records.month ? labels.monthsFull[figures.records.month.month] : '—'}
          />
          <FigureTile loading={loading} label={t('reports.longestStreak')} value={countText(figures?.records.longestStreak ?? 0, DAYS, t)} />
        </div>
      </section>
    </>
  );
}
