-- Importing a data export into the signed-in account, all or nothing.
--
-- An export is one JSON document {"format": "veltumo-export", "version": 1, "exportedAt": ...,
-- "profile": {...}, "categories": [...], "weekly_tasks": [...], "weekly_task_completions": [...],
-- "daily_tasks": [...], "focus_sessions": [...], "study_cycles": [...], "study_cycle_items": [...]}.
-- A large file would not fit in one request body, so it travels as text in parts:
--   begin_data_import(p_part_count)                      -> an upload id
--   stage_data_import_part(p_upload_id, p_part_index, p_part)   (any order, a repeat replaces)
--   commit_data_import(p_upload_id)                      -> how many rows of each table were added
-- The commit joins the parts, reads the document and writes every row in its one transaction; any
-- problem raises an error and nothing of the import stays. Errors carry a stable code in their hint
-- ("IMPORT_NOT_EXPORT", "IMPORT_NEWER_VERSION", "IMPORT_DAMAGED", "IMPORT_INCOMPLETE") for the
-- application to word, and a message for people.
--
-- The owner is always auth.uid(); the document's own ids only link its rows to each other. Every
-- row gets a new id, so ids of someone else's rows in a file reach nothing. Categories are matched
-- to the account's own: by starter key, then by name (trimmed, any case), else created. A focus
-- session the account already holds (same type and start, the key of 014) is skipped, so importing
-- a file twice does not count its focus time twice.
--
-- Everything runs with the caller's rights: row-level security keeps the import to the caller's
-- rows, as in the reorder procedures. The staging tables live outside the public schema, so the
-- data interface does not list them; only these procedures reach them.

create schema data_import;
grant usage on schema data_import to authenticated;

create table data_import.uploads (
  id uuid primary key default gen_random_uuid(),
  user_id uuid not null references auth.users (id) on delete cascade,
  part_count integer not null check (part_count between 1 and 256),
  created_at timestamptz not null default now()
);

-- A part is at most 262,144 characters, so one part with its request fits the 1 MiB body limit
-- even when every character takes three bytes; 256 parts make a 64 Mi-character document at most.
create table data_import.parts (
  upload_id uuid not null references data_import.uploads (id) on delete cascade,
  part_index integer not null check (part_index >= 0),
  part text not null check (char_length(part) <= 262144),
  primary key (upload_id, part_index)
);

alter table data_import.uploads enable row level security;
alter table data_import.parts enable row level security;
-- update: the commit locks its upload (select … for update).
grant select, insert, update, delete on data_import.uploads to authenticated;
grant select, insert, update, delete on data_import.parts to authenticated;

create policy uploads_own on data_import.uploads for all to authenticated
  using (user_id = (select auth.uid()))
  with check (user_id = (select auth.uid()));
create policy parts_own on data_import.parts for all to authenticated
  using (exists (select 1 from data_import.uploads u
                 where u.id = parts.upload_id and u.user_id = (select auth.uid())))
  with check (exists (select 1 from data_import.uploads u
                      where u.id = parts.upload_id and u.user_id = (select auth.uid())));

-- A damaged document: the message says what is wrong, the hint is the code the application words.
create function data_import.damaged(p_what text)
  returns void
  language plpgsql
  set search_path = ''
as $$
begin
  raise exception using errcode = '22023', hint = 'IMPORT_DAMAGED',
    message = 'The file is damaged or not a complete export: ' || p_what;
end
$$;

-- The rows of one table in the document: absent or null is none; anything but an array of objects is
-- damage.
create function data_import.rows_of(p_document jsonb, p_table text)
  returns jsonb
  language plpgsql
  set search_path = ''
as $$
declare
  v_rows jsonb := p_document -> p_table;
begin
  if v_rows is null or jsonb_typeof(v_rows) = 'null' then
    return '[]'::jsonb;
  end if;
  if jsonb_typeof(v_rows) <> 'array'
     or exists (select 1 from jsonb_array_elements(v_rows) e where jsonb_typeof(e.value) <> 'object') then
    perform data_import.damaged(p_table || ' is not a list of rows');
  end if;
  return v_rows;
end
$$;

-- The ids of rows that others refer to must be present and distinct.
create function data_import.check_ids(p_rows jsonb, p_table text)
  returns void
  language plpgsql
  set search_path = ''
as $$
begin
  if exists (select 1 from jsonb_array_elements(p_rows) e where e.value ->> 'id' is null)
     or (select count(distinct e.value ->> 'id') <> count(*) from jsonb_array_elements(p_rows) e) then
    perform data_import.damaged(p_table || ' has rows without an id or with the same id');
  end if;
end
$$;

