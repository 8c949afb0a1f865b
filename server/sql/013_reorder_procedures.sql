-- Reordering and moving rows in one step. Each procedure runs with the caller's rights, so row-level
-- security limits it to the caller's rows: another user's ids look like ids that do not exist.
-- An id list must name exactly the rows concerned, each once; anything else is refused with an error
-- before any row changes. The rows concerned are locked first, so the check and the writes see the
-- same rows.

create function public.reorder_weekly_activities(p_day_of_week integer, p_activity_ids uuid[])
  returns void
  language plpgsql
  security invoker
  set search_path = ''
as $$
declare
  v_user uuid := auth.uid();
  v_day_ids uuid[];
begin
  if v_user is null then
    raise exception using errcode = '42501', message = 'Not signed in';
  end if;
  if p_day_of_week is null or p_day_of_week not between 1 and 7 then
    raise exception using errcode = '22023', message = 'p_day_of_week must be a day from 1 to 7';
  end if;
  if p_activity_ids is null then
    raise exception using errcode = '22023', message = 'p_activity_ids is required';
  end if;

  select coalesce(array_agg(t.id), '{}') into v_day_ids
  from (select w.id from public.weekly_tasks w
        where w.user_id = v_user and w.day_of_week = p_day_of_week
        for update) t;

  if not (select count(*) = cardinality(v_day_ids)
                 and count(distinct x) = count(*)
                 and coalesce(bool_and(x = any (v_day_ids)), true)
          from unnest(p_activity_ids) as x) then
    raise exception using errcode = '22023',
      message = 'p_activity_ids must list every activity of the day exactly once';
  end if;

  update public.weekly_tasks w
  set position = o.ord - 1
  from unnest(p_activity_ids) with ordinality as o (id, ord)
  where w.id = o.id and w.user_id = v_user;
end
$$;

create function public.move_weekly_activity(
  p_activity_id uuid,
  p_source_day integer,
  p_destination_day integer,
  p_source_activity_ids uuid[],
  p_destination_activity_ids uuid[])
  returns void
  language plpgsql
  security invoker
  set search_path = ''
as $$
declare
  v_user uuid := auth.uid();
  v_current_day integer;
  v_source_ids uuid[];
  v_destination_ids uuid[];
begin
  if v_user is null then
    raise exception using errcode = '42501', message = 'Not signed in';
  end if;
  if p_source_day is null or p_source_day not between 1 and 7
     or p_destination_day is null or p_destination_day not between 1 and 7 then
    raise exception using errcode = '22023', message = 'days must be from 1 to 7';
  end if;
  if p_source_day = p_destination_day then
    raise exception using errcode = '22023',
      message = 'source and destination days must differ; reorder within a day instead';
  end if;
  if p_activity_id is null or p_source_activity_ids is null or p_destination_activity_ids is null then
    raise exception using errcode = '22023', message = 'the activity and both id lists are required';
  end if;

  -- Lock both days; the moved activity must still be on the source day.
  perform 1 from public.weekly_tasks w
  where w.user_id = v_user and w.day_of_week in (p_source_day, p_destination_day)
  for update;

  select w.day_of_week into v_current_day
  from public.weekly_tasks w
  where w.id = p_activity_id and w.user_id = v_user;
  if v_current_day is distinct from p_source_day then
    raise exception using errcode = '22023', message = 'the activity is not on the source day';
  end if;

  select coalesce(array_agg(w.id), '{}') into v_source_ids
  from public.weekly_tasks w
  where w.user_id = v_user and w.day_of_week = p_source_day and w.id <> p_activity_id;

  select coalesce(array_agg(w.id), '{}') || p_activity_id into v_destination_ids
  from public.weekly_tasks w
  where w.user_id = v_user and w.day_of_week = p_destination_day;

  if not (select count(*) = cardinality(v_source_ids)
                 and count(distinct x) = count(*)
                 and coalesce(bool_and(x = any (v_source_ids)), true)
          from unnest(p_source_activity_ids) as x) then
    raise exception using errcode = '22023',
      message = 'p_source_activity_ids must list every other activity of the source day exactly once';
  end if;
  if not (select count(*) = cardinality(v_destination_ids)
                 and count(distinct x) = count(*)
                 and coalesce(bool_and(x = any (v_destination_ids)), true)
          from unnest(p_destination_activity_ids) as x) then
    raise exception using errcode = '22023',
      message = 'p_destination_activity_ids must list the destination day''s activities and the moved one exactly once';
  end if;

  update public.weekly_tasks w
  set day_of_week = p_destination_day
  where w.id = p_activity_id and w.user_id = v_user;

  update public.weekly_tasks w
  set position = o.ord - 1
  from unnest(p_source_activity_ids) with ordinality as o (id, ord)
  where w.id = o.id and w.user_id = v_user;

  update public.weekly_tasks w
  set position = o.ord - 1
  from unnest(p_destination_activity_ids) with ordinality as o (id, ord)
  where w.id = o.id and w.user_id = v_user;
end
$$;

create function public.reorder_study_cycle_items(p_cycle_id uuid, p_item_ids uuid[])
  returns void
  language plpgsql
  security invoker
  set search_path = ''
as $$
declare
  v_user uuid := auth.uid();
  v_item_ids uuid[];
begin
  if v_user is null then
    raise exception using errcode = '42501', message = 'Not signed in';
  end if;
  if p_cycle_id is null or p_item_ids is null then
    raise exception using errcode = '22023', message = 'p_cycle_id and p_item_ids are required';
  end if;

  perform 1 from public.study_cycles c
  where c.id = p_cycle_id and c.user_id = v_user
  for update;
  if not found then
    raise exception using errcode = '22023', message = 'study cycle not found';
  end if;

  select coalesce(array_agg(t.id), '{}') into v_item_ids
  from (select i.id from public.study_cycle_items i
        where i.cycle_id = p_cycle_id
        for update) t;

  if not (select count(*) = cardinality(v_item_ids)
                 and count(distinct x) = count(*)
                 and coalesce(bool_and(x = any (v_item_ids)), true)
          from unnest(p_item_ids) as x) then
    raise exception using errcode = '22023',
      message = 'p_item_ids must list every step of the cycle exactly once';
  end if;

  update public.study_cycle_items i
  set position = o.ord - 1
  from unnest(p_item_ids) with ordinality as o (id, ord)
  where i.id = o.id and i.cycle_id = p_cycle_id;
end
$$;

revoke execute on function public.reorder_weekly_activities(integer, uuid[]) from public;
revoke execute on function public.move_weekly_activity(uuid, integer, integer, uuid[], uuid[]) from public;
revoke execute on function public.reorder_study_cycle_items(uuid, uuid[]) from public;
grant execute on function public.reorder_weekly_activities(integer, uuid[]) to authenticated;
grant execute on function public.move_weekly_activity(uuid, integer, integer, uuid[], uuid[])
  to authenticated;
grant execute on function public.reorder_study_cycle_items(uuid, uuid[]) to authenticated;
