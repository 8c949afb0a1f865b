import { useMemo } from 'react';
import { useLanguage } from '../contexts/LanguageContext';

const MONTHS = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'] as const;

/** Keys of the short weekday labels, Monday first (index 0 is weekday number 1). */
export const WEEKDAY_SHORT_KEYS = [
  'weeklyTasks.dayMon',
  'weeklyTasks.dayTue',
  'weeklyTasks.dayWed',
  'weeklyTasks.dayThu',
  'weeklyTasks.dayFri',
  'weeklyTasks.daySat',
  'weeklyTasks.daySun',
] as const;

/** Keys of the short month names, January first (index 0 is month 0 of a Date). */
export const MONTH_SHORT_KEYS = MONTHS.map((m) => `common.month${m}`);

/** Keys of the full month names, January first. */
export const MONTH_FULL_KEYS = MONTHS.map((m) => `common.month${m}Full`);

export interface LabelLists {
  /** Seven short weekday labels, Monday first. */
  weekdaysShort: readonly string[];
  /** Twelve short month names, January first. */
  monthsShort: readonly string[];
  /** Twelve full month names, January first. */
  monthsFull: readonly string[];
}

/** The label lists in the language that `t` looks up. */
export function buildLabelLists(t: (key: string) => string): LabelLists {
  return {
    weekdaysShort: WEEKDAY_SHORT_KEYS.map((key) => t(key)),
    monthsShort: MONTH_SHORT_KEYS.map((key) => t(key)),
    monthsFull: MONTH_FULL_KEYS.map((key) => t(key)),
  };
}

/** The label lists of the current language; new lists only when the language changes. */
export function useLabelLists(): LabelLists {
  const { t } = useLanguage();
  return useMemo(() => buildLabelLists(t), [t]);
}
