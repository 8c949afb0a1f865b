import { INSIGHT_PARAMETERS as P } from './insightConfig';
import type { InsightMetrics } from './insightMetrics';

export type InsightCategory = 'momentum' | 'depth' | 'consistency' | 'weekday' | 'timing' | 'streak' | 'suggestion';
export type InsightFamily = 'observation' | 'comparison' | 'pattern' | 'suggestion';

export interface Insight {
  id: string;
  category: InsightCategory;
  family: InsightFamily;
  confidenceScore: number;
  relevance: number;
  data: Record<string, unknown>;
  replaces?: readonly string[];
}

/** Confidence from the amount of evidence: sessions, active days and the size of a change. */
export function confidence(sessions: number, activeDays: number, growth = 0): number {
  return Math.min(
    1,
    Math.min(sessions / 12, 1) * 0.45 + Math.min(activeDays / 7, 1) * 0.4 + (Math.min(Math.abs(growth), 50) / 50) * 0.15,
  );
}

const GROWTH_IDS = ['focus_growth_strong', 'focus_growth_moderate', 'growth_without_consistency', 'growth_with_consistency'];
const COMPOSITE_CONFIDENCE = 0.75;
const COMPOSITE_RELEVANCE = 120;

/** The candidate insights in building order: the basic ones, then the composites. */
export function insightCandidates(m: InsightMetrics): Insight[] {
  const totals = {
    currentTotal: m.totalFocusTime,
    previousTotal: m.previousTotalFocusTime,
    totalDays: m.totalDays,
    activeDays: m.activeDays,
  };
  const list: Insight[] = [];
  const add = (id: string, category: InsightCategory, family: InsightFamily, conf: number, relevance: number, data: Record<string, unknown> = {}, replaces?: string[]) =>
    list.push({ id, category, family, confidenceScore: conf, relevance, data: { ...data, ...totals }, ...(replaces ? { replaces } : {}) });
  const base = confidence(m.sessionCount, m.activeDays);
  const growth = m.focusGrowthPercentage;
  const delta = m.averageSessionLength - m.previousAverageSessionLength;

  if (m.previousSessionCount >= P.comparisonMinimumSessions && m.previousActiveDays >= P.comparisonMinimumActiveDays && growth !== null) {
    const cmp = confidence(m.sessionCount + m.previousSessionCount, m.activeDays + m.previousActiveDays, growth);
    if (growth >= P.strongGrowthPercent) add('focus_growth_strong', 'momentum', 'comparison', cmp, 96, { growth });
    else if (growth >= P.volumeChangePercent) add('focus_growth_moderate', 'momentum', 'comparison', cmp, 86, { growth });
    else if (growth <= -P.volumeChangePercent) add('focus_decline', 'momentum', 'comparison', cmp, 92, { growth });
    else add('focus_stable', 'momentum', 'comparison', cmp, 72, { growth });
    if (m.previousAverageSessionLength > 0 && Math.abs(delta) >= 5) {
      add(delta > 0 ? 'average_session_rising' : 'average_session_falling', 'depth', 'comparison', cmp, 78, {
        average: m.averageSessionLength,
        delta,
      });
    }
  }
  if (m.activeDaysRatio >= 0.55 && m.activeDays >= 4) add('consistency_high', 'consistency', 'observation', base, 84);
  else if (m.activeDaysRatio < 0.3 && m.sessionCount >= 5) add('consistency_low', 'consistency', 'pattern', base, 70);
  if (m.bestWeekday) add('best_weekday', 'weekday', 'pattern', base, 80, { weekday: m.bestWeekday.id, minutes: m.bestWeekday.minutes, sessions: m.bestWeekday.sessions });
  if (m.bestTimeWindow) add('best_time_window', 'timing', 'pattern', base, 88, { window: m.bestTimeWindow.id, minutes: m.bestTimeWindow.minutes, share: m.bestTimeWindow.share });
  else if (m.timeWindowStatus === 'distributed') add('time_focus_distributed', 'timing', 'observation', base, 64);
  if (m.longSessionRatio >= 0.45 && m.sessionCount >= 5) add('deep_sessions_high', 'depth', 'observation', base, 82, { ratio: m.longSessionRatio, average: m.averageSessionLength });
  else if (m.shortSessionRatio >= 0.6 && m.sessionCount >= 5) add('fragmentation_high', 'depth', 'suggestion', base, 76, { ratio: m.shortSessionRatio, average: m.averageSessionLength });
  if (m.currentStreak >= 3) add('streak_improving', 'streak', 'observation', base, 74, { streak: m.currentStreak, bestStreak: m.bestStreak });
  const strong = list.find((insight) => insight.id === 'focus_growth_strong');
  const consistency = list.find((insight) => insight.category === 'consistency');
  if (strong && consistency) {
    add(
      consistency.id === 'consistency_high' ? 'growth_with_consistency' : 'growth_without_consistency',
      'momentum',
      'comparison',
      Math.min(strong.confidenceScore, consistency.confidenceScore),
      104,
      { growth },
    );
  }

  // Composites: a combined reading that supersedes the simpler ones it names.
  const common = { growth, delta, average: m.averageSessionLength };
  const composite = (id: string, category: InsightCategory, family: InsightFamily, extra: Record<string, unknown>, replaces: string[]) =>
    add(id, category, family, COMPOSITE_CONFIDENCE, COMPOSITE_RELEVANCE, { ...common, ...extra }, replaces);
  const deltaDays = m.activeDays - m.previousActiveDays;
  const bothRanges = m.sessionCount >= 6 && m.activeDays >= 3 && m.previousSessionCount >= 6 && m.previousActiveDays >= 3;
  if (bothRanges) {
    let declineDepth = false;
    if (growth !== null && growth <= -10 && delta >= 5) {
      composite('decline_depth', 'momentum', 'comparison', {}, ['focus_decline', 'average_session_rising']);
      declineDepth = true;
    }
    if (growth !== null && growth >= 10 && deltaDays <= -2) composite('growth_fewer_days', 'momentum', 'comparison', {}, GROWTH_IDS);
    if (growth !== null && growth >= 10 && deltaDays >= 2) composite('growth_more_days', 'momentum', 'comparison', {}, GROWTH_IDS);
    if (growth !== null && Math.abs(growth) < 10 && m.currentStreak >= 3) {
      composite('stable_streak', 'momentum', 'comparison', { streak: m.currentStreak }, ['focus_stable', 'streak_improving']);
    }
    if (Math.abs(delta) >= 10 && Math.abs(delta) / Math.max(m.previousAverageSessionLength, 1) >= 0.3 && !declineDepth) {
      composite('depth_shift', 'depth', 'pattern', { previousAverage: m.previousAverageSessionLength }, [
        'average_session_rising',
        'average_session_falling',
        'deep_sessions_high',
      ]);
    }
    if (Math.abs(deltaDays) / m.totalDays >= 0.2 && Math.abs(deltaDays) >= 3) {
      composite('consistency_shift', 'consistency', 'pattern', { previousActiveDays: m.previousActiveDays }, ['consistency_high', 'consistency_low']);
    }
    const now = m.bestTimeWindow;
    const before = m.previousBestTimeWindow;
    const strongWindow = (window: typeof now) =>
      window !== null && window.sessions >= P.suggestionMinimumSessions && window.share >= P.suggestionMinimumShare;
    if (now && before && now.id !== before.id && strongWindow(now) && strongWindow(before)) {
      composite('window_shift', 'timing', 'pattern', { window: now.id, previousWindow: before.id }, ['best_time_window']);
    }
  }
  const best = m.bestTimeWindow;
  if (m.sessionCount >= 6 && m.activeDays >= 3 && best && best.sessions >= P.suggestionMinimumSessions && best.share >= P.suggestionMinimumShare) {
    composite('protect_window', 'suggestion', 'suggestion', { window: best.id, minutes: best.minutes }, []);
  }
  return list;
}

