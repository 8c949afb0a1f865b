import { useTranslation } from '../../contexts/LanguageContext';
import { REPORT_PERIODS, type ReportPeriod } from '../../data/reports/periods';

const PERIOD_KEYS: Record<ReportPeriod, string> = {
  day: 'reports.periodDay',
  week: 'reports.periodWeek',
  month: 'reports.periodMonth',
  year: 'reports.periodYear',
  custom: 'reports.periodCustom',
};

export function periodLabelKey(period: ReportPeriod): string {
  return PERIOD_KEYS[period];
}

/** The five period tabs, the selected one highlighted. */
export function PeriodTabs({ period, onChange }: { period: ReportPeriod; onChange: (period: ReportPeriod) => void }) {
  const t = useTranslation();
  return (
    <div role="tablist" aria-label={t('reports.periodTabs')} className="flex flex-wrap gap-2">
      {REPORT_PERIODS.map((name) => (
        <button
          key={name}
          type="button"
          role="tab"
          aria-selected={period === name}
          className={`dw-button dw-button-sm ${period === name ? 'dw-button-primary' : 'dw-button-ghost'}`}
          onClick={() => onChange(name)}
        >
          {t(PERIOD_KEYS[name]).toUpperCase()}
        </button>
      ))}
    </div>
  );
}

export interface CustomRangeFieldsProps {
  start: string;
  end: string;
  min: string;
  max: string;
  onChange: (start: string, end: string) => void;
}

/** The two day fields of a custom range. */
export function CustomRangeFields({ start, end, min, max, onChange }: CustomRangeFieldsProps) {
  const t = useTranslation();
  return (
    <div className="flex flex-wrap gap-4">
      <label className="flex flex-col gap-1">
        <span className="dw-label-meta">{t('reports.customRangeStart')}</span>
        <input type="date" className="dw-input" value={start} min={min} max={max} onChange={(event) => onChange(event.target.value, end)} />
      </label>
      <label className="flex flex-col gap-1">
        <span className="dw-label-meta">{t('reports.customRangeEnd')}</span>
        <input type="date" className="dw-input" value={end} min={min} max={max} onChange={(event) => onChange(start, event.target.value)} />
      </label>
    </div>
  );
}
