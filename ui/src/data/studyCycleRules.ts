import type { CycleItemType, StudyCycleItemRow, StudyCycleRow } from './types';

/** A cycle as the list reads it: every cycle column with its steps, sorted by position. */
export type StudyCycle = StudyCycleRow & { study_cycle_items: StudyCycleItemRow[] };

/** One step as the editor hands it to create and update. */
export interface CycleStepInput {
  label: string;
  item_type: CycleItemType;
  duration_minutes: number;
  color: string;
  category_id: string | null;
}

export interface CycleRuleError {
  message: string;
  code?: string;
}

export const CATEGORY_REQUIRED = 'CATEGORY_REQUIRED';

export const STEP_TYPES: readonly CycleItemType[] = ['subject', 'short_break', 'long_break'];

/** Default minutes of a new step of each type. */
export const STEP_DEFAULT_MINUTES: Record<CycleItemType, number> = { subject: 50, short_break: 10, long_break: 25 };

/** The step's type; a stored "break" (and anything unknown) is an older short break. */
export function stepType(itemType: string | undefined): CycleItemType {
  if (itemType === 'subject' || itemType === 'long_break') return itemType;
  return 'short_break';
}

export function isBreakStep(step: { item_type?: string }): boolean {
  return step.item_type !== 'subject';
}

export function stepSeconds(step: { duration_minutes: number } | undefined): number {
  const minutes = Number(step?.duration_minutes);
  return Number.isFinite(minutes) && minutes > 0 ? Math.round(minutes * 60) : 0;
}

export function totalMinutes(steps: readonly { duration_minutes: number }[]): number {
  return steps.reduce((sum, step) => sum + (Number(step.duration_minutes) || 0), 0);
}

export function sortSteps(items: readonly StudyCycleItemRow[]): StudyCycleItemRow[] {
  return [...items].sort((a, b) => a.position - b.position);
}

export function withSortedSteps(cycle: StudyCycle): StudyCycle {
  return { ...cycle, study_cycle_items: sortSteps(cycle.study_cycle_items ?? []) };
}

/** Checks a cycle before it is written: name, steps, then each step, then subject categories. */
export function checkCycle(name: string, steps: readonly CycleStepInput[]): CycleRuleError | null {
  if (!name.trim()) return { message: 'Cycle name is required' };
  if (steps.length === 0) return { message: 'At least one cycle step is required' };
  if (steps.some((step) => !step.label.trim() || !(Number(step.duration_minutes) > 0))) {
    return { message: 'Every cycle step needs a label and valid duration' };
  }
  if (steps.some((step) => step.item_type === 'subject' && !step.category_id)) {
    return { message: 'Every subject needs a category', code: CATEGORY_REQUIRED };
  }
  return null;
}

/** The stored values of a step (without its cycle and position). */
export function stepValues(step: CycleStepInput): CycleStepInput {
  return {
    label: step.label.trim(),
    item_type: step.item_type,
    duration_minutes: Number(step.duration_minutes),
    color: step.color,
    category_id: step.category_id ?? null,
  };
}

/** True when `ids` names every step of the cycle exactly once. */
export function isExactStepOrder(items: readonly { id: string }[], ids: readonly string[]): boolean {
  if (ids.length !== items.length || new Set(ids).size !== ids.length) return false;
  const known = new Set(items.map((item) => item.id));
  return ids.every((id) => known.has(id));
}
