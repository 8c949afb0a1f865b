-- Prepares a signed-in user's account data: the profile row and the three starter categories.
-- Safe to call again, also twice at the same time: every insert yields to a row that already exists
-- (profiles' key, the per-user starter key), so a later call changes nothing.
-- Users may not insert profiles or starter categories themselves, so this runs with its owner's
-- rights; it acts only on auth.uid() and resolves no name through the caller's search_path.
create function public.ensure_my_user_bootstrap()
  returns void
  language plpgsql
  security definer
  set search_path = ''
as $$
declare
  v_user uuid := auth.uid();
  v_display_name text;
begin
  if v_user is null then
    raise exception using errcode = '42501', message = 'Not signed in';
  end if;

  -- The name given at sign-up travels in the token's user metadata.
  begin
    select nullif(btrim(m.value #>> '{}'), '') into v_display_name
    from (select nullif(current_setting('request.jwt.claims', true), '')::jsonb
                   -> 'user_metadata' -> 'display_name' as value) m
    where jsonb_typeof(m.value) = 'string';
  exception when invalid_text_representation then
    v_display_name := null;
  end;

  insert into public.profiles (id, display_name, has_avatar, avatar_version)
  values (v_user, v_display_name, false, 0)
  on conflict do nothing;

  -- Distinct creation instants keep the starters in this order in the created_at-ordered list.
  insert into public.categories (user_id, name, color, starter_key, created_at)
  select v_user, s.name, s.color, s.starter_key, now() + (s.ord * interval '1 microsecond')
  from (values (0, 'Deep Work', '#FF4A40', 'deep_work'),
               (1, 'Reading', '#718DA4', 'reading'),
               (2, 'Studying', '#B58A3A', 'studying')) as s (ord, name, color, starter_key)
  order by s.ord
  on conflict do nothing;
end
$$;

revoke execute on function public.ensure_my_user_bootstrap() from public;
grant execute on function public.ensure_my_user_bootstrap() to authenticated;
