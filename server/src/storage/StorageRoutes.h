#pragma once

#include "http/HttpRouter.h"
#include "http/ServerContext.h"

namespace veltumo {

// Public object reads:
//   /storage/v1/object/public/avatars/<user id>.webp  from storage.objects (ETag, Cache-Control)
//   /storage/v1/object/public/sounds/<path>           from config.soundsDir (Range requests too)
//   /storage/v1/object/public/sounds/index.json       the bucket's listing (see SoundListing.h)
// Anything else under /storage/v1 answers 404 JSON.
void registerStorageRoutes(HttpRouter& server, ServerContext& context);

}  // namespace veltumo
