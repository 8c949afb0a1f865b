-- An account whose password was set before anyone proved owning its address: a sign-up that the
-- server confirmed without a mail. The first sign-in that does prove the address (a magic link, a
-- recovery link, a provider that vouches for it) removes that password and ends the sessions
-- made before, so an account pre-created in someone else's name cannot be kept by its maker.
alter table auth.users add column email_unproven boolean not null default false;
