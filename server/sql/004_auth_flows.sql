-- Pending sign-in flows: PKCE and OAuth flow state, and the one-time tokens of e-mail links.
-- Authorization codes, OAuth state values and e-mail link tokens are kept as SHA-256 digests.
create table auth.flow_state (
  id uuid primary key default gen_random_uuid(),
  user_id uuid references auth.users (id) on delete cascade,
  provider_type text not null,          -- 'email', 'magiclink', 'recovery', 'google'
  authentication_method text not null,  -- the amr method of the session it leads to
  code_challenge text,                  -- null: implicit flow (tokens in the redirect fragment)
  code_challenge_method text check (code_challenge_method in ('s256', 'plain')),
  redirect_to text,
  oauth_state_hash text unique,
  auth_code_hash text unique,
  auth_code_issued_at timestamptz,
  created_at timestamptz not null default now(),
  expires_at timestamptz not null
);
create index flow_state_expires_at_idx on auth.flow_state (expires_at);

create table auth.one_time_tokens (
  id uuid primary key default gen_random_uuid(),
  user_id uuid not null references auth.users (id) on delete cascade,
  token_type text not null check (token_type in ('confirmation', 'magiclink', 'recovery')),
  token_hash text not null unique,
  flow_state_id uuid references auth.flow_state (id) on delete cascade,
  redirect_to text,
  created_at timestamptz not null default now(),
  expires_at timestamptz not null,
  -- A new link of a kind replaces the user's earlier one.
  unique (user_id, token_type)
);
create index one_time_tokens_expires_at_idx on auth.one_time_tokens (expires_at);

revoke all on auth.flow_state, auth.one_time_tokens from public;
