// Ordering, position and value rules of weekly activities, shared by the store, the routine page and the
// dashboard. Pure functions: they never touch the backend.

/** A weekly activity as the screens read it (a `weekly_tasks` row with its category embedded). */
export interface WeeklyActivity {
  id: string;
  title: string;
  day_of_week: number;
  position: number;
  is_completed: boolean;
  category_id: string | null;
  target_minutes: number;
  start_time: string | null;
  categories: { name: string; color: string } | null;
}

export interface RuleError {
  message: string;
  code?: string;
}

export type RuleResult<T> = { data: T; error: null } | { data: null; error: RuleError };

export const DEFAULT_TARGET_MINUTES = 50;
export const MAX_TARGET_MINUTES = 600;

function leadingWholeNumber(value: unknown): number {
  return Number.parseInt(String(value ?? '').trim(), 10);
}

/** Planned minutes from any input: leading digits only (12.5 → 12); none or below 1 → 50; above 600 → 600. */
export function readTargetMinutes(value: unknown): number {
  const minutes = leadingWholeNumber(value);
  if (!Number.isFinite(minutes) || minutes < 1) return DEFAULT_TARGET_MINUTES;
  return Math.min(minutes, MAX_TARGET_MINUTES);
}

/** A weekday number 1 (Monday) to 7 (Sunday) read from its leading digits. */
export function readWeekday(value: unknown): RuleResult<number> {
  const day = leadingWholeNumber(value);
  if (!Number.isInteger(day) || day < 1 || day > 7) {
    return { data: null, error: { message: `Invalid day_of_week: expected an integer 1-7, got "${String(value)}"` } };
  }
  return { data: day, error: null };
}

const START_TIME = /^([01]\d|2[0-3]):[0-5]\d(:00)?$/;

/** An optional start time as "HH:MM"; empty is null; "HH:MM:00" as stored is accepted. */
export function readStartTime(value: unknown): RuleResult<string | null> {
  if (value === null || value === undefined || value === '') return { data: null, error: null };
  if (typeof value !== 'string' || !START_TIME.test(value)) {
    return { data: null, error: { message: 'Invalid optional start time' } };
  }
  return { data: value.slice(0, 5), error: null };
}

function positionOf(activity: Pick<WeeklyActivity, 'position'>): number {
  return typeof activity.position === 'number' && Number.isFinite(activity.position) ? activity.position : 0;
}

/** List order: weekday, then position; equal keys keep the order they came in (the backend's created_at). */
export function sortActivities<T extends WeeklyActivity>(list: readonly T[]): T[] {
  return list
    .map((activity, index) => ({ activity, index }))
    .sort(
      (a, b) =>
        a.activity.day_of_week - b.activity.day_of_week ||
        positionOf(a.activity) - positionOf(b.activity) ||
        a.index - b.index,
    )
    .map((entry) => entry.activity);
}

/** A day's activities by position. */
export function activitiesOfDay<T extends WeeklyActivity>(list: readonly T[], day: number): T[] {
  return sortActivities(list.filter((activity) => activity.day_of_week === day));
}

/** Where an activity added (or edited) onto a day goes: after the day's highest position, 0 when empty. */
export function nextPosition(list: readonly WeeklyActivity[], day: number): number {
  const positions = list.filter((activity) => activity.day_of_week === day).map(positionOf);
  return positions.length === 0 ? 0 : Math.max(...positions) + 1;
}

export function isTimed(activity: Pick<WeeklyActivity, 'start_time'>): boolean {
  return Boolean(activity.start_time);
}

/** A day's activities split into timed (by start time, then position) and untimed (by position). */
export function splitTimedActivities<T extends WeeklyActivity>(dayActivities: readonly T[]): { timed: T[]; untimed: T[] } {
  const byPosition = sortActivities(dayActivities);
  const timed = byPosition
    .filter(isTimed)
    .map((activity, index) => ({ activity, index }))
    .sort((a, b) => {
      const at = (a.activity.start_time ?? '').slice(0, 5);
      const bt = (b.activity.start_time ?? '').slice(0, 5);
      return at < bt ? -1 : at > bt ? 1 : a.index - b.index;
    })
    .map((entry) => entry.activity);
  return { timed, untimed: byPosition.filter((activity) => !isTimed(activity)) };
}

function sameIdSet(given: readonly string[], expected: readonly string[]): boolean {
  if (given.length !== expected.length || new Set(given).size !== given.length) return false;
  const wanted = new Set(expected);
  return given.every((id) => wanted.has(id));
}

/** Timed activities keep their slots in the position order; the untimed slots take `order` in turn. */
function fillUntimedSlots(byPosition: readonly WeeklyActivity[], order: readonly string[]): string[] {
  const queue = [...order];
  const merged = byPosition.map((activity) => (isTimed(activity) ? activity.id : (queue.shift() ?? activity.id)));
  return [...merged, ...queue];
}

