-- A recorded focus session is stored once. The application keeps an insert that failed in a local
-- outbox and sends it again later; when the first attempt did reach the database (only its answer was
-- lost), the second one must not add a copy. The timer and the study-cycle player start each session at
-- a distinct instant, so the owner, the type and the start instant name one session.
--
-- Manual entries are left out: they all start at local midnight of the chosen day, and a user may log
-- several sessions for the same day.
--
-- Earlier versions could already hold copies. Of each group the longest session is kept (then the one
-- that ends last, then the first stored), so no focus time beyond the copy is lost and the index can
-- always be built.

delete from public.focus_sessions f
using (
  select ctid,
         row_number() over (
           partition by user_id, session_type, started_at
           order by duration_minutes desc, ended_at desc, ctid
         ) as copy_number
  from public.focus_sessions
  where session_type <> 'manual'
) copies
where f.ctid = copies.ctid
  and copies.copy_number > 1;

create unique index focus_sessions_once_idx
  on public.focus_sessions (user_id, session_type, started_at)
  where session_type <> 'manual';
