// The REST interface end to end: HTTP requests shaped like the client library's, through
// identifyRequest, the request transaction and the generated SQL, against a real PostgreSQL with
// a small schema of this test's own (owner rows under row-level security, a many-to-one and a
// one-to-many link, and two functions).

#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "auth/Auth.h"
#include "auth/Jwt.h"
#include "core/InProcessServer.h"
#include "core/TestCluster.h"
#include "rest/Rest.h"

namespace veltumo {
namespace {

using nlohmann::json;

// SetUpTestSuite runs this once in an empty database. The script grants to anon and authenticated
// without creating them, so both roles must exist beforehand. auth.uid() reads the sub claim from
// the request.jwt.claims setting; its nullif calls turn an empty setting or an empty sub into
// NULL, which would otherwise fail the casts. The owner defaults and the policies all rest on that
// function, and a NULL result matches no row. list_items has no owner column, so its policy looks
// the owner up through lists.
constexpr const char* kSchema = R"sql(
create schema if not exists auth;
create or replace function auth.uid() returns uuid language sql stable as $$
  select nullif(nullif(current_setting('request.jwt.claims', true), '')::jsonb ->> 'sub', '')::uuid
$$;
grant usage on schema auth to anon, authenticated;
grant usage on schema public to anon, authenticated;

create table public.labels (
  id uuid primary key default gen_random_uuid(),
  owner uuid not null default auth.uid(),
  name text not null,
  color text not null default '#858585' check (color ~ '^#[0-9a-f]{6}$'),
  created_at timestamptz not null default now(),
  unique (owner, name)
);
create table public.notes (
  id uuid primary key default gen_random_uuid(),
  owner uuid not null default auth.uid(),
  title text not null,
  label_id uuid references public.labels (id),
  minutes numeric,
  day date,
  at time,
  done boolean not null default false,
  extra jsonb,
  created_at timestamptz not null default now()
);
create table public.lists (
  id uuid primary key default gen_random_uuid(),
  owner uuid not null default auth.uid(),
  name text not null
);
create table public.list_items (
  id uuid primary key default gen_random_uuid(),
  list_id uuid not null references public.lists (id) on delete cascade,
  position integer not null,
  label text not null
);

alter table public.labels enable row level security;
alter table public.notes enable row level security;
alter table public.lists enable row level security;
alter table public.list_items enable row level security;
create policy own on public.labels to authenticated
  using (owner = auth.uid()) with check (owner = auth.uid());
create policy own on public.notes to authenticated
  using (owner = auth.uid()) with check (owner = auth.uid());
create policy own on public.lists to authenticated
  using (owner = auth.uid()) with check (owner = auth.uid());
create policy own on public.list_items to authenticated
  using (exists (select 1 from public.lists l where l.id = list_id and l.owner = auth.uid()))
  with check (exists (select 1 from public.lists l where l.id = list_id and l.owner = auth.uid()));
grant select, insert, update, delete on public.labels, public.notes, public.lists,
  public.list_items to authenticated;

-- Every item of the list exactly once, positions from 0; anything else changes nothing.
create function public.renumber(p_list uuid, p_ids uuid[]) returns void
language plpgsql as $$
begin
  if (select count(*) from public.list_items where list_id = p_list) <> cardinality(p_ids)
     or (select count(distinct x) from unnest(p_ids) x) <> cardinality(p_ids) then
    raise exception 'the ids must list every item once';
  end if;
  update public.list_items i set position = array_position(p_ids, i.id) - 1
   where i.list_id = p_list;
end $$;
create function public.label_names(p_prefix text default '') returns setof text
language sql stable as $$
  select name from public.labels where name like p_prefix || '%' order by name
$$;
revoke execute on all functions in schema public from public;
grant execute on all functions in schema public to authenticated;
)sql";

// Signs the anon key and every user token and is also handed to the server as jwtSecret. All three
// uses must agree or the server would refuse the requests.
constexpr const char* kSecret = "rest-end-to-end-test-secret-of-enough-length";
// The ids travel as the sub claim and end up in the owner columns. They must be valid uuids
// because auth.uid() casts them; the schema has no users table, so nothing has to be inserted for
// them first.
constexpr const char* kUserA = "11111111-1111-4111-8111-111111111111";
constexpr const char* kUserB = "22222222-2222-4222-8222-222222222222";

// What a test sees of one HTTP response. A status of 0 means that no response arrived, since
// callRaw fills the fields only after the transport has succeeded.
struct Answer {
  int status = 0;
  json body;  // null for an empty body
  std::string contentRange;
  std::string contentType;
};

// One database and one server serve the whole suite, and nothing is cleaned up between tests, so
// rows written by one test stay visible to the next. Tests keep apart by user and by name: labels
// are unique per owner, and the exact count of two notes in the first test holds only while no
// other test leaves notes behind for kUserA.
class RestEndToEnd : public ::testing::Test {
 protected:
  // The schema is in place before the server starts, so the server never runs against a database
  // without the tables. The anon key is minted from the same secret as the configuration, which
  // lets it pass as a bearer token too.
  static void SetUpTestSuite() {
    const std::string conninfo =
        testing::TestCluster::instance().createDatabase(testing::TestCluster::Contents::Empty);
    auto conn = PgConnection::connect(conninfo);
    ASSERT_TRUE(conn) << conn.error().message;
    auto made = conn->execScript(kSchema);
    ASSERT_TRUE(made) << made.error().message;
    Config config;
    config.jwtSecret = kSecret;
    config.anonKey = mintAnonKey(kSecret);
    server_ = std::make_unique<testing::InProcessServer>(config, conninfo, registerRestRoutes);
  }
  // Destroys the server when the last test of the suite is done instead of leaving that to static
  // destruction at program exit.
  static void TearDownTestSuite() { server_.reset(); }

