// Row shapes of the eight backend tables and the remote procedures, as the application uses them.

export type Json = string | number | boolean | null | { [key: string]: Json | undefined } | Json[];

export type GoalMode = 'fixed' | 'flexible';

export type GoalConfig = {
  mode: GoalMode;
  fixedMinutes: number;
  /** Keys "0" (Sunday) to "6" (Saturday). */
  weeklyMinutes: Record<string, number>;
};

export type SessionType = 'pomodoro' | 'cycle' | 'timer' | 'manual';
export type Priority = 'P1' | 'P2' | 'P3';
export type CycleItemType = 'subject' | 'short_break' | 'long_break';

export type Subtask = {
  id: string;
  text: string;
  done: boolean;
};

export type ProfileRow = {
  id: string;
  display_name: string | null;
  daily_target_minutes: number | null;
  goal_config: Json | null;
  has_avatar: boolean;
  avatar_version: number;
};

export type CategoryRow = {
  id: string;
  user_id: string;
  created_at: string;
  name: string;
  color: string;
  starter_key: string | null;
};

export type WeeklyTaskRow = {
  id: string;
  user_id: string;
  created_at: string;
  title: string;
  day_of_week: number;
  position: number;
  is_completed: boolean;
  category_id: string | null;
  target_minutes: number;
  start_time: string | null;
};

export type WeeklyTaskCompletionRow = {
  id: string;
  user_id: string;
  task_id: string | null;
  title: string;
  category_id: string | null;
  notes: string | null;
  completed_at: string;
};

export type DailyTaskRow = {
  id: string;
  user_id: string;
  created_at: string;
  title: string;
  is_completed: boolean;
  notes: string | null;
  /** Null or any other value reads as "P3". */
  priority: string | null;
  /** Null reads as an empty list. */
  subtasks: Json | null;
};

export type FocusSessionRow = {
  id: string;
  user_id: string;
  category_id: string | null;
  session_type: string;
  duration_minutes: number;
  started_at: string;
  ended_at: string;
  is_manual: boolean;
  notes: string | null;
  cycle_id: string | null;
};

export type StudyCycleRow = {
  id: string;
  user_id: string;
  created_at: string;
  name: string;
};

export type StudyCycleItemRow = {
  id: string;
  cycle_id: string;
  position: number;
  label: string;
  /** A stored "break" reads as a short break. */
  item_type: string;
  duration_minutes: number;
  color: string;
  category_id: string | null;
};

type Optional<T, K extends keyof T> = Omit<T, K> & Partial<Pick<T, K>>;

type CategoryLink<Name extends string> = {
  foreignKeyName: Name;
  columns: ['category_id'];
  isOneToOne: false;
  referencedRelation: 'categories';
  referencedColumns: ['id'];
};

type Table<Row, Insert, Relationships extends unknown[] = []> = {
  Row: Row;
  Insert: Insert;
  Update: Partial<Insert>;
  Relationships: Relationships;
};

export type Database = {
  public: {
    Tables: {
      profiles: Table<ProfileRow, Optional<ProfileRow, 'display_name' | 'daily_target_minutes' | 'goal_config' | 'has_avatar' | 'avatar_version'>>;
      categories: Table<CategoryRow, Optional<CategoryRow, 'id' | 'created_at' | 'starter_key'>>;
      weekly_tasks: Table<
        WeeklyTaskRow,
        Optional<WeeklyTaskRow, 'id' | 'created_at' | 'is_completed' | 'start_time' | 'category_id'>,
        [CategoryLink<'weekly_tasks_category_id_fkey'>]
      >;
      weekly_task_completions: Table<
        WeeklyTaskCompletionRow,
        Optional<WeeklyTaskCompletionRow, 'id' | 'completed_at' | 'notes' | 'task_id' | 'category_id'>,
        [CategoryLink<'weekly_task_completions_category_id_fkey'>]
      >;
      daily_tasks: Table<
        DailyTaskRow,
        Optional<DailyTaskRow, 'id' | 'created_at' | 'is_completed' | 'notes' | 'priority' | 'subtasks'>
      >;
      focus_sessions: Table<
        FocusSessionRow,
        Optional<FocusSessionRow, 'id' | 'is_manual' | 'notes' | 'cycle_id' | 'category_id'>,
        [
          CategoryLink<'focus_sessions_category_id_fkey'>,
          {
            foreignKeyName: 'focus_sessions_cycle_id_fkey';
            columns: ['cycle_id'];
            isOneToOne: false;
            referencedRelation: 'study_cycles';
            referencedColumns: ['id'];
          },
        ]
      >;
      study_cycles: Table<StudyCycleRow, Optional<StudyCycleRow, 'id' | 'created_at'>>;
      study_cycle_items: Table<
        StudyCycleItemRow,
        Optional<StudyCycleItemRow, 'id' | 'category_id'>,
        [
          CategoryLink<'study_cycle_items_category_id_fkey'>,
          {
            foreignKeyName: 'study_cycle_items_cycle_id_fkey';
            columns: ['cycle_id'];
            isOneToOne: false;
            referencedRelation: 'study_cycles';
            referencedColumns: ['id'];
          },
        ]
      >;
    };
    Views: { [_ in never]: never };
    Functions: {
      ensure_my_user_bootstrap: { Args: never; Returns: undefined };
      reorder_weekly_activities: {
        Args: { p_day_of_week: number; p_activity_ids: string[] };
        Returns: undefined;
      };
      move_weekly_activity: {
        Args: {
          p_activity_id: string;
          p_source_day: number;
          p_destination_day: number;
          p_source_activity_ids: string[];
          p_destination_activity_ids: string[];
        };
        Returns: undefined;
      };
      reorder_study_cycle_items: {
        Args: { p_cycle_id: string; p_item_ids: string[] };
        Returns: undefined;
      };
      update_study_cycle: {
        Args: { p_cycle_id: string; p_name: string; p_items: Json };
        Returns: undefined;
      };
      begin_data_import: { Args: { p_part_count: number }; Returns: string };
      stage_data_import_part: {
        Args: { p_upload_id: string; p_part_index: number; p_part: string };
        Returns: undefined;
      };
      commit_data_import: { Args: { p_upload_id: string }; Returns: Json };
    };
    Enums: { [_ in never]: never };
    CompositeTypes: { [_ in never]: never };
  };
};

/** Answer of the manage-avatar server function. */
export interface ManageAvatarResponse {
  profile: Pick<ProfileRow, 'has_avatar' | 'avatar_version'> & Partial<ProfileRow>;
}
