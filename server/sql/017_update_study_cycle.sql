-- Renaming a study cycle and replacing its steps in one step. Doing it as separate requests (rename,
-- delete the steps, insert the new ones) leaves a cycle without steps when the connection drops in
-- between; here the whole change commits or none of it does.
-- The procedure runs with the caller's rights, so row-level security limits it to the caller's
-- cycles and categories: another user's cycle looks like one that does not exist.
-- p_items is an array of step objects {label, item_type, duration_minutes, color, category_id};
-- each step gets its index in the array as position.

create function public.update_study_cycle(p_cycle_id uuid, p_name text, p_items jsonb)
  returns void
  language plpgsql
  security invoker
  set search_path = ''
as $$
declare
  v_user uuid := auth.uid();
begin
  if v_user is null then
    raise exception using errcode = '42501', message = 'Not signed in';
  end if;
  if p_cycle_id is null or p_name is null or p_items is null then
    raise exception using errcode = '22023', message = 'p_cycle_id, p_name and p_items are required';
  end if;
  if jsonb_typeof(p_items) <> 'array' or jsonb_array_length(p_items) = 0 then
    raise exception using errcode = '22023', message = 'p_items must be a non-empty array of steps';
  end if;
  if exists (select 1 from jsonb_array_elements(p_items) as e (value)
             where jsonb_typeof(e.value) <> 'object') then
    raise exception using errcode = '22023', message = 'every step in p_items must be an object';
  end if;

  -- Also locks the cycle, so two edits of the same cycle run one after the other.
  update public.study_cycles c
  set name = p_name
  where c.id = p_cycle_id and c.user_id = v_user;
  if not found then
    raise exception using errcode = '22023', message = 'study cycle not found';
  end if;

  delete from public.study_cycle_items i where i.cycle_id = p_cycle_id;

  insert into public.study_cycle_items
    (cycle_id, position, label, item_type, duration_minutes, color, category_id)
  select p_cycle_id, (e.ord - 1)::integer, s.label, s.item_type, s.duration_minutes, s.color, s.category_id
  from jsonb_array_elements(p_items) with ordinality as e (value, ord),
       jsonb_to_record(e.value) as s (label text, item_type text, duration_minutes numeric, color text,
                                      category_id uuid);
end
$$;

revoke execute on function public.update_study_cycle(uuid, text, jsonb) from public;
grant execute on function public.update_study_cycle(uuid, text, jsonb) to authenticated;