  // Mints a token for one hour from now, in the whole seconds that time() gives on the supported
  // platforms. callRaw makes a new one for each request, so a slow run does not outlive its token.
  // The role claim names the role that the policies and grants are written for, and sub is what
  // auth.uid() returns.
  static std::string userToken(const std::string& userId) {
    const auto now = static_cast<std::int64_t>(std::time(nullptr));
    return auth::signJwt(json{{"sub", userId},
                              {"role", "authenticated"},
                              {"aud", "authenticated"},
                              {"iat", now},
                              {"exp", now + 3600}},
                         kSecret);
  }

  // One request as the client library sends it; `user` empty means the anon key alone.
  static Answer call(const std::string& method,
                     const std::string& target,
                     const std::string& user = kUserA,
                     const json& body = nullptr,
                     testing::Headers extra = {}) {
    // A null body becomes an empty payload, not the JSON text null. A test that wants to send a
    // literal null, or exact number text, has to use callRaw.
    return callRaw(method, target, user, body.is_null() ? "" : body.dump(), std::move(extra));
  }

  // Sends the payload exactly as given, which call cannot do for numbers because dump() prints
  // them from a double. A transport failure is recorded as a test failure and an empty Answer
  // comes back, so the caller carries on and its own status check fails as well.
  static Answer callRaw(const std::string& method,
                        const std::string& target,
                        const std::string& user,
                        const std::string& payload,
                        testing::Headers extra = {}) {
    // The anon key goes into apikey for each request. It doubles as the bearer token when there is
    // no user, which is how the anonymous case in the error table is made.
    const std::string anonKey = server_->context().config.anonKey;
    testing::Headers headers = {
        {"apikey", anonKey},
        {"Authorization", "Bearer " + (user.empty() ? anonKey : userToken(user))},
        {"X-Client-Info", "supabase-js/2.109.0; runtime=node"},
    };
    // Reads name their schema in Accept-Profile and writes in Content-Profile, following the
    // PostgREST convention. The rpc calls here are POST requests and so count as writes.
    if (method == "GET" || method == "HEAD") {
      headers.emplace("Accept-Profile", "public");
    } else {
      headers.emplace("Content-Profile", "public");
    }
    // The default is added only when the caller brings no Accept of its own. The insert below does
    // not replace entries, so a default set unconditionally would still be there beside or instead
    // of the caller's value.
    if (extra.find("Accept") == extra.end()) {
      headers.emplace("Accept", "*/*");
    }
    headers.insert(extra.begin(), extra.end());
    auto client = server_->client();
    // GET and HEAD drop the payload. Whatever is not one of the four methods named here is sent as
    // DELETE, so a further verb needs its own branch.
    const auto send = [&]() {
      if (method == "GET") {
        return client.Get(target.c_str(), headers);
      }
      if (method == "HEAD") {
        return client.Head(target.c_str(), headers);
      }
      if (method == "POST") {
        return client.Post(target.c_str(), headers, payload, "application/json");
      }
      if (method == "PATCH") {
        return client.Patch(target.c_str(), headers, payload, "application/json");
      }
      return client.Delete(target.c_str(), headers, payload, "application/json");
    };
    auto res = send();
    Answer answer;
    // ADD_FAILURE is used because the ASSERT macros return void and cannot appear in a function
    // that returns an Answer.
    if (!res) {
      ADD_FAILURE() << method << " " << target << ": no answer";
      return answer;
    }
    answer.status = res->status;
    answer.contentRange = res->get_header_value("Content-Range");
    answer.contentType = res->get_header_value("Content-Type");
    // Parsing runs with exceptions off, so a body that is not JSON yields a discarded value and a
    // failure showing the raw text instead of an exception that ends the test. An empty body skips
    // this step and leaves the field null.
    if (!res->body.empty()) {
      answer.body = json::parse(res->body, nullptr, false);
      EXPECT_FALSE(answer.body.is_discarded()) << res->body;
    }
    return answer;
  }

