/*
 * Keeps one WebP image per user as a row of storage.objects, found by bucket and object name.
 * Writes and deletes build the name in SQL from the user id, while reads take a finished name,
 * which avatarObjectName produces in the same form. Database errors go up to the caller unchanged,
 * and a missing row is a normal result.
 */
#include "storage/AvatarStore.h"

#include <cctype>

namespace veltumo {

std::optional<std::string> avatarObjectName(std::string_view userId) {
  if (userId.size() != 36) {
    return std::nullopt;
  }
  for (std::size_t i = 0; i < userId.size(); ++i) {
    const char c = userId[i];
    // The dashes split the 36 characters into groups of 8-4-4-4-12. Upper-case digits are refused
    // because PostgreSQL prints a uuid in lower case, so no stored name has them.
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? c != '-'
             : !(std::isdigit(static_cast<unsigned char>(c)) || (c >= 'a' && c <= 'f'))) {
      return std::nullopt;
    }
  }
  return std::string(userId) + ".webp";
}

Result<void, PgError> putAvatar(PgConnection& conn,
                                const std::string& userId,
                                std::string_view webpBytes) {
  // Casting to uuid and back to text gives the same spelling that avatarObjectName accepts. A
  // second upload hits the conflict clause and updates the existing row.
  auto stored = conn.exec(
      "insert into storage.objects (bucket_id, name, owner, content_type, data) "
      "values ('avatars', $1::uuid::text || '.webp', $1::uuid, 'image/webp', $2::bytea) "
      "on conflict (bucket_id, name) do update "
      "set data = excluded.data, content_type = excluded.content_type, updated_at = now()",
      {userId, toByteaHex(webpBytes)});
  if (!stored) {
    return fail(std::move(stored).error());
  }
  return {};
}

Result<void, PgError> deleteAvatar(PgConnection& conn, const std::string& userId) {
  auto removed = conn.exec(
      "delete from storage.objects where bucket_id = 'avatars' and name = $1::uuid::text || "
      "'.webp'",
      {userId});
  if (!removed) {
    return fail(std::move(removed).error());
  }
  return {};
}

Result<std::optional<StoredObject>, PgError> readAvatar(PgConnection& conn,
                                                        const std::string& objectName) {
  // Binary results hand the image bytes over as they are (text columns stay plain text).
  auto found = conn.exec(
      "select data, etag, content_type from storage.objects "
      "where bucket_id = 'avatars' and name = $1",
      {objectName}, PgResultFormat::Binary);
  if (!found) {
    return fail(std::move(found).error());
  }
  // Callers have two things to test: the Result for a failed query, then the optional for an
  // absent image.
  if (found->rows() == 0) {
    return std::optional<StoredObject>();
  }
  return std::optional<StoredObject>(StoredObject{found->value(0, 0).value_or(""),
                                                  found->value(0, 1).value_or(""),
                                                  found->value(0, 2).value_or("image/webp")});
}

}  // namespace veltumo
