import type { ChartBucket } from '../../data/reports/chartBuckets';
import type { HourBucket } from '../../data/reports/hourly';

/** Hour figures as chart bars, one of them highlighted. */
export function hourChartBuckets(hours: readonly HourBucket[], highlightHour: number | null): ChartBucket[] {
  return hours.map((hour) => ({
    date: String(hour.hour),
    label: hour.label,
    minutes: hour.minutes,
    isCurrent: hour.hour === highlightHour,
  }));
}
