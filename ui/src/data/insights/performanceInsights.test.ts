process.env.TZ = 'America/Sao_Paulo';

import { describe, expect, it } from 'vitest';
import { DICTIONARIES } from '../../i18n/dictionaries';
import type { Language } from '../../i18n/languages';
import { fillPlaceholders, lookup } from '../../i18n/translate';
import { confidence, insightCandidates, selectInsights, type Insight } from './insightCandidates';
import { insightMetrics, insightRanges, sessionsInRange, windowTotals, type InsightMetrics } from './insightMetrics';
import { insightText, insightTitle, variantSeed } from './insightText';
import { analyzeInsights, cachedInsights } from './performanceInsights';

// Wednesday 15 May 2024, 20:00 local; the 7-day window runs 9–15 May, the previous one 2–8 May.
const NOW = new Date(2024, 4, 15, 20, 0);
const at = (day: number, hour: number, minute = 0) => new Date(2024, 4, day, hour, minute).toISOString();
const row = (day: number, hour: number, minutes: number) => ({ started_at: at(day, hour), duration_minutes: minutes });

function textsFor(result: ReturnType<typeof analyzeInsights>, language: Language, userId = 'user-1') {
  const t = (key: string, values?: Record<string, string | number>) => fillPlaceholders(lookup(DICTIONARIES, language, key), values);
  const seed = variantSeed(userId, result.days, result.metrics.start);
  return result.insights.map((insight) => [insightTitle(insight, t), insightText(insight, { language, dictionaries: DICTIONARIES, t, seed })]);
}

/** Metrics of a window with enough activity in both ranges; tests change what they look at. */
function metrics(overrides: Partial<InsightMetrics>): InsightMetrics {
  return {
    ...insightMetrics([], 7, NOW),
    sessionCount: 8,
    previousSessionCount: 8,
    totalFocusTime: 400,
    previousTotalFocusTime: 400,
    focusGrowthPercentage: 0,
    activeDays: 4,
    previousActiveDays: 4,
    activeDaysRatio: 4 / 7,
    averageSessionLength: 50,
    previousAverageSessionLength: 50,
    timeWindowStatus: 'insufficient',
    ...overrides,
  };
}

const ids = (list: readonly Insight[]) => list.map((insight) => insight.id);

describe('sufficiency', () => {
  it.each([
    ['4 sessions on 3 days', [row(13, 9, 30), row(14, 9, 30), row(15, 9, 30), row(15, 11, 30)], true, 3],
    ['3 sessions on 3 days', [row(13, 9, 30), row(14, 9, 30), row(15, 9, 30)], false, 3],
    ['5 sessions on 2 days', [row(14, 9, 30), row(14, 10, 30), row(14, 11, 30), row(15, 9, 30), row(15, 10, 30)], false, 2],
  ])('%s', (_name, sessions, sufficient, active) => {
    const result = analyzeInsights(sessions, 7, NOW);
    expect(result.sufficient).toBe(sufficient);
    expect(result.metrics.activeDays).toBe(active);
    expect(result.thresholds).toEqual({ sessions: 4, activeDays: 3 });
  });

  it('reads any other window as 7 and ignores unreadable starts and durations', () => {
    const result = analyzeInsights([{ started_at: 'soon', duration_minutes: 30 }, { started_at: at(15, 9), duration_minutes: -4 }], 14, NOW);
    expect(result.days).toBe(7);
    expect(result.metrics).toMatchObject({ sessionCount: 1, totalFocusTime: 0 });
  });
});

describe('candidates', () => {
  it.each([
    [25, 'focus_growth_strong'],
    [24.9, 'focus_growth_moderate'],
    [10, 'focus_growth_moderate'],
    [9.9, 'focus_stable'],
    [-10, 'focus_decline'],
  ])('a growth of %s gives %s', (growth, id) => {
    expect(ids(insightCandidates(metrics({ focusGrowthPercentage: growth, activeDays: 2, activeDaysRatio: 2 / 7 })))[0]).toBe(id);
  });

  it('has no momentum without previous minutes', () => {
    const list = insightCandidates(metrics({ focusGrowthPercentage: null, previousTotalFocusTime: 0 }));
    expect(list.filter((insight) => insight.category === 'momentum')).toEqual([]);
  });

  it('weighs confidence by sessions, days and change', () => {
    expect(confidence(12, 7, 50)).toBe(1);
    expect(confidence(6, 0)).toBeCloseTo(0.225);
  });

  it('a window leading by 30 minutes at a ratio of exactly 1.15 is dominant; by 29 it is not', () => {
    const spread = (morning: number) => [
      ...[9, 10, 11].map((day) => row(day, 8, morning / 3)),
      ...[12, 13, 14].map((day) => row(day, 14, 200 / 3)),
    ];
    const dominant = insightMetrics(spread(230), 7, NOW);
    expect(dominant.timeWindowStatus).toBe('dominant');
    expect(dominant.bestTimeWindow).toMatchObject({ id: 'morning', leadMinutes: 30, leadRatio: 1.15 });
    const close = insightMetrics(spread(229), 7, NOW);
    expect(close.bestTimeWindow).toBeNull();
    expect(close.timeWindowStatus).toBe('distributed');
  });

  it('a session from 23:00 for 120 minutes counts 60 in the evening and 60 in the night of the next day', () => {
    const { current } = insightRanges(7, NOW);
    const [night, , , evening] = windowTotals(sessionsInRange([row(13, 23, 120)], current));
    expect([evening!.minutes, evening!.sessions, [...evening!.days]]).toEqual([60, 1, ['2024-05-13']]);
    expect([night!.minutes, night!.sessions, [...night!.days]]).toEqual([60, 1, ['2024-05-14']]);
  });
});

