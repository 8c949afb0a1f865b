export type InsightWindow = 7 | 30 | 90;

export const INSIGHT_WINDOWS: readonly InsightWindow[] = [7, 30, 90];

/** A window value as one of the three; anything else reads as 7. */
export function insightWindow(value: unknown): InsightWindow {
  return value === 30 || value === 90 ? value : 7;
}

/** Minimum activity before a window is analysed. */
export const THRESHOLDS: Record<InsightWindow, { sessions: number; activeDays: number }> = {
  7: { sessions: 4, activeDays: 3 },
  30: { sessions: 6, activeDays: 4 },
  90: { sessions: 10, activeDays: 6 },
};

export const INSIGHT_PARAMETERS = {
  comparisonMinimumSessions: 3,
  comparisonMinimumActiveDays: 2,
  volumeChangePercent: 10,
  strongGrowthPercent: 25,
  windowMinimumSessions: 3,
  windowMinimumActiveDays: 3,
  windowMinimumMinutes: 60,
  windowMinimumLeadMinutes: 30,
  windowMinimumLeadRatio: 1.15,
  suggestionMinimumSessions: 5,
  suggestionMinimumShare: 0.4,
} as const;