const SUMMARY_IDS = new Set(['decline_depth', 'growth_fewer_days', 'growth_more_days', 'stable_streak']);
const SELECTION_CONFIDENCE = 0.45;
const MAX_SELECTED = 5;

/** The summary: the first strong combined reading, if any. */
export function insightSummary(candidates: readonly Insight[]): string | null {
  return candidates.find((insight) => SUMMARY_IDS.has(insight.id) && insight.confidenceScore >= 0.7)?.id ?? null;
}

/** At most five, one per category, best first; a confident suggestion always finds a place. */
export function selectInsights(candidates: readonly Insight[]): Insight[] {
  const dropped = new Set<string>();
  for (const insight of candidates) {
    if (insight.confidenceScore >= SELECTION_CONFIDENCE) for (const id of insight.replaces ?? []) dropped.add(id);
  }
  const ranked = candidates
    .filter((insight) => !dropped.has(insight.id))
    .map((insight, order) => ({ insight, order }))
    .sort((a, b) => b.insight.relevance * b.insight.confidenceScore - a.insight.relevance * a.insight.confidenceScore || a.order - b.order)
    .map(({ insight }) => insight);
  const taken: Insight[] = [];
  const categories = new Set<string>();
  for (const insight of ranked) {
    if (taken.length === MAX_SELECTED) break;
    if (categories.has(insight.category)) continue;
    taken.push(insight);
    categories.add(insight.category);
  }
  const suggestion = ranked.find((insight) => insight.family === 'suggestion' && insight.confidenceScore >= SELECTION_CONFIDENCE);
  if (suggestion && !taken.includes(suggestion)) {
    if (taken.length === MAX_SELECTED) taken.pop();
    taken.push(suggestion);
  }
  return taken;
}