/** The full order of a day after its untimed activities were put in `untimedIds` order. */
export function mergeUntimedOrder(dayActivities: readonly WeeklyActivity[], untimedIds: readonly string[]): RuleResult<string[]> {
  const byPosition = sortActivities(dayActivities);
  const untimed = byPosition.filter((activity) => !isTimed(activity)).map((activity) => activity.id);
  if (!sameIdSet(untimedIds, untimed)) {
    return { data: null, error: { message: 'Only untimed activities in this day can be reordered' } };
  }
  return { data: fillUntimedSlots(byPosition, untimedIds), error: null };
}

/** True when `ids` names every activity of the day exactly once. */
export function isWholeDayOrder(list: readonly WeeklyActivity[], day: number, ids: readonly string[]): boolean {
  return sameIdSet(
    ids,
    list.filter((activity) => activity.day_of_week === day).map((activity) => activity.id),
  );
}

/** Gives each listed activity the position of its index. */
export function applyDayOrder<T extends WeeklyActivity>(list: readonly T[], ids: readonly string[]): T[] {
  const positions = new Map(ids.map((id, index) => [id, index]));
  return sortActivities(
    list.map((activity) => {
      const position = positions.get(activity.id);
      return position === undefined ? activity : { ...activity, position };
    }),
  );
}

export interface ActivityMovePlan<T extends WeeklyActivity> {
  sourceDay: number;
  destinationDay: number;
  sourceIds: string[];
  destinationIds: string[];
  list: T[];
}

function clamp(value: number, low: number, high: number): number {
  const whole = Number.isFinite(value) ? Math.trunc(value) : high;
  return Math.min(Math.max(whole, low), high);
}

/** Moving an untimed activity to `index` among another day's untimed activities, both days renumbered. */
export function planActivityMove<T extends WeeklyActivity>(
  list: readonly T[],
  id: string,
  destinationDay: number,
  index: number,
): RuleResult<ActivityMovePlan<T>> {
  const moved = list.find((activity) => activity.id === id);
  if (!moved) return { data: null, error: { message: 'Activity not found' } };
  if (!Number.isInteger(destinationDay) || destinationDay < 1 || destinationDay > 7) {
    return { data: null, error: { message: 'Invalid destination day' } };
  }
  if (destinationDay === moved.day_of_week) {
    return { data: null, error: { message: 'Use same-day reorder for this move' } };
  }
  const source = activitiesOfDay(list, moved.day_of_week).filter((activity) => activity.id !== id);
  const destination = activitiesOfDay(list, destinationDay);
  const untimed = destination.filter((activity) => !isTimed(activity)).map((activity) => activity.id);
  untimed.splice(clamp(index, 0, untimed.length), 0, id);
  const destinationIds = fillUntimedSlots(destination, untimed);
  const sourceIds = source.map((activity) => activity.id);

  const sourcePositions = new Map(sourceIds.map((entry, position) => [entry, position]));
  const destinationPositions = new Map(destinationIds.map((entry, position) => [entry, position]));
  const changed = list.map((activity) => {
    const inDestination = destinationPositions.get(activity.id);
    if (inDestination !== undefined) return { ...activity, day_of_week: destinationDay, position: inDestination };
    const inSource = sourcePositions.get(activity.id);
    return inSource === undefined ? activity : { ...activity, position: inSource };
  });
  return {
    data: { sourceDay: moved.day_of_week, destinationDay, sourceIds, destinationIds, list: sortActivities(changed) },
    error: null,
  };
}

export type ActivityOccurrence<T extends WeeklyActivity = WeeklyActivity> = T & {
  occurrenceDate: Date;
  occurrenceWeekOffset: number;
  occurrenceKey: string;
};

/** Monday 00:00 local time of the week that holds `date`. */
export function weekStart(date: Date): Date {
  const start = new Date(date.getFullYear(), date.getMonth(), date.getDate());
  start.setDate(start.getDate() - ((start.getDay() + 6) % 7));
  return start;
}

/** The next `count` occurrences: this week's open activities first, then every activity week by week. */
export function upcomingActivityOccurrences<T extends WeeklyActivity>(
  activities: readonly T[],
  count = 3,
  now: Date = new Date(),
): ActivityOccurrence<T>[] {
  if (activities.length === 0 || count <= 0) return [];
  const start = weekStart(now);
  const ordered = activities
    .filter((activity) => Number.isInteger(activity.day_of_week) && activity.day_of_week >= 1 && activity.day_of_week <= 7)
    .sort(
      (a, b) =>
        a.day_of_week - b.day_of_week ||
        positionOf(a) - positionOf(b) ||
        (a.id < b.id ? -1 : a.id > b.id ? 1 : 0),
    );
  if (ordered.length === 0) return [];
  const occurrence = (activity: T, offset: number): ActivityOccurrence<T> => {
    const occurrenceDate = new Date(start);
    occurrenceDate.setDate(start.getDate() + activity.day_of_week - 1 + offset * 7);
    return {
      ...activity,
      is_completed: false,
      occurrenceDate,
      occurrenceWeekOffset: offset,
      occurrenceKey: `${activity.id}:week-${offset}`,
    };
  };
  const result = ordered.filter((activity) => !activity.is_completed).map((activity) => occurrence(activity, 0));
  for (let offset = 1; result.length < count; offset += 1) {
    for (const activity of ordered) {
      if (result.length >= count) break;
      result.push(occurrence(activity, offset));
    }
  }
  return result.slice(0, count);
}
