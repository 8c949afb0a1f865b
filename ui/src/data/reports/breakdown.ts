import { listTimes, type SessionTimes } from './sessionTime';

export interface CategorizedSession extends SessionTimes {
  session_type?: unknown;
  categories?: { name: string; color: string | null } | null;
}

export interface CategoryGroup {
  /** The shown name: a starter category's translated name, the stored name, or "Uncategorized". */
  name: string;
  /** The stored name, null for sessions without a category. */
  rawName: string | null;
  minutes: number;
  color: string;
}

export const UNSTORED_CATEGORY_COLOR = '#6B6B6B';

/** The (clipped) sessions grouped by shown category name, largest first. */
export function categoryBreakdown(
  rows: readonly CategorizedSession[],
  displayName: (storedName: string | null) => string,
): CategoryGroup[] {
  const groups = new Map<string, CategoryGroup>();
  const { minutes } = listTimes(rows);
  rows.forEach((row, index) => {
    const rawName = row.categories?.name ?? null;
    const name = displayName(rawName);
    const group = groups.get(name) ?? {
      name,
      rawName,
      minutes: 0,
      color: row.categories?.color || UNSTORED_CATEGORY_COLOR,
    };
    group.minutes += minutes[index]!;
    groups.set(name, group);
  });
  return [...groups.values()].sort((a, b) => b.minutes - a.minutes);
}

export interface FocusTypeSplit {
  automated: { minutes: number; share: number };
  cycle: { minutes: number; share: number };
  manual: { minutes: number; share: number };
}

/** Study cycles, manual entries and everything else (the automated timer), by the stored type alone. */
export function focusTypeSplit(rows: readonly CategorizedSession[]): FocusTypeSplit {
  let automated = 0;
  let cycle = 0;
  let manual = 0;
  const times = listTimes(rows);
  rows.forEach((row, index) => {
    const minutes = times.minutes[index]!;
    if (row.session_type === 'cycle') cycle += minutes;
    else if (row.session_type === 'manual') manual += minutes;
    else automated += minutes;
  });
  const sum = automated + cycle + manual || 1;
  return {
    automated: { minutes: automated, share: automated / sum },
    cycle: { minutes: cycle, share: cycle / sum },
    manual: { minutes: manual, share: manual / sum },
  };
}
