import { weeklyGoalMinutes } from '../../data/goalConfig';
import type { GoalConfig, GoalMode } from '../../data/types';
import { checkWholeNumber, type NumericProblem } from '../numeric/wholeNumber';

/** Weekday numbers as the goal stores them: 0 is Sunday, 6 Saturday. */
export const GOAL_DAYS = [0, 1, 2, 3, 4, 5, 6] as const;

export const FIXED_MIN = 1;
export const DAY_MIN = 0;

/** What the goal editor shows: the mode and the texts of its fields. */
export interface GoalFormTexts {
  mode: GoalMode;
  fixed: string;
  /** Sunday first. */
  days: string[];
}

export interface GoalFormProblems {
  fixed: NumericProblem | null;
  days: (NumericProblem | null)[];
}

export const NO_PROBLEMS: GoalFormProblems = { fixed: null, days: GOAL_DAYS.map(() => null) };

export function textsFromGoal(goal: GoalConfig): GoalFormTexts {
  return {
    mode: goal.mode,
    fixed: String(goal.fixedMinutes),
    days: GOAL_DAYS.map((day) => String(goal.weeklyMinutes[String(day)] ?? 0)),
  };
}

/** Changed means: another mode, or a different text in one of the fields of the chosen mode. */
export function goalFormChanged(texts: GoalFormTexts, saved: GoalConfig): boolean {
  const base = textsFromGoal(saved);
  if (texts.mode !== base.mode) return true;
  if (texts.mode === 'fixed') return texts.fixed !== base.fixed;
  return texts.days.some((text, day) => text !== base.days[day]);
}

export type GoalChanges = Pick<GoalConfig, 'mode' | 'fixedMinutes'> | Pick<GoalConfig, 'mode' | 'weeklyMinutes'>;

export type GoalFormCheck = { changes: GoalChanges; problems: null } | { changes: null; problems: GoalFormProblems };

/** Checks the fields of the chosen mode; answers what to save or the problems to show. */
export function checkGoalForm(texts: GoalFormTexts): GoalFormCheck {
  if (texts.mode === 'fixed') {
    const fixed = checkWholeNumber(texts.fixed, { min: FIXED_MIN });
    if (fixed.problem) return { changes: null, problems: { ...NO_PROBLEMS, fixed: fixed.problem } };
    return { changes: { mode: 'fixed', fixedMinutes: fixed.value }, problems: null };
  }
  const checks = texts.days.map((text) => checkWholeNumber(text, { min: DAY_MIN }));
  if (checks.some((check) => check.problem)) {
    return { changes: null, problems: { fixed: null, days: checks.map((check) => check.problem) } };
  }
  const weeklyMinutes: Record<string, number> = {};
  checks.forEach((check, day) => {
    weeklyMinutes[String(day)] = check.value ?? 0;
  });
  return { changes: { mode: 'flexible', weeklyMinutes }, problems: null };
}

/** The weekly total of the form when its fields are valid, else of the saved goal. */
export function weeklyTotalMinutes(texts: GoalFormTexts, saved: GoalConfig): number {
  const { changes } = checkGoalForm(texts);
  return weeklyGoalMinutes(changes ? { ...saved, ...changes } : saved);
}

/** The weekly total shown as the shared minutes label. */
export { formatMinutesLabel as formatGoalMinutes } from '../../i18n/durationLabels';