-- Every non-null p_column of p_rows must name one of p_targets' ids.
create function data_import.check_links(p_rows jsonb, p_column text, p_targets jsonb, p_what text)
  returns void
  language plpgsql
  set search_path = ''
as $$
begin
  -- "not in" over the ids becomes one hashed lookup instead of a scan of the targets per row.
  if exists (select 1 from jsonb_array_elements(p_rows) e
             where e.value ->> p_column is not null
               and e.value ->> p_column not in (select t.value ->> 'id'
                                                from jsonb_array_elements(p_targets) t
                                                where t.value ->> 'id' is not null)) then
    perform data_import.damaged(p_what);
  end if;
end
$$;

-- Writes the document's rows for p_user (the caller) and answers how many rows each table got.
create function data_import.apply_document(p_document jsonb, p_user uuid)
  returns jsonb
  language plpgsql
  set search_path = ''
as $$
declare
  v_profile jsonb := p_document -> 'profile';
  v_categories jsonb := data_import.rows_of(p_document, 'categories');
  v_activities jsonb := data_import.rows_of(p_document, 'weekly_tasks');
  v_completions jsonb := data_import.rows_of(p_document, 'weekly_task_completions');
  v_daily jsonb := data_import.rows_of(p_document, 'daily_tasks');
  v_sessions jsonb := data_import.rows_of(p_document, 'focus_sessions');
  v_cycles jsonb := data_import.rows_of(p_document, 'study_cycles');
  v_items jsonb := data_import.rows_of(p_document, 'study_cycle_items');
  -- Document id -> new (or matched) id, per table.
  v_category_ids jsonb;
  v_activity_ids jsonb;
  v_cycle_ids jsonb;
  v_created_categories integer;
  v_sessions_added integer;
