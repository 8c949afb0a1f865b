import { THRESHOLDS, insightWindow, type InsightWindow } from './insightConfig';
import { insightCandidates, insightSummary, selectInsights, type Insight } from './insightCandidates';
import { insightMetrics, insightRanges, type InsightMetrics, type InsightSession } from './insightMetrics';

export interface InsightResult {
  metrics: InsightMetrics;
  insights: Insight[];
  summary: string | null;
  sufficient: boolean;
  thresholds: { sessions: number; activeDays: number };
  days: InsightWindow;
}

/** The observations of one window of the user's recent sessions. */
export function analyzeInsights(sessions: readonly InsightSession[], windowValue: unknown, now: Date | number): InsightResult {
  const days = insightWindow(windowValue);
  const thresholds = THRESHOLDS[days];
  const metrics = insightMetrics(sessions, days, now);
  const sufficient = metrics.sessionCount >= thresholds.sessions && metrics.activeDays >= thresholds.activeDays;
  if (!sufficient) return { metrics, insights: [], summary: null, sufficient, thresholds, days };
  const candidates = insightCandidates(metrics);
  return { metrics, insights: selectInsights(candidates), summary: insightSummary(candidates), sufficient, thresholds, days };
}

const CACHE_LIMIT = 9;
const caches = new WeakMap<readonly InsightSession[], Map<string, InsightResult>>();

/** As `analyzeInsights`, remembered per session list (nine results each, the oldest dropped first). */
export function cachedInsights(
  sessions: readonly InsightSession[],
  userId: string,
  windowValue: unknown,
  now: Date | number,
): InsightResult {
  const days = insightWindow(windowValue);
  const { current } = insightRanges(days, now);
  const key = `${userId}|${days}|${current.start.getTime()}|${current.end.getTime()}`;
  let cache = caches.get(sessions);
  if (!cache) {
    cache = new Map();
    caches.set(sessions, cache);
  }
  const held = cache.get(key);
  if (held) return held;
  const result = analyzeInsights(sessions, days, now);
  if (cache.size >= CACHE_LIMIT) cache.delete(cache.keys().next().value!);
  cache.set(key, result);
  return result;
}
