/*
 * Reads and writes the accounts in auth.users and their sign-in identities in auth.identities, and
 * checks the text forms of addresses and ids. Every query passes its values as parameters, and a
 * database failure comes back as PgError; a missing row is an empty optional in the lookups but no
 * error in the plain updates. Nothing here opens a transaction, so callers that need several
 * statements to hold together must supply one. Two columns steer the password rules:
 * email_confirmed_at says the account is confirmed, and email_unproven says this happened without
 * proof.
 */
#include "auth/UserStore.h"

#include <algorithm>
#include <cctype>

namespace veltumo::auth {
namespace {

// Reads row 0, so callers must first rule out an empty result. The hash stays optional to keep "no
// password" distinct, and the booleans arrive as PostgreSQL's text "t" or "f", with anything else
// read as false.
UserRow toUserRow(const PgResult& r) {
  UserRow row;
  row.id = r.value(0, "id").value_or("");
  row.email = r.value(0, "email").value_or("");
  row.passwordHash = r.value(0, "encrypted_password");
  row.emailConfirmed = r.value(0, "confirmed").value_or("f") == "t";
  row.emailUnproven = r.value(0, "email_unproven").value_or("f") == "t";
  return row;
}

// Both lookups append their where clause directly, so the trailing space is needed. toUserRow
// reads these columns by name, including the computed "confirmed".
constexpr const char* kUserColumns =
    "select id::text, email, encrypted_password, email_confirmed_at is not null as confirmed, "
    "email_unproven from auth.users ";

}  // namespace

std::string normalizeEmail(std::string_view email) {
  // Only the view shrinks; the caller's text is untouched. The casts matter because isspace is
  // undefined for negative char values.
  while (!email.empty() && std::isspace(static_cast<unsigned char>(email.front()))) {
    email.remove_prefix(1);
  }
  while (!email.empty() && std::isspace(static_cast<unsigned char>(email.back()))) {
    email.remove_suffix(1);
  }
  // Measured after trimming, so outer spaces do not count towards the 254 bytes.
  if (email.empty() || email.size() > 254) {
    return "";
  }
  std::string out;
  for (unsigned char c : email) {
    // Refuses spaces and control characters inside the address, along with characters that have a
    // meaning of their own in mail headers, such as the comma that separates recipients.
    if (c <= 0x20 || c == 0x7f || c == '<' || c == '>' || c == ',' || c == ';' || c == '"' ||
        c == '\\') {
      return "";
    }
    out.push_back(static_cast<char>(std::tolower(c)));
  }
  const auto at = out.find('@');
  // The second find starts after the first "@", so a second one anywhere is refused.
  if (at == std::string::npos || at == 0 || out.find('@', at + 1) != std::string::npos) {
    return "";
  }
  const std::string domain = out.substr(at + 1);
  const auto dot = domain.find('.');
  // Only the first dot is tested for position: ".com" fails with dot 0, "com." fails on its last
  // character, and "mail.com" passes.
  if (domain.empty() || dot == std::string::npos || dot == 0 || domain.back() == '.') {
    return "";
  }
  return out;
}

bool looksLikeUuid(std::string_view text) {
  if (text.size() != 36) {
    return false;
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The dashes follow from the group lengths: 8, then 8+1+4 = 13, 18 and 23, which leaves 12
    // digits up to 36. Hex digits of either case pass.
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) {
      return false;
    }
  }
  return true;
}

Result<std::optional<UserRow>, PgError> findUserByEmail(PgConnection& conn,
                                                        const std::string& email) {
  // Lower-cases both sides, so rows stored with capitals are found as well.
  auto r = conn.exec(std::string(kUserColumns) + "where lower(email) = lower($1)", {email});
  if (!r) {
    return fail(std::move(r).error());
  }
  if (r->rows() == 0) {
    return std::optional<UserRow>{};
  }
  return std::optional<UserRow>{toUserRow(*r)};
}

Result<std::optional<UserRow>, PgError> findUserById(PgConnection& conn, const std::string& id) {
  auto r = conn.exec(std::string(kUserColumns) + "where id = $1::uuid", {id});
  if (!r) {
    return fail(std::move(r).error());
  }
  if (r->rows() == 0) {
    return std::optional<UserRow>{};
  }
  return std::optional<UserRow>{toUserRow(*r)};
}