  // Static because the suite-level set-up creates it before any fixture object exists, and call
  // and callRaw are static as well.
  static inline std::unique_ptr<testing::InProcessServer> server_;
};

// Prefer asks for the written row to be sent back, and Accept asks for it as a bare object instead
// of a one-element array. The pair suits only writes that touch exactly one row.
const testing::Headers kReturnRow = {{"Prefer", "return=representation"},
                                     {"Accept", "application/vnd.pgrst.object+json"}};

// The steps build on each other: workId links the notes, listId and the two item ids feed the rpc
// calls, and the later updates and deletes work on rows made earlier. ASSERT guards most of the
// results whose values are used further down, so moving a step means checking which ids and row
// counts it relies on.
TEST_F(RestEndToEnd, ReadsWritesAndEmbedsLikeTheClientExpects) {
  // Insert returning the stored row as one object, generated columns included.
  auto work = call("POST", "/rest/v1/labels?select=*", kUserA,
                   json{{"name", "Work"}, {"color", "#6366f1"}}, kReturnRow);
  ASSERT_EQ(work.status, 201) << work.body.dump();
  ASSERT_TRUE(work.body.is_object()) << work.body.dump();
  // The request sends no owner. The value comes from the column default, auth.uid(), and so shows
  // that the token's sub reached the database session.
  EXPECT_EQ(work.body["owner"], kUserA);
  EXPECT_EQ(work.body["color"], "#6366f1");
  const std::string workId = work.body["id"];
  EXPECT_EQ(work.contentType, "application/vnd.pgrst.object+json; charset=utf-8");

  // A bulk insert with the client's columns list and no representation: 201, empty body.
  auto notes = call("POST",
                    "/rest/v1/notes?columns=%22title%22,%22label_id%22,%22minutes%22,"
                    "%22day%22,%22at%22,%22extra%22",
                    kUserA,
                    json::array({{{"title", "b-linked"},
                                  {"label_id", workId},
                                  {"minutes", 12.75},
                                  {"day", "2025-01-06"},
                                  {"at", "09:30"},
                                  {"extra", {{"k", {1, 2}}}}},
                                 {{"title", "a-free"}, {"label_id", nullptr}}}));
  ASSERT_EQ(notes.status, 201) << notes.body.dump();
  EXPECT_TRUE(notes.body.is_null());

  // Many-to-one embed: an object, or null when the link is empty; rows in the asked order.
  auto listed = call("GET",
                     "/rest/v1/notes?select=title%2Cminutes%2Cday%2Cat%2Cextra%2Cdone%2C"
                     "labels%28name%2Ccolor%29&owner=eq." +
                         std::string(kUserA) + "&order=title.asc");
  ASSERT_EQ(listed.status, 200) << listed.body.dump();
  // Two rows are positions 0 to 1, and the star stands for a total that was not asked for.
  EXPECT_EQ(listed.contentRange, "0-1/*");
  EXPECT_EQ(listed.contentType, "application/json; charset=utf-8");
  // The row inserted second comes first because of title.asc. Its minutes, day, at and extra are
  // named in the columns list but absent from its object, so they are NULL, while done is not in
  // that list and takes its default of false. The time sent as 09:30 comes back in PostgreSQL's
  // full form, 09:30:00.
  EXPECT_EQ(listed.body, json::parse(R"([
    {"title":"a-free","minutes":null,"day":null,"at":null,"extra":null,"done":false,"labels":null},
    {"title":"b-linked","minutes":12.75,"day":"2025-01-06","at":"09:30:00","extra":{"k":[1,2]},
     "done":false,"labels":{"name":"Work","color":"#6366f1"}}])"));

  // Exact count with HEAD: no body, the total in Content-Range.
  auto counted = call("HEAD", "/rest/v1/notes?select=*&label_id=eq." + workId, kUserA, nullptr,
                      {{"Prefer", "count=exact"}});
  EXPECT_EQ(counted.status, 200);
  // The client reads the count after the '/'.
  EXPECT_EQ(counted.contentRange.substr(counted.contentRange.find('/')), "/1");
  EXPECT_TRUE(counted.body.is_null());
  auto page = call("GET", "/rest/v1/notes?select=title&order=title.desc&limit=1", kUserA, nullptr,
                   {{"Prefer", "count=exact"}});
  // One row out of two is a partial answer, hence 206 instead of 200. Content-Range then reads
  // 0-0/2: the first and last positions, followed by the total before the limit.
  EXPECT_EQ(page.status, 206);
  EXPECT_EQ(page.contentRange, "0-0/2");
  EXPECT_EQ(page.body, json::parse(R"([{"title":"b-linked"}])"));

  // One-to-many embed: an array, ordered by the embed's own order parameter.
  auto list = call("POST", "/rest/v1/lists?select=id", kUserA, json{{"name", "Plan"}}, kReturnRow);
  ASSERT_EQ(list.status, 201) << list.body.dump();
  const std::string listId = list.body["id"];
  auto items = call("POST", "/rest/v1/list_items?select=id,position", kUserA,
                    json::array({{{"list_id", listId}, {"position", 0}, {"label", "x"}},
                                 {{"list_id", listId}, {"position", 1}, {"label", "y"}}}),
                    {{"Prefer", "return=representation"}});
  ASSERT_EQ(items.status, 201) << items.body.dump();
  // Both rows must be there because their ids are taken by index further down, with x expected
  // first and y second, as they were sent.
  ASSERT_EQ(items.body.size(), 2u);
  auto withItems = call("GET",
                        "/rest/v1/lists?select=*%2Clist_items%28label%2Cposition%29"
                        "&list_items.order=position.desc");
  ASSERT_EQ(withItems.status, 200) << withItems.body.dump();
  // Index 0 is enough because Plan is the only list this user has so far; the list named Empty is
  // inserted afterwards. The items were stored as x at 0 and y at 1, so position.desc turns them
  // round.
  EXPECT_EQ(withItems.body[0]["list_items"],
            json::parse(R"([{"label":"y","position":1},{"label":"x","position":0}])"));
  auto emptyList = call("POST", "/rest/v1/lists?select=name,list_items(*)", kUserA,
                        json{{"name", "Empty"}}, kReturnRow);
  // A to-many embed without children is an empty array, whereas the to-one embed above gives null
  // for an empty link.
  EXPECT_EQ(emptyList.body, json::parse(R"({"name":"Empty","list_items":[]})"));

  // Written rows come back through the same select, embeds included.
  auto linked = call("POST", "/rest/v1/notes?select=title,labels(name)", kUserA,
                     json{{"title", "c-new"}, {"label_id", workId}}, kReturnRow);
  // The request body holds only the label's id, so the name in the answer has to come from joining
  // labels to the newly inserted note.
  EXPECT_EQ(linked.body, json::parse(R"({"title":"c-new","labels":{"name":"Work"}})"));
  auto renamed = call("PATCH", "/rest/v1/lists?id=eq." + listId + "&select=name,list_items(label)",
                      kUserA, json{{"name", "Plan 2"}}, kReturnRow);
  // The update touches only lists, yet both child rows appear, because the embed is evaluated for
  // the row being returned.
  EXPECT_EQ(renamed.body["list_items"].size(), 2u) << renamed.body.dump();
  // With no representation requested, a successful delete answers 204. It also takes away the
  // extra note, leaving the two from the bulk insert.
  ASSERT_EQ(call("DELETE", "/rest/v1/notes?title=eq.c-new").status, 204);

  // rpc: named arguments mapped to uuid[]; a void function answers 204.
  const std::string first = items.body[0]["id"];
  const std::string second = items.body[1]["id"];
  // renumber stores array_position minus 1, and PostgreSQL arrays count from 1. With y's id first
  // and x's id second, y gets 1 - 1 = 0 and x gets 2 - 1 = 1, so reading by position gives y, then
  // x.
  auto renumbered = call("POST", "/rest/v1/rpc/renumber", kUserA,
                         json{{"p_list", listId}, {"p_ids", {second, first}}});
  EXPECT_EQ(renumbered.status, 204) << renumbered.body.dump();
  auto reordered = call("GET", "/rest/v1/list_items?select=label&order=position.asc");
  EXPECT_EQ(reordered.body, json::parse(R"([{"label":"y"},{"label":"x"}])"));
  // Two ids for two items pass the function's first comparison, but only one of them is distinct,
  // so the second comparison raises. P0001 is the SQLSTATE of a plain raise exception, and it
  // reaches the client as a 400.
  auto refused = call("POST", "/rest/v1/rpc/renumber", kUserA,
                      json{{"p_list", listId}, {"p_ids", {first, first}}});
  EXPECT_EQ(refused.status, 400);
  EXPECT_EQ(refused.body["code"], "P0001");
  auto names = call("POST", "/rest/v1/rpc/label_names", kUserA, json{{"p_prefix", "Wo"}});
  EXPECT_EQ(names.status, 200);
  // The prefix Wo makes the pattern Wo%, which matches Work. A function returning setof text
  // answers with an array of bare strings, not of objects.
  EXPECT_EQ(names.body, json::array({"Work"}));

  // PATCH returning the changed rows; DELETE returning the ids actually deleted.
  auto patched =
      call("PATCH",
           "/rest/v1/notes?title=eq.a-free&owner=eq." + std::string(kUserA) + "&select=title,done",
           kUserA, json{{"done", true}}, {{"Prefer", "return=representation"}});
  EXPECT_EQ(patched.status, 200);
  EXPECT_EQ(patched.body, json::parse(R"([{"title":"a-free","done":true}])"));
  // Only a-free was set to done, so the filter finds that one row and puts it back to false. The
  // 204 shows that PATCH without a representation sends no rows.
  auto cleared = call("PATCH", "/rest/v1/notes?done=is.true", kUserA, json{{"done", false}});
  EXPECT_EQ(cleared.status, 204);
  auto deleted = call("DELETE", "/rest/v1/lists?id=eq." + listId + "&select=id", kUserA, nullptr,
                      {{"Prefer", "return=representation"}});
  // The list still has its two items at this point. Their foreign key is declared with on delete
  // cascade, without which this delete would be refused.
  EXPECT_EQ(deleted.status, 200);
  EXPECT_EQ(deleted.body, json::array({{{"id", listId}}}));
  auto gone = call("DELETE", "/rest/v1/lists?id=eq." + listId + "&select=id", kUserA, nullptr,
                   {{"Prefer", "return=representation"}});
  // Deleting what is already gone is not an error. The empty array is how the client learns that
  // no row matched.
  EXPECT_EQ(gone.body, json::array());
}

// Both labels are inserted without a colour, so they start from the default #858585. The last read
// depends on that: it shows whether the refused update left anything behind.
TEST_F(RestEndToEnd, SingleObjectNeedsExactlyOneRowAndRollsBackWrites) {
  ASSERT_EQ(call("POST", "/rest/v1/labels", kUserA, json{{"name", "One"}}).status, 201);
  ASSERT_EQ(call("POST", "/rest/v1/labels", kUserA, json{{"name", "Two"}}).status, 201);
  const testing::Headers single = {{"Accept", "application/vnd.pgrst.object+json"}};

  auto none = call("GET", "/rest/v1/labels?select=id&name=eq.Nothing", kUserA, nullptr, single);
  EXPECT_EQ(none.status, 406);
  EXPECT_EQ(none.body["code"], "PGRST116");
  // No row and too many rows share the status 406, so the number in details is what tells the two
  // cases apart.
  EXPECT_EQ(none.body["details"], "The result contains 0 rows");
  auto many = call("GET", "/rest/v1/labels?select=id&name=in.(One,Two)", kUserA, nullptr, single);
  EXPECT_EQ(many.status, 406);
  EXPECT_EQ(many.body["details"], "The result contains 2 rows");
  auto one = call("GET", "/rest/v1/labels?select=name&name=eq.One", kUserA, nullptr, single);
  EXPECT_EQ(one.status, 200);
  EXPECT_EQ(one.body, json::parse(R"({"name":"One"})"));

  // A single-object update that would touch two rows is refused and changes nothing.
  auto wide = call(
      "PATCH", "/rest/v1/labels?name=in.(One,Two)&select=name", kUserA, json{{"color", "#000000"}},
      {{"Prefer", "return=representation"}, {"Accept", "application/vnd.pgrst.object+json"}});
  // The filter matches both One and Two, so the returned representation would hold two rows where
  // the Accept header allows one.
  EXPECT_EQ(wide.status, 406);
  auto colors = call("GET", "/rest/v1/labels?select=color&name=in.(One,Two)");
  // Both colours are still the default, so the #000000 from the refused PATCH was not kept for
  // either row. The expected rows are identical, which is why the query needs no order.
  EXPECT_EQ(colors.body, json::parse(R"([{"color":"#858585"},{"color":"#858585"}])"));
}

// Everything here belongs to kUserB. Labels are unique per owner and hidden from other users, so
// these names can neither clash with nor show up in the tests that use kUserA.
TEST_F(RestEndToEnd, BulkInsertDefaultsAndUpsert) {
  // A key missing from one row takes the column default when the client asks for it, NULL
  // otherwise (which the not-null colour refuses).
  const json rows = json::array({{{"name", "Blue"}, {"color", "#0000ff"}}, {{"name", "Plain"}}});
  auto defaulted = call("POST", "/rest/v1/labels?columns=%22name%22,%22color%22&select=name,color",
                        kUserB, rows, {{"Prefer", "return=representation,missing=default"}});
  EXPECT_EQ(defaulted.status, 201) << defaulted.body.dump();
  EXPECT_EQ(defaulted.body, json::parse(R"([{"name":"Blue","color":"#0000ff"},
                                            {"name":"Plain","color":"#858585"}])"));
  auto nulled = call("POST", "/rest/v1/labels?columns=%22name%22,%22color%22", kUserB,
                     json::array({{{"name", "Red"}, {"color", "#ff0000"}}, {{"name", "Bare"}}}));
  // color is in the columns list, so for Bare the missing key means NULL and breaks the not-null
  // constraint, SQLSTATE 23502.
  EXPECT_EQ(nulled.status, 400);
  EXPECT_EQ(nulled.body.value("code", ""), "23502");

  // Upsert on the (owner, name) key: the existing row changes, a new one is added.
  auto merged = call("POST", "/rest/v1/labels?on_conflict=owner,name&select=name,color", kUserB,
                     json::array({{{"name", "Blue"}, {"color", "#000080"}, {"owner", kUserB}},
                                  {{"name", "Green"}, {"color", "#00ff00"}, {"owner", kUserB}}}),
                     {{"Prefer", "return=representation,resolution=merge-duplicates"}});
  // The status is 201 even though one of the two rows was an update. The rows carry owner
  // explicitly because it is part of the conflict key, and it has to be the caller's own id to
  // satisfy the policy.
  EXPECT_EQ(merged.status, 201) << merged.body.dump();
  auto blues =
      call("GET", "/rest/v1/labels?select=color&name=in.(Blue,Green)&order=name.asc", kUserB);
  // Blue was inserted as #0000ff in the first step and now reads #000080, so the conflicting row
  // was overwritten. Ordering by name makes the comparison independent of storage order.
  EXPECT_EQ(blues.body, json::parse(R"([{"color":"#000080"},{"color":"#00ff00"}])"));
}

TEST_F(RestEndToEnd, NumbersKeepEveryDigit) {
  // More digits than a double holds: the body is bound as sent, so numeric stores all of them.
  const std::string minutes = "12345678901234567890.123456789012345";
  // callRaw is needed because the value has 35 significant digits and a double keeps about 17.
  // Passing it through a json object would round it before it was sent.
  auto stored = callRaw("POST", "/rest/v1/notes?select=minutes", kUserB,
                        R"({"title":"precise","minutes":)" + minutes + "}", kReturnRow);
  ASSERT_EQ(stored.status, 201) << stored.body.dump();
  // The client is used directly because Answer holds parsed JSON, which would round the digits on
  // the way back. Comparing the raw response text is the only way to see all of them.
  auto client = server_->client();
  auto res = client.Get("/rest/v1/notes?select=minutes&title=eq.precise",
                        {{"apikey", server_->context().config.anonKey},
                         {"Authorization", "Bearer " + userToken(kUserB)}});
  ASSERT_TRUE(res);
  EXPECT_EQ(res->body, "[{\"minutes\":" + minutes + "}]");
  auto updated = callRaw("PATCH", "/rest/v1/notes?title=eq.precise", kUserB,
                         R"({"minutes":0.10000000000000000001})");
  EXPECT_EQ(updated.status, 204);
  res = client.Get("/rest/v1/notes?select=minutes&title=eq.precise",
                   {{"apikey", server_->context().config.anonKey},
                    {"Authorization", "Bearer " + userToken(kUserB)}});
  ASSERT_TRUE(res);
  // In a double this value would collapse to 0.1, so the final 1 surviving shows that the update
  // path keeps the digits as well as the insert path.
  EXPECT_EQ(res->body, R"([{"minutes":0.10000000000000000001}])");
}

TEST_F(RestEndToEnd, ErrorsCarryCodeAndActionableStatus) {
  // This row has to exist before the table of cases runs, since the unique violation case inserts
  // the same name for the same user.
  ASSERT_EQ(call("POST", "/rest/v1/labels", kUserA, json{{"name", "Taken"}}).status, 201);
  // The lambda runs at once so that the id can be const. If the insert is refused, value() falls
  // back to an empty string and the ASSERT below stops the test before the id is used in any
  // filter.
  const std::string otherUsersLabel = [] {
    auto label =
        call("POST", "/rest/v1/labels?select=id", kUserB, json{{"name", "Theirs"}}, kReturnRow);
    return label.body.value("id", std::string());
  }();
  ASSERT_FALSE(otherUsersLabel.empty());

  // An empty user sends the anon key alone and a null body sends no payload, both as call defines
  // them. The what text only labels failure messages.
  struct Case {
    const char* what;
    std::string method;
    std::string target;
    std::string user;
    json body;
    int status;
    const char* code;
  };
  // Conflicts with stored rows, a duplicate key or a missing parent, give 409, and values that are
  // bad in themselves give 400. Code 42501 maps to two statuses: 401 for the anonymous caller,
  // whose role has no grant on the table, and 403 for a signed-in user whose row fails the policy.
  // pg_authid does exist in PostgreSQL but lies outside public, so it gets the same answer as a
  // table that does not exist.
  const Case cases[] = {
      {"unique violation", "POST", "/rest/v1/labels", kUserA, json{{"name", "Taken"}}, 409,
       "23505"},
      {"check violation", "POST", "/rest/v1/labels", kUserA,
       json{{"name", "Bad"}, {"color", "red"}}, 400, "23514"},
      {"not null violation", "POST", "/rest/v1/notes", kUserA, json{{"title", nullptr}}, 400,
       "23502"},
      {"foreign key violation", "POST", "/rest/v1/notes", kUserA,
       json{{"title", "x"}, {"label_id", "00000000-0000-4000-8000-000000000000"}}, 409, "23503"},
      {"malformed uuid", "GET", "/rest/v1/labels?id=eq.not-a-uuid", kUserA, nullptr, 400, "22P02"},
      {"unknown table", "GET", "/rest/v1/nothing?select=*", kUserA, nullptr, 404, "PGRST205"},
      {"table outside public", "GET", "/rest/v1/pg_authid?select=*", kUserA, nullptr, 404,
       "PGRST205"},
      {"unknown column", "GET", "/rest/v1/labels?select=id,nope", kUserA, nullptr, 400, "42703"},
      {"unknown body column", "POST", "/rest/v1/labels", kUserA, json{{"nope", 1}}, 400,
       "PGRST204"},
      {"bad filter", "GET", "/rest/v1/labels?name=equals.x", kUserA, nullptr, 400, "PGRST100"},
      {"unknown function", "POST", "/rest/v1/rpc/nothing", kUserA, json::object(), 404, "PGRST202"},
      {"anonymous write", "POST", "/rest/v1/labels", "", json{{"name", "Anon"}}, 401, "42501"},
      {"another user's id as owner", "POST", "/rest/v1/notes", kUserA,
       json{{"title", "x"}, {"owner", kUserB}}, 403, "42501"},
  };
  // The checks are EXPECTs, so one wrong case does not hide the rest. Each request is meant to
  // fail and store nothing, so the cases do not depend on their order.
  for (const auto& c : cases) {
    auto answer = call(c.method, c.target, c.user, c.body);
    EXPECT_EQ(answer.status, c.status) << c.what << ": " << answer.body.dump();
    EXPECT_EQ(answer.body.value("code", ""), c.code) << c.what << ": " << answer.body.dump();
    // Only the presence of each key is checked, since a value such as hint may well be null.
    for (const char* key : {"message", "details", "hint", "code"}) {
      EXPECT_TRUE(answer.body.contains(key)) << c.what << " lacks " << key;
    }
  }

  // Row-level security keeps users apart: B's row is invisible and untouchable for A.
  EXPECT_EQ(call("GET", "/rest/v1/labels?select=id&id=eq." + otherUsersLabel).body, json::array());
  auto stolen = call("DELETE", "/rest/v1/labels?id=eq." + otherUsersLabel + "&select=id", kUserA,
                     nullptr, {{"Prefer", "return=representation"}});
  EXPECT_EQ(stolen.body, json::array());
  // The owner still finds the row, which shows that the empty answer above meant nothing was
  // deleted and not merely that the deletion went unreported.
  EXPECT_EQ(call("GET", "/rest/v1/labels?select=id&id=eq." + otherUsersLabel, kUserB).body.size(),
            1u);

  // A tampered token never reaches the database.
  auto client = server_->client();
  std::string token = userToken(kUserA);
  token.back() = token.back() == 'A' ? 'B' : 'A';
  // call always mints a valid token for its user, so the altered one has to be sent through the
  // client directly.
  auto tampered = client.Get("/rest/v1/labels", {{"apikey", server_->context().config.anonKey},
                                                 {"Authorization", "Bearer " + token}});
  ASSERT_TRUE(tampered);
  EXPECT_EQ(tampered->status, 401);
}

}  // namespace
}  // namespace veltumo
