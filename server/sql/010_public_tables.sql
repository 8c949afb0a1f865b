-- The application's data: eight tables, each row owned by one user of auth.users.
-- Owner rows go with their user. Between the tables, deletion follows what the screens expect:
-- a study cycle takes its steps with it; completion log rows and focus sessions outlive the activity
-- or cycle they name; a category still referred to anywhere cannot be deleted (no action).
-- Reorders rewrite many positions in one statement, so no position carries a unique constraint.

create table public.profiles (
  id uuid primary key references auth.users (id) on delete cascade,
  display_name text,
  daily_target_minutes integer check (daily_target_minutes >= 0),
  goal_config jsonb,
  has_avatar boolean not null default false,
  avatar_version integer not null default 0 check (avatar_version >= 0)
);

-- study_cycles is created before categories on purpose: when a user is deleted, the cascades of
-- auth.users fire in creation order, so the cycles (and with them their steps, which name categories)
-- are gone before the categories are removed and checked for remaining references.
create table public.study_cycles (
  id uuid primary key default gen_random_uuid(),
  user_id uuid not null references auth.users (id) on delete cascade,
  name text not null check (btrim(name) <> ''),
  created_at timestamptz not null default now()
);

create index study_cycles_user_created_idx on public.study_cycles (user_id, created_at);

create table public.categories (
  id uuid primary key default gen_random_uuid(),
  user_id uuid not null references auth.users (id) on delete cascade,
  name text not null check (btrim(name) <> ''),
  color text not null check (color ~ '^#[0-9A-Fa-f]{6}$'),
  starter_key text,
  created_at timestamptz not null default now()
);

-- Names are unique per user, compared trimmed and without case; starter keys once per user, which
-- also lets the account bootstrap run twice at the same time without creating a second set.
create unique index categories_user_name_key on public.categories (user_id, lower(btrim(name)));
create unique index categories_user_starter_key on public.categories (user_id, starter_key)
  where starter_key is not null;
create index categories_user_created_idx on public.categories (user_id, created_at);

create table public.study_cycle_items (
  id uuid primary key default gen_random_uuid(),
  cycle_id uuid not null references public.study_cycles (id) on delete cascade,
  position integer not null default 0 check (position >= 0),
  label text not null check (btrim(label) <> ''),
  -- "break" is an older spelling of a short break that may still be stored.
  item_type text not null check (item_type in ('subject', 'short_break', 'long_break', 'break')),
  duration_minutes numeric not null check (duration_minutes > 0),
  color text not null check (color ~ '^#[0-9A-Fa-f]{6}$'),
  category_id uuid references public.categories (id),
  constraint study_cycle_items_subject_category check (item_type <> 'subject' or category_id is not null)
);

create index study_cycle_items_cycle_position_idx on public.study_cycle_items (cycle_id, position);
create index study_cycle_items_category_idx on public.study_cycle_items (category_id);

create table public.weekly_tasks (
  id uuid primary key default gen_random_uuid(),
  user_id uuid not null references auth.users (id) on delete cascade,
  title text not null check (btrim(title) <> ''),
  day_of_week integer not null check (day_of_week between 1 and 7),
  position integer not null default 0 check (position >= 0),
  is_completed boolean not null default false,
  category_id uuid references public.categories (id),
  target_minutes integer not null default 50 check (target_minutes between 1 and 600),
  start_time time,
  created_at timestamptz not null default now()
);

create index weekly_tasks_user_day_position_idx on public.weekly_tasks (user_id, day_of_week, position);
create index weekly_tasks_category_idx on public.weekly_tasks (category_id);

create table public.weekly_task_completions (
  id uuid primary key default gen_random_uuid(),
  user_id uuid not null references auth.users (id) on delete cascade,
  task_id uuid references public.weekly_tasks (id) on delete set null,
  title text not null,
  category_id uuid references public.categories (id),
  notes text,
  completed_at timestamptz not null default now()
);

create index weekly_task_completions_user_completed_idx
  on public.weekly_task_completions (user_id, completed_at);
create index weekly_task_completions_task_idx on public.weekly_task_completions (task_id);
create index weekly_task_completions_category_idx on public.weekly_task_completions (category_id);

create table public.daily_tasks (
  id uuid primary key default gen_random_uuid(),
  user_id uuid not null references auth.users (id) on delete cascade,
  title text not null check (btrim(title) <> ''),
  is_completed boolean not null default false,
  notes text check (char_length(notes) <= 140),
  priority text check (priority in ('P1', 'P2', 'P3')),
  subtasks jsonb check (subtasks is null or jsonb_typeof(subtasks) = 'array'),
  created_at timestamptz not null default now()
);

create index daily_tasks_user_created_idx on public.daily_tasks (user_id, created_at);

create table public.focus_sessions (
  id uuid primary key default gen_random_uuid(),
  user_id uuid not null references auth.users (id) on delete cascade,
  category_id uuid references public.categories (id),
  session_type text not null check (session_type in ('pomodoro', 'timer', 'cycle', 'manual')),
  duration_minutes numeric not null check (duration_minutes > 0),
  started_at timestamptz not null,
  ended_at timestamptz not null,
  is_manual boolean not null default false,
  notes text,
  cycle_id uuid references public.study_cycles (id) on delete set null
);

create index focus_sessions_user_started_idx on public.focus_sessions (user_id, started_at);
create index focus_sessions_category_idx on public.focus_sessions (category_id);
create index focus_sessions_cycle_idx on public.focus_sessions (cycle_id);