// Needs a surrounding transaction: if the identity insert fails after the user insert, the user
// would otherwise remain without an identity. A unique violation reaches the caller with its
// sqlstate, which sign-up uses to detect a taken address.
Result<std::string, PgError> createUser(PgConnection& conn, const NewUser& user) {
  const nlohmann::json appMetadata = {{"provider", user.provider}, {"providers", {user.provider}}};
  // The case has no else branch, so an unconfirmed user gets a null confirmation time.
  auto r = conn.exec(
      "insert into auth.users (email, encrypted_password, email_confirmed_at, raw_user_meta_data, "
      "raw_app_meta_data, email_unproven) values ($1, $2, case when $3::boolean then now() end, "
      "$4::jsonb, $5::jsonb, $6::boolean) returning id::text",
      {user.email, user.passwordHash, user.confirmed ? "true" : "false", user.userMetadata.dump(),
       appMetadata.dump(), user.emailUnproven ? "true" : "false"});
  if (!r) {
    return fail(std::move(r).error());
  }
  std::string id = r->value(0, 0).value_or("");
  nlohmann::json identityData = user.identityData;
  // The e-mail provider has no subject of its own, so the new id serves as one. That is why the
  // user is inserted first.
  const std::string providerId = user.providerId.empty() ? id : user.providerId;
  // For e-mail the identity data is filled in here from the new row; for other providers it is
  // stored as the caller gave it.
  if (user.provider == "email") {
    identityData["sub"] = id;
    identityData["email"] = user.email;
    identityData["email_verified"] = user.confirmed;
  }
  auto identity = conn.exec(
      "insert into auth.identities (user_id, provider, provider_id, identity_data, email, "
      "last_sign_in_at) values ($1::uuid, $2, $3, $4::jsonb, $5, now())",
      {id, user.provider, providerId, identityData.dump(), user.email});
  if (!identity) {
    return fail(std::move(identity).error());
  }
  return id;
}

Result<void, PgError> linkIdentity(PgConnection& conn,
                                   const std::string& userId,
                                   const std::string& provider,
                                   const std::string& providerId,
                                   const nlohmann::json& identityData) {
  // On a conflict only the data and times are refreshed. user_id is not in the update list, so an
  // identity stays with the user it was first linked to.
  auto r = conn.exec(
      "insert into auth.identities (user_id, provider, provider_id, identity_data, email, "
      "last_sign_in_at) values ($1::uuid, $2, $3, $4::jsonb, $4::jsonb ->> 'email', now()) "
      "on conflict (provider, provider_id) do update set identity_data = excluded.identity_data, "
      "last_sign_in_at = now(), updated_at = now()",
      {userId, provider, providerId, identityData.dump()});
  if (!r) {
    return fail(std::move(r).error());
  }
  // The "?" test keeps the list free of duplicates: ["email"] plus "x" becomes ["email", "x"], and
  // a second call matches no row, which is not an error.
  auto app = conn.exec(
      "update auth.users set raw_app_meta_data = jsonb_set(raw_app_meta_data, '{providers}', "
      "coalesce(raw_app_meta_data -> 'providers', '[]'::jsonb) || to_jsonb($2::text)), "
      "updated_at = now() where id = $1::uuid and not coalesce(raw_app_meta_data -> 'providers', "
      "'[]'::jsonb) ? $2",
      {userId, provider});
  if (!app) {
    return fail(std::move(app).error());
  }
  return {};
}

Result<std::optional<std::string>, PgError> findUserByIdentity(PgConnection& conn,
                                                               const std::string& provider,
                                                               const std::string& providerId) {
  auto r = conn.exec(
      "select user_id::text from auth.identities where provider = $1 and provider_id = $2",
      {provider, providerId});
  if (!r) {
    return fail(std::move(r).error());
  }
  if (r->rows() == 0) {
    return std::optional<std::string>{};
  }
  return std::optional<std::string>{r->value(0, 0).value_or("")};
}

Result<void, PgError> confirmEmail(PgConnection& conn, const std::string& userId) {
  // coalesce keeps the first confirmation time, so confirming again does not move it.
  auto r = conn.exec(
      "update auth.users set email_confirmed_at = coalesce(email_confirmed_at, now()), "
      "updated_at = now() where id = $1::uuid",
      {userId});
  if (!r) {
    return fail(std::move(r).error());
  }
  // The identity holds its own copy of the verified state, which clients see through loadUserJson,
  // so it has to change along with the user row. "||" overwrites that one key and keeps the rest.
  auto identity = conn.exec(
      "update auth.identities set identity_data = identity_data || "
      "'{\"email_verified\": true}'::jsonb, updated_at = now() "
      "where user_id = $1::uuid and provider = 'email'",
      {userId});
  if (!identity) {
    return fail(std::move(identity).error());
  }
  return {};
}

Result<void, PgError> markEmailUnproven(PgConnection& conn, const std::string& userId) {
  auto r = conn.exec("update auth.users set email_unproven = true where id = $1::uuid", {userId});
  if (!r) {
    return fail(std::move(r).error());
  }
  return {};
}

