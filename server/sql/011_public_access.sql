-- Who may touch which rows. Signed-in users (role authenticated) reach only their own rows: row-level
-- security compares the owner with auth.uid(), written as (select auth.uid()) so that it is evaluated
-- once per statement. Study cycle steps belong to their owner through the cycle. A row may point only
-- at the same user's category, cycle or activity. The anonymous role gets nothing.
-- Each table is granted only the operations the application performs on it.

grant select, insert, update, delete on
  public.profiles, public.categories, public.study_cycles, public.study_cycle_items,
  public.weekly_tasks, public.weekly_task_completions, public.daily_tasks, public.focus_sessions
  to service_role;

alter table public.profiles enable row level security;
alter table public.categories enable row level security;
alter table public.study_cycles enable row level security;
alter table public.study_cycle_items enable row level security;
alter table public.weekly_tasks enable row level security;
alter table public.weekly_task_completions enable row level security;
alter table public.daily_tasks enable row level security;
alter table public.focus_sessions enable row level security;

-- profiles: created by the account bootstrap, never inserted or deleted by the user. The avatar
-- function updates has_avatar and avatar_version as the user.
grant select on public.profiles to authenticated;
grant update (display_name, daily_target_minutes, goal_config, has_avatar, avatar_version)
  on public.profiles to authenticated;

create policy profiles_select_own on public.profiles for select to authenticated
  using (id = (select auth.uid()));
create policy profiles_update_own on public.profiles for update to authenticated
  using (id = (select auth.uid()))
  with check (id = (select auth.uid()));

-- categories: starter categories (non-null starter_key) come only from the bootstrap and are never
-- deleted.
grant select, insert, delete on public.categories to authenticated;

create policy categories_select_own on public.categories for select to authenticated
  using (user_id = (select auth.uid()));
create policy categories_insert_own on public.categories for insert to authenticated
  with check (user_id = (select auth.uid()) and starter_key is null);
create policy categories_delete_own on public.categories for delete to authenticated
  using (user_id = (select auth.uid()) and starter_key is null);

-- study_cycles
grant select, insert, update, delete on public.study_cycles to authenticated;

create policy study_cycles_select_own on public.study_cycles for select to authenticated
  using (user_id = (select auth.uid()));
create policy study_cycles_insert_own on public.study_cycles for insert to authenticated
  with check (user_id = (select auth.uid()));
create policy study_cycles_update_own on public.study_cycles for update to authenticated
  using (user_id = (select auth.uid()))
  with check (user_id = (select auth.uid()));
create policy study_cycles_delete_own on public.study_cycles for delete to authenticated
  using (user_id = (select auth.uid()));

-- study_cycle_items: owned through the cycle; update is what reorder_study_cycle_items needs.
grant select, insert, update, delete on public.study_cycle_items to authenticated;

create policy study_cycle_items_select_own on public.study_cycle_items for select to authenticated
  using (exists (select 1 from public.study_cycles c
                 where c.id = study_cycle_items.cycle_id and c.user_id = (select auth.uid())));
create policy study_cycle_items_insert_own on public.study_cycle_items for insert to authenticated
  with check (
    exists (select 1 from public.study_cycles c
            where c.id = study_cycle_items.cycle_id and c.user_id = (select auth.uid()))
    and (category_id is null
         or exists (select 1 from public.categories k
                    where k.id = study_cycle_items.category_id and k.user_id = (select auth.uid()))));
create policy study_cycle_items_update_own on public.study_cycle_items for update to authenticated
  using (exists (select 1 from public.study_cycles c
                 where c.id = study_cycle_items.cycle_id and c.user_id = (select auth.uid())))
  with check (
    exists (select 1 from public.study_cycles c
            where c.id = study_cycle_items.cycle_id and c.user_id = (select auth.uid()))
    and (category_id is null
         or exists (select 1 from public.categories k
                    where k.id = study_cycle_items.category_id and k.user_id = (select auth.uid()))));
create policy study_cycle_items_delete_own on public.study_cycle_items for delete to authenticated
  using (exists (select 1 from public.study_cycles c
                 where c.id = study_cycle_items.cycle_id and c.user_id = (select auth.uid())));

-- weekly_tasks
grant select, insert, update, delete on public.weekly_tasks to authenticated;

create policy weekly_tasks_select_own on public.weekly_tasks for select to authenticated
  using (user_id = (select auth.uid()));
create policy weekly_tasks_insert_own on public.weekly_tasks for insert to authenticated
  with check (
    user_id = (select auth.uid())
    and (category_id is null
         or exists (select 1 from public.categories k
                    where k.id = weekly_tasks.category_id and k.user_id = (select auth.uid()))));
create policy weekly_tasks_update_own on public.weekly_tasks for update to authenticated
  using (user_id = (select auth.uid()))
  with check (
    user_id = (select auth.uid())
    and (category_id is null
         or exists (select 1 from public.categories k
                    where k.id = weekly_tasks.category_id and k.user_id = (select auth.uid()))));
create policy weekly_tasks_delete_own on public.weekly_tasks for delete to authenticated
  using (user_id = (select auth.uid()));

-- weekly_task_completions: a log; rows are only ever added.
grant select, insert on public.weekly_task_completions to authenticated;

create policy weekly_task_completions_select_own on public.weekly_task_completions
  for select to authenticated
  using (user_id = (select auth.uid()));
create policy weekly_task_completions_insert_own on public.weekly_task_completions
  for insert to authenticated
  with check (
    user_id = (select auth.uid())
    and (task_id is null
         or exists (select 1 from public.weekly_tasks t
                    where t.id = weekly_task_completions.task_id and t.user_id = (select auth.uid())))
    and (category_id is null
         or exists (select 1 from public.categories k
                    where k.id = weekly_task_completions.category_id and k.user_id = (select auth.uid()))));

-- daily_tasks
grant select, insert, update, delete on public.daily_tasks to authenticated;

create policy daily_tasks_select_own on public.daily_tasks for select to authenticated
  using (user_id = (select auth.uid()));
create policy daily_tasks_insert_own on public.daily_tasks for insert to authenticated
  with check (user_id = (select auth.uid()));
create policy daily_tasks_update_own on public.daily_tasks for update to authenticated
  using (user_id = (select auth.uid()))
  with check (user_id = (select auth.uid()));
create policy daily_tasks_delete_own on public.daily_tasks for delete to authenticated
  using (user_id = (select auth.uid()));

-- focus_sessions: recorded, listed and deleted; never edited.
grant select, insert, delete on public.focus_sessions to authenticated;

create policy focus_sessions_select_own on public.focus_sessions for select to authenticated
  using (user_id = (select auth.uid()));
create policy focus_sessions_insert_own on public.focus_sessions for insert to authenticated
  with check (
    user_id = (select auth.uid())
    and (category_id is null
         or exists (select 1 from public.categories k
                    where k.id = focus_sessions.category_id and k.user_id = (select auth.uid())))
    and (cycle_id is null
         or exists (select 1 from public.study_cycles c
                    where c.id = focus_sessions.cycle_id and c.user_id = (select auth.uid()))));
create policy focus_sessions_delete_own on public.focus_sessions for delete to authenticated
  using (user_id = (select auth.uid()));