describe('selection', () => {
  const candidate = (id: string, category: string, relevance: number, family = 'pattern'): Insight =>
    ({ id, category, family, confidenceScore: 1, relevance, data: {} }) as Insight;

  it('takes the five best, one per category, and makes room for the suggestion', () => {
    const list = [
      candidate('a', 'momentum', 100),
      candidate('b', 'depth', 95),
      candidate('b2', 'depth', 94),
      candidate('c', 'consistency', 90),
      candidate('d', 'weekday', 85),
      candidate('e', 'timing', 80),
      candidate('s', 'suggestion', 70, 'suggestion'),
    ];
    expect(ids(selectInsights(list))).toEqual(['a', 'b', 'c', 'd', 's']);
  });

  it('drops what a confident composite replaces', () => {
    const list = [candidate('focus_stable', 'momentum', 200), { ...candidate('x', 'streak', 10), replaces: ['focus_stable'] }];
    expect(ids(selectInsights(list))).toEqual(['x']);
  });
});

describe('observations of a history', () => {
  // Before: 6 half-hour mornings on 2–4 May. Now: mornings on 11–15 May, 207 minutes in all (+15 %).
  const history = [
    row(15, 10, 57),
    ...[15, 14, 13, 12, 11].map((day) => row(day, 9, 30)),
    ...[4, 4, 3, 3, 2, 2].map((day, index) => row(day, 8 + (index % 2), 30)),
  ];

  it('reads growth with more active days as one observation, in English and Portuguese', () => {
    const result = analyzeInsights(history, 7, NOW);
    expect(result.summary).toBe('growth_more_days');
    expect(ids(result.insights)).toEqual(['growth_more_days', 'protect_window', 'best_time_window', 'consistency_high', 'streak_improving']);
    expect(textsFor(result, 'en')).toEqual([
      ['Momentum', expect.stringMatching(/^(Focus rose 15% alongside more active days \(5 of 7\)\.|Higher volume and broader consistency: 15% more focus across 5 days\.)$/)],
      ['suggestion', 'You repeatedly accumulate more focused minutes during 6:00–12:00. Consider reserving that window for demanding tasks.'],
      ['Peak window', 'You accumulated the most focused time during 6:00–12:00: 207 minutes in this period.'],
      ['Consistency', 'You focused on 5 of 7 days this period.'],
      ['Rhythm', expect.stringMatching(/5/)],
    ]);
    expect(textsFor(result, 'pt').slice(1, 4)).toEqual([
      ['suggestion', 'Você acumula repetidamente mais minutos de foco entre 6h–12h. Considere reservar essa janela para tarefas exigentes.'],
      ['Janela de pico', 'Você acumulou mais tempo de foco entre 6h–12h: 207 minutos neste período.'],
      ['Consistência', 'Você focou em 5 de 7 dias neste período.'],
    ]);
    expect(textsFor(result, 'es')[0]).toEqual(['Tendencia', 'La concentración subió un 15% junto con más días activos (5 de 7).']);
    expect(lookup(DICTIONARIES, 'pt', `insights.summary.${result.summary}`)).toBe('Mais foco e um ritmo ativo mais distribuído.');
  });

  it('keeps the wording for the same user, window and day, and appends the totals to growth texts', () => {
    const growth: Insight = { id: 'focus_growth_strong', category: 'momentum', family: 'comparison', confidenceScore: 1, relevance: 96, data: { growth: 40.4, currentTotal: 126, previousTotal: 45 } };
    const stable = (value: number): Insight => ({ ...growth, id: 'focus_stable', data: { growth: value } });
    const write = (insight: Insight, seed: string, language: Language = 'en') => insightText(insight, { language, dictionaries: DICTIONARIES, t: (key) => lookup(DICTIONARIES, language, key), seed });
    const seed = variantSeed('user-1', 7, new Date(2024, 4, 9));
    expect(write(growth, seed)).toBe(write(growth, seed));
    expect(write(growth, seed)).toMatch(/40% .* From 45m to 2h 6m\.$/);
    expect(write(growth, seed, 'es')).toBe('Tu tiempo de concentración aumentó un 40% respecto al período anterior. De 45m a 2h 6m.');
    expect(write(stable(-3.4), seed)).toMatch(/\(-3%\)\.$/);
    expect(write(stable(0.2), seed)).toMatch(/\(\+0%\)\.$/);
    const wordings = new Set(Array.from({ length: 30 }, (_, day) => write(growth, variantSeed('user-1', 7, new Date(2024, 4, day + 1)))));
    expect(wordings.size).toBeGreaterThan(1);
  });

  it('caches per session list: the same list answers from the cache, a new list computes again', () => {
    const first = cachedInsights(history, 'user-1', 7, NOW);
    expect(cachedInsights(history, 'user-1', 7, NOW)).toBe(first);
    expect(cachedInsights([...history], 'user-1', 7, NOW)).not.toBe(first);
    expect(cachedInsights(history, 'user-1', 30, NOW)).not.toBe(first);
  });
});
