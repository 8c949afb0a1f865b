import { BookOpen, Coffee } from 'lucide-react';
import { stepType } from '../../data/studyCycleRules';
import { cycleStepColor } from '../../theme/themes';

export interface DisplayStep {
  label: string;
  item_type: string;
  duration_minutes: number;
  color: string;
}

/** The theme's colour for the step's type (the stored colour only for a type the theme lacks). */
export function stepColor(theme: string, step: Pick<DisplayStep, 'item_type' | 'color'>): string {
  return cycleStepColor(theme, stepType(step.item_type), step.color);
}

/** The type's name: "Subject" / "Short break" / "Long break". */
export function stepTypeKey(itemType: string): string {
  const type = stepType(itemType);
  return type === 'subject' ? 'cycles.subject' : type === 'long_break' ? 'cycles.longBreak' : 'cycles.shortBreak';
}

/** What the player and the step-complete card call the step: "Focus" for subjects, else the break type. */
export function stepKindKey(itemType: string): string {
  return stepType(itemType) === 'subject' ? 'cycles.focus' : stepTypeKey(itemType);
}

/** A book for subjects, a cup for breaks. */
export function StepIcon({ itemType, size = 14 }: { itemType: string; size?: number }) {
  const Icon = stepType(itemType) === 'subject' ? BookOpen : Coffee;
  return <Icon size={size} aria-hidden="true" className="flex-none" />;
}

export function twoDigits(value: number): string {
  return String(value).padStart(2, '0');
}