begin
  perform data_import.check_ids(v_categories, 'categories');
  perform data_import.check_ids(v_activities, 'weekly_tasks');
  perform data_import.check_ids(v_cycles, 'study_cycles');
  perform data_import.check_links(v_activities, 'category_id', v_categories,
    'a weekly activity names a category that is not in the file');
  perform data_import.check_links(v_completions, 'task_id', v_activities,
    'a completion names a weekly activity that is not in the file');
  perform data_import.check_links(v_completions, 'category_id', v_categories,
    'a completion names a category that is not in the file');
  perform data_import.check_links(v_sessions, 'category_id', v_categories,
    'a focus session names a category that is not in the file');
  perform data_import.check_links(v_sessions, 'cycle_id', v_cycles,
    'a focus session names a study cycle that is not in the file');
  perform data_import.check_links(v_items, 'category_id', v_categories,
    'a study cycle step names a category that is not in the file');
  if exists (select 1 from jsonb_array_elements(v_items) e where e.value ->> 'cycle_id' is null) then
    perform data_import.damaged('a study cycle step has no cycle');
  end if;
  perform data_import.check_links(v_items, 'cycle_id', v_cycles,
    'a study cycle step names a study cycle that is not in the file');

  if v_profile is not null and jsonb_typeof(v_profile) <> 'null' then
    if jsonb_typeof(v_profile) <> 'object' then
      perform data_import.damaged('profile is not an object');
    end if;
    -- Only the goal fields the file holds; a JSON null clears one.
    update public.profiles p
    set goal_config = case when v_profile ? 'goal_config'
                           then nullif(v_profile -> 'goal_config', 'null'::jsonb)
                           else p.goal_config end,
        daily_target_minutes = case when v_profile ? 'daily_target_minutes'
                                    then (v_profile ->> 'daily_target_minutes')::integer
                                    else p.daily_target_minutes end
    where p.id = p_user;
  end if;

  -- Categories: the account's own starter, else its own category of the same name, else a new one.
  select coalesce(jsonb_object_agg(c.id, coalesce(
           (select k.id from public.categories k
            where k.user_id = p_user and c.starter_key is not null and k.starter_key = c.starter_key),
           (select k.id from public.categories k
            where k.user_id = p_user and lower(btrim(k.name)) = lower(btrim(c.name))),
           gen_random_uuid())), '{}')
  into v_category_ids
  from jsonb_to_recordset(v_categories) as c (id text, name text, starter_key text);

  insert into public.categories (id, user_id, name, color, created_at)
  select (v_category_ids ->> c.id)::uuid, p_user, btrim(c.name), c.color, coalesce(c.created_at, now())
  from jsonb_to_recordset(v_categories) as c (id text, name text, color text, created_at timestamptz)
  where not exists (select 1 from public.categories k where k.id = (v_category_ids ->> c.id)::uuid);
  get diagnostics v_created_categories = row_count;

  select coalesce(jsonb_object_agg(s.id, gen_random_uuid()), '{}') into v_cycle_ids
  from jsonb_to_recordset(v_cycles) as s (id text);

  insert into public.study_cycles (id, user_id, name, created_at)
  select (v_cycle_ids ->> s.id)::uuid, p_user, s.name, coalesce(s.created_at, now())
  from jsonb_to_recordset(v_cycles) as s (id text, name text, created_at timestamptz);

  insert into public.study_cycle_items
    (cycle_id, position, label, item_type, duration_minutes, color, category_id)
  select (v_cycle_ids ->> i.cycle_id)::uuid, i.position, i.label, i.item_type, i.duration_minutes, i.color,
         (v_category_ids ->> i.category_id)::uuid
  from jsonb_to_recordset(v_items) as i (cycle_id text, position integer, label text, item_type text,
                                         duration_minutes numeric, color text, category_id text);

  select coalesce(jsonb_object_agg(a.id, gen_random_uuid()), '{}') into v_activity_ids
  from jsonb_to_recordset(v_activities) as a (id text);

  insert into public.weekly_tasks
    (id, user_id, title, day_of_week, position, is_completed, category_id, target_minutes, start_time,
     created_at)
  select (v_activity_ids ->> a.id)::uuid, p_user, a.title, a.day_of_week, coalesce(a.position, 0),
         coalesce(a.is_completed, false), (v_category_ids ->> a.category_id)::uuid,
         coalesce(a.target_minutes, 50), a.start_time, coalesce(a.created_at, now())
  from jsonb_to_recordset(v_activities) as a (id text, title text, day_of_week integer, position integer,
                                              is_completed boolean, category_id text,
                                              target_minutes integer, start_time time,
                                              created_at timestamptz);

  insert into public.weekly_task_completions (user_id, task_id, title, category_id, notes, completed_at)
  select p_user, (v_activity_ids ->> w.task_id)::uuid, w.title, (v_category_ids ->> w.category_id)::uuid,
         w.notes, w.completed_at
  from jsonb_to_recordset(v_completions) as w (task_id text, title text, category_id text, notes text,
                                               completed_at timestamptz);

  insert into public.daily_tasks (user_id, title, is_completed, notes, priority, subtasks, created_at)
  select p_user, d.title, coalesce(d.is_completed, false), d.notes, d.priority, d.subtasks,
         coalesce(d.created_at, now())
  from jsonb_to_recordset(v_daily) as d (title text, is_completed boolean, notes text, priority text,
                                         subtasks jsonb, created_at timestamptz);

  insert into public.focus_sessions
    (user_id, category_id, session_type, duration_minutes, started_at, ended_at, is_manual, notes, cycle_id)
  select p_user, (v_category_ids ->> f.category_id)::uuid, f.session_type, f.duration_minutes,
         f.started_at, f.ended_at, coalesce(f.is_manual, false), f.notes, (v_cycle_ids ->> f.cycle_id)::uuid
  from jsonb_to_recordset(v_sessions) as f (category_id text, session_type text, duration_minutes numeric,
                                            started_at timestamptz, ended_at timestamptz, is_manual boolean,
                                            notes text, cycle_id text)
  on conflict (user_id, session_type, started_at) where session_type <> 'manual' do nothing;
  get diagnostics v_sessions_added = row_count;

  return jsonb_build_object(
    'categories', v_created_categories,
    'weekly_tasks', jsonb_array_length(v_activities),
    'weekly_task_completions', jsonb_array_length(v_completions),
    'daily_tasks', jsonb_array_length(v_daily),
    'focus_sessions', v_sessions_added,
    'focus_sessions_skipped', jsonb_array_length(v_sessions) - v_sessions_added,
    'study_cycles', jsonb_array_length(v_cycles),
    'study_cycle_items', jsonb_array_length(v_items));
end
$$;

create function public.begin_data_import(p_part_count integer)
  returns uuid
  language plpgsql
  security invoker
  set search_path = ''
as $$
declare
  v_user uuid := auth.uid();
  v_upload uuid;
begin
  if v_user is null then
    raise exception using errcode = '42501', message = 'Not signed in';
  end if;
  if p_part_count is null or p_part_count not between 1 and 256 then
    raise exception using errcode = '22023', hint = 'IMPORT_TOO_LARGE',
      message = 'An import is sent in 1 to 256 parts';
  end if;
  -- One import at a time per user: an earlier upload that never committed is dropped.
  delete from data_import.uploads u where u.user_id = v_user;
  insert into data_import.uploads (user_id, part_count) values (v_user, p_part_count)
  returning id into v_upload;
  return v_upload;
end
$$;

create function public.stage_data_import_part(p_upload_id uuid, p_part_index integer, p_part text)
  returns void
  language plpgsql
  security invoker
  set search_path = ''
as $$
declare
  v_user uuid := auth.uid();
  v_part_count integer;
