/** The localized labels the figures put on their buckets. */
export interface ReportLabels {
  /** Seven short weekday labels, Monday first. */
  weekdaysShort: readonly string[];
  /** Twelve short month names, January first. */
  monthsShort: readonly string[];
  /** Twelve full month names, January first. */
  monthsFull: readonly string[];
  /** The compact label of an hour 0–24 (24 reads as midnight). */
  hour: (hour: number) => string;
}
