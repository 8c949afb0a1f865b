#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/Result.h"
#include "db/PgConnection.h"

namespace veltumo {

struct StoredObject {
  std::string data;
  std::string etag;
  std::string contentType;
};

// The avatars bucket in storage.objects. The caller runs these inside a request transaction, so
// row-level security applies to whoever the request is.

// Object name of a user's avatar, or nothing when `userId` is not a canonical lower-case UUID.
std::optional<std::string> avatarObjectName(std::string_view userId);

// Inserts or replaces the user's avatar image.
Result<void, PgError> putAvatar(PgConnection& conn,
                                const std::string& userId,
                                std::string_view webpBytes);

// Removes the user's avatar image (no error when there is none).
Result<void, PgError> deleteAvatar(PgConnection& conn, const std::string& userId);

// Reads an avatar object by its name ("<user id>.webp").
Result<std::optional<StoredObject>, PgError> readAvatar(PgConnection& conn,
                                                        const std::string& objectName);

}  // namespace veltumo
