#pragma once

#include "http/HttpRouter.h"
#include "http/ServerContext.h"

namespace veltumo {

// /functions/v1/manage-avatar for the signed-in user:
//   POST with the WebP bytes as the body stores the image,
//   DELETE removes it.
// The image and the profile's has_avatar/avatar_version change in one transaction run as the
// user. Success answers 200 {"profile": {...}}; a failure answers a 4xx/5xx {"error": CODE,
// "message": text}.
void registerFunctionRoutes(HttpRouter& server, ServerContext& context);

}  // namespace veltumo