// The order matters: the first update reads email_unproven, which the last one clears. It also
// looks for a null email_confirmed_at, which confirmEmail would fill, so after that call an
// unconfirmed account's password would no longer be dropped.
Result<bool, PgError> acceptEmailProof(PgConnection& conn, const std::string& userId) {
  auto dropped = conn.exec(
      "update auth.users set encrypted_password = null, updated_at = now() "
      "where id = $1::uuid and encrypted_password is not null "
      "and (email_unproven or email_confirmed_at is null) returning id",
      {userId});
  if (!dropped) {
    return fail(std::move(dropped).error());
  }
  // No row means there was no password or it was set on a proven address; the sessions then stay.
  if (dropped->rows() > 0) {
    // Whoever set that password may be signed in with it: those sessions end too.
    if (auto ended = conn.exec("delete from auth.sessions where user_id = $1::uuid", {userId});
        !ended) {
      return fail(std::move(ended).error());
    }
  }
  auto proven = conn.exec(
      "update auth.users set email_unproven = false where id = $1::uuid and email_unproven",
      {userId});
  if (!proven) {
    return fail(std::move(proven).error());
  }
  return dropped->rows() > 0;
}

Result<void, PgError> setPasswordHash(PgConnection& conn,
                                      const std::string& userId,
                                      const std::string& hash) {
  auto r = conn.exec(
      "update auth.users set encrypted_password = $2, updated_at = now() where id = $1::uuid",
      {userId, hash});
  if (!r) {
    return fail(std::move(r).error());
  }
  return {};
}

Result<bool, PgError> mergeUserMetadata(PgConnection& conn,
                                        const std::string& userId,
                                        const nlohmann::json& changes,
                                        std::size_t maxBytes) {
  // The merge drops the keys whose new value is null.
  auto r = conn.exec(
      "update auth.users u set raw_user_meta_data = m.merged, updated_at = now() from "
      "(select coalesce(jsonb_object_agg(e.key, e.value), '{}'::jsonb) as merged "
      "from auth.users x, jsonb_each(x.raw_user_meta_data || $2::jsonb) e "
      "where x.id = $1::uuid and e.value <> 'null'::jsonb) m "
      "where u.id = $1::uuid and octet_length(m.merged::text) <= $3::integer returning u.id",
      {userId, changes.dump(), std::to_string(maxBytes)});
  if (!r) {
    return fail(std::move(r).error());
  }
  // False also when no user has this id; callers read it as too large, so they must know that the
  // user exists.
  return r->rows() > 0;
}

Result<void, PgError> markSentAt(PgConnection& conn, const std::string& userId, bool recovery) {
  auto r = conn.exec(recovery ? "update auth.users set recovery_sent_at = now() where id = $1::uuid"
                              : "update auth.users set confirmation_sent_at = now() "
                                "where id = $1::uuid",
                     {userId});
  if (!r) {
    return fail(std::move(r).error());
  }
  return {};
}

Result<std::optional<nlohmann::json>, PgError> loadUserJson(PgConnection& conn,
                                                            const std::string& userId) {
  // PostgreSQL builds the whole object in one statement, so the user and its identities come from
  // the same snapshot. Times not yet set appear as JSON null, and a user without identities gets
  // an empty array instead of null.
  auto r = conn.exec(
      "select jsonb_build_object("
      "'id', u.id, 'aud', 'authenticated', 'role', u.role, 'email', coalesce(u.email, ''), "
      "'email_confirmed_at', u.email_confirmed_at, 'phone', '', "
      "'confirmed_at', u.email_confirmed_at, 'confirmation_sent_at', u.confirmation_sent_at, "
      "'recovery_sent_at', u.recovery_sent_at, 'last_sign_in_at', u.last_sign_in_at, "
      "'app_metadata', u.raw_app_meta_data, 'user_metadata', u.raw_user_meta_data, "
      "'identities', coalesce((select jsonb_agg(jsonb_build_object("
      "'identity_id', i.id, 'id', i.provider_id, 'user_id', i.user_id, "
      "'identity_data', i.identity_data, 'provider', i.provider, "
      "'last_sign_in_at', i.last_sign_in_at, 'created_at', i.created_at, "
      "'updated_at', i.updated_at, 'email', i.email) order by i.created_at) "
      "from auth.identities i where i.user_id = u.id), '[]'::jsonb), "
      "'created_at', u.created_at, 'updated_at', u.updated_at, 'is_anonymous', false)::text "
      "from auth.users u where u.id = $1::uuid",
      {userId});
  if (!r) {
    return fail(std::move(r).error());
  }
  if (r->rows() == 0) {
    return std::optional<nlohmann::json>{};
  }
  return std::optional<nlohmann::json>{nlohmann::json::parse(r->value(0, 0).value_or("null"))};
}

}  // namespace veltumo::auth
