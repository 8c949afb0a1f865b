-- Stored objects. Avatar images live in PostgreSQL next to the profile that points at them, so an
-- upload or removal and the profile's has_avatar/avatar_version change commit together or not at all.
-- Requests reach this table only through the server's storage and function routes; row-level
-- security limits each signed-in user to the one avatar object named after their own id.
create schema if not exists storage;
grant usage on schema storage to anon, authenticated, service_role;

create table storage.objects (
  bucket_id text not null,
  name text not null,
  owner uuid references auth.users (id) on delete cascade,
  content_type text not null,
  data bytea not null,
  etag text generated always as (md5(data)) stored,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now(),
  primary key (bucket_id, name),
  check (bucket_id <> 'avatars' or octet_length(data) <= 153600)
);

alter table storage.objects enable row level security;

grant select on storage.objects to anon, authenticated;
grant insert, update, delete on storage.objects to authenticated;
grant select, insert, update, delete on storage.objects to service_role;

-- Avatars are public images: anyone may read them by name.
create policy objects_avatars_public_read on storage.objects for select to anon, authenticated
  using (bucket_id = 'avatars');

create policy objects_avatar_insert_own on storage.objects for insert to authenticated
  with check (bucket_id = 'avatars' and owner = (select auth.uid())
              and name = (select auth.uid())::text || '.webp');
create policy objects_avatar_update_own on storage.objects for update to authenticated
  using (bucket_id = 'avatars' and owner = (select auth.uid()))
  with check (bucket_id = 'avatars' and owner = (select auth.uid())
              and name = (select auth.uid())::text || '.webp');
create policy objects_avatar_delete_own on storage.objects for delete to authenticated
  using (bucket_id = 'avatars' and owner = (select auth.uid()));