begin
  if v_user is null then
    raise exception using errcode = '42501', message = 'Not signed in';
  end if;
  if p_upload_id is null or p_part_index is null or p_part is null then
    raise exception using errcode = '22023', message = 'p_upload_id, p_part_index and p_part are required';
  end if;
  select u.part_count into v_part_count
  from data_import.uploads u
  where u.id = p_upload_id and u.user_id = v_user;
  if not found then
    raise exception using errcode = '22023', hint = 'IMPORT_INCOMPLETE',
      message = 'This import is no longer open; start it again';
  end if;
  if p_part_index not between 0 and v_part_count - 1 then
    raise exception using errcode = '22023', message = 'p_part_index is outside the upload''s parts';
  end if;
  if char_length(p_part) > 262144 then
    raise exception using errcode = '22023', message = 'A part holds at most 262144 characters';
  end if;
  insert into data_import.parts (upload_id, part_index, part)
  values (p_upload_id, p_part_index, p_part)
  on conflict (upload_id, part_index) do update set part = excluded.part;
end
$$;

create function public.commit_data_import(p_upload_id uuid)
  returns jsonb
  language plpgsql
  security invoker
  set search_path = ''
as $$
declare
  v_user uuid := auth.uid();
  v_part_count integer;
  v_text text;
  v_document jsonb;
  v_version numeric;
begin
  if v_user is null then
    raise exception using errcode = '42501', message = 'Not signed in';
  end if;
  -- Locks the upload, so a second commit of the same upload waits and then finds it gone.
  select u.part_count into v_part_count
  from data_import.uploads u
  where u.id = p_upload_id and u.user_id = v_user
  for update;
  if not found then
    raise exception using errcode = '22023', hint = 'IMPORT_INCOMPLETE',
      message = 'This import is no longer open; start it again';
  end if;
  if (select count(*) from data_import.parts p where p.upload_id = p_upload_id) <> v_part_count then
    raise exception using errcode = '22023', hint = 'IMPORT_INCOMPLETE',
      message = 'Not every part of the file arrived; start the import again';
  end if;

  select string_agg(p.part, '' order by p.part_index) into v_text
  from data_import.parts p
  where p.upload_id = p_upload_id;
  delete from data_import.uploads u where u.id = p_upload_id;

  begin
    v_document := v_text::jsonb;
  exception when others then
    perform data_import.damaged('it is not readable JSON');
  end;

  if jsonb_typeof(v_document) <> 'object' or v_document ->> 'format' is distinct from 'veltumo-export' then
    raise exception using errcode = '22023', hint = 'IMPORT_NOT_EXPORT',
      message = 'This file is not a Veltumo data export';
  end if;
  if jsonb_typeof(v_document -> 'version') <> 'number' then
    perform data_import.damaged('it has no version');
  end if;
  v_version := (v_document ->> 'version')::numeric;
  if v_version > 1 then
    raise exception using errcode = '22023', hint = 'IMPORT_NEWER_VERSION',
      message = format('This file was exported by a newer version of Veltumo (export version %s); '
                       'this version reads version 1. Update Veltumo and import it again.', v_version);
  end if;
  if v_version <> 1 then
    perform data_import.damaged('its version is not one Veltumo wrote');
  end if;

  begin
    return data_import.apply_document(v_document, v_user);
  exception
    when sqlstate '22023' then
      raise;
    -- Wrong values (a text where a number belongs, an unknown session type, a missing title…) are
    -- damage to the file; the database's words go along as the details.
    when data_exception or integrity_constraint_violation then
      declare
        v_message text;
      begin
        get stacked diagnostics v_message = message_text;
        raise exception using errcode = '22023', hint = 'IMPORT_DAMAGED',
          message = 'The file is damaged or not a complete export: a row does not fit',
          detail = v_message;
      end;
  end;
end
$$;

revoke execute on function data_import.damaged(text), data_import.rows_of(jsonb, text),
  data_import.check_ids(jsonb, text), data_import.check_links(jsonb, text, jsonb, text),
  data_import.apply_document(jsonb, uuid) from public;
grant execute on function data_import.damaged(text), data_import.rows_of(jsonb, text),
  data_import.check_ids(jsonb, text), data_import.check_links(jsonb, text, jsonb, text),
  data_import.apply_document(jsonb, uuid) to authenticated;

revoke execute on function public.begin_data_import(integer) from public;
revoke execute on function public.stage_data_import_part(uuid, integer, text) from public;
revoke execute on function public.commit_data_import(uuid) from public;
grant execute on function public.begin_data_import(integer) to authenticated;
grant execute on function public.stage_data_import_part(uuid, integer, text) to authenticated;
grant execute on function public.commit_data_import(uuid) to authenticated;
