import type { Dictionary } from '../../i18n/dictionary';
import type { Language } from '../../i18n/languages';
import type { Insight } from './insightCandidates';

/** FNV-1a over the text's UTF-16 code units, as a signed 32-bit number. */
export function fnv1a(text: string): number {
  let hash = 2166136261 | 0;
  for (let index = 0; index < text.length; index += 1) {
    hash ^= text.charCodeAt(index);
    hash = Math.imul(hash, 16777619);
  }
  return hash;
}

/** The seed of the wording choice: the same user, window and day keep the same wording. */
export function variantSeed(userId: string, window: number, rangeStart: Date): string {
  return `${userId}:${window}:${rangeStart.toISOString()}`;
}

// Spanish keeps a single wording per insight.
const SINGLE_WORDING: ReadonlySet<Language> = new Set(['es']);

function variants(dictionary: Dictionary, id: string): string[] {
  const group = (dictionary.insights as Dictionary | undefined)?.variant as Dictionary | undefined;
  const entry = group?.[id];
  if (!entry || typeof entry === 'string') return [];
  return Object.keys(entry)
    .sort((a, b) => Number(a) - Number(b))
    .map((key) => entry[key])
    .filter((text): text is string => typeof text === 'string');
}

/** Every "{name}" replaced by its value; unknown names by nothing. */
function fill(text: string, values: Record<string, string | number>): string {
  return text.replace(/\{(\w+)\}/g, (_match, name: string) => (name in values ? String(values[name]) : ''));
}

function totalText(minutes: number): string {
  const whole = Math.round(minutes);
  return whole < 60 ? `${whole}m` : `${Math.floor(whole / 60)}h ${whole % 60}m`;
}

const number = (value: unknown): number | null => (typeof value === 'number' && Number.isFinite(value) ? value : null);
const GROWTH_SENTENCE_IDS = new Set(['focus_growth_strong', 'focus_growth_moderate', 'focus_decline']);
const FIXED_TEXT_IDS = new Set(['consistency_high', 'consistency_low']);

export interface InsightTextContext {
  language: Language;
  dictionaries: Record<Language, Dictionary>;
  t: (key: string, values?: Record<string, string | number>) => string;
  seed: string;
}

/** The sentence of a selected insight in the current language. */
export function insightText(insight: Insight, context: InsightTextContext): string {
  const { t, seed, language } = context;
  const data = insight.data;
  const values: Record<string, string | number> = {};
  const growth = number(data.growth);
  if (growth !== null) {
    const rounded = Math.round(growth);
    values.growth = Math.abs(rounded);
    values.decline = Math.abs(rounded);
    values.growthSigned = `${rounded >= 0 ? '+' : ''}${rounded === 0 ? 0 : rounded}`;
  }
  for (const name of ['average', 'delta', 'previousAverage', 'minutes'] as const) {
    const value = number(data[name]);
    if (value !== null) values[name] = Math.round(value);
  }
  const delta = number(data.delta);
  if (delta !== null) values.deltaAbs = Math.abs(Math.round(delta));
  if (typeof data.weekday === 'string') values.weekday = t(`insights.weekday.${data.weekday}`);
  if (typeof data.window === 'string') values.window = t(`insights.window.${data.window}`);
  if (typeof data.previousWindow === 'string') values.previousWindow = t(`insights.window.${data.previousWindow}`);
  for (const name of ['activeDays', 'totalDays', 'streak', 'previousActiveDays'] as const) {
    const value = number(data[name]);
    if (value !== null) values[name] = value;
  }

  if (FIXED_TEXT_IDS.has(insight.id)) return fill(t('insights.text.consistency'), values);

  const own = variants(context.dictionaries[language], insight.id);
  const list = own.length > 0 ? own : variants(context.dictionaries.en, insight.id);
  const count = SINGLE_WORDING.has(language) ? Math.min(1, list.length) : list.length;
  if (count === 0) return '';
  const index = Math.abs(fnv1a(`${seed}:${insight.id}`)) % count;
  let text = fill(list[index]!, values);
  const current = number(data.currentTotal);
  const previous = number(data.previousTotal);
  if (GROWTH_SENTENCE_IDS.has(insight.id) && current !== null && previous !== null) {
    text += fill(t('insights.text.fromTo'), { previous: totalText(previous), current: totalText(current) });
  }
  return text;
}

/** The card title: the category's name ("suggestion" stays as it is). */
export function insightTitle(insight: Insight, t: (key: string) => string): string {
  return t(`insights.title.${insight.category}`);
}
