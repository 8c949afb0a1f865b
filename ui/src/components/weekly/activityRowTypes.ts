import type { WeeklyActivity } from '../../data/weeklyActivityRules';
import type { HandleProps } from '../reorder/ReorderHandle';
import type { StartMode } from './startActivityFocus';

/** What a row of an activity may ask of the page. */
export interface ActivityRowActions {
  onToggle: (activity: WeeklyActivity) => void;
  onEdit: (activity: WeeklyActivity) => void;
  onDelete: (activity: WeeklyActivity, trigger: HTMLButtonElement) => void;
  onStart: (activity: WeeklyActivity, mode: StartMode | null) => void;
}

export interface ActivityRowProps extends ActivityRowActions {
  activity: WeeklyActivity;
  active: boolean;
  /** Present for untimed activities: the drag wiring of the handle. */
  handle?: { handleProps: HandleProps; disabled: boolean };
}
