-- Rate-limit counters of the auth service. They live in the database, not in a server's memory,
-- so several servers on one database count together and a restart forgets nothing. One row per
-- counted event; a key's events inside its window are its count.
create table auth.rate_limit_hits (
  bucket text not null,  -- which limit: 'sign_in_ip', 'sign_in_email_ip', 'sign_ups_ip', ...
  key text not null,     -- what it counts: a client address, an address and a client address
  expires_at timestamptz not null
);
create index rate_limit_hits_key_idx on auth.rate_limit_hits (bucket, key, expires_at);
create index rate_limit_hits_expires_at_idx on auth.rate_limit_hits (expires_at);
revoke all on auth.rate_limit_hits from public;

-- Records one event for the key and answers true, or answers false (recording nothing) when the
-- key already had p_limit events within the last p_window_seconds.
create function auth.take_rate_slot(p_bucket text, p_key text, p_limit integer,
                                    p_window_seconds integer)
returns boolean
language plpgsql
as $$
declare
  used integer;
begin
  -- Callers for one key take turns, whichever server they run in, so none counts past the limit.
  perform pg_advisory_xact_lock(hashtextextended(p_bucket || chr(10) || p_key, 7311));
  select count(*) into used from auth.rate_limit_hits
   where bucket = p_bucket and key = p_key and expires_at > clock_timestamp();
  if used >= p_limit then
    return false;
  end if;
  insert into auth.rate_limit_hits (bucket, key, expires_at)
  values (p_bucket, p_key, clock_timestamp() + make_interval(secs => p_window_seconds));
  -- Now and then, the events that left their window go, so the table stays small.
  if random() < 0.01 then
    delete from auth.rate_limit_hits where expires_at <= clock_timestamp();
  end if;
  return true;
end
$$;
revoke all on function auth.take_rate_slot(text, text, integer, integer) from public;
