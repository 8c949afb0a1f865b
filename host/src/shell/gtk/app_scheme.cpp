/*
 * Answers the web views' requests for the app's scheme from files in an embedded resource bundle.
 * Registration installs serve as the handler and passes it the bundle as user data. serve checks
 * the address, maps its path to an asset and looks that up, falling back to the entry page, then
 * finishes the request with either the bytes or an error.
 */
#include "shell/gtk/app_scheme.h"

#include <string>

#include "core/app_assets.h"
#include "core/url_policy.h"

namespace veltumo {

namespace {

// Returns a reference the caller must release, or null when the bundle has no such file.
GBytes* lookup(GResource* bundle, const std::string& assetPath) {
  const std::string name = std::string(kUiResourcePrefix) + assetPath;
  return g_resource_lookup_data(bundle, name.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
}

void finishWithError(WebKitURISchemeRequest* request, const char* message) {
  GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, message);
  // WebKit does not take over the error, so it is freed here.
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

void serve(WebKitURISchemeRequest* request, gpointer data) {
  auto* bundle = static_cast<GResource*>(data);
  if (!isAppPageUrl(webkit_uri_scheme_request_get_uri(request))) {
    finishWithError(request, "unknown app address");
    return;
  }
  auto assetPath = assetPathFor(webkit_uri_scheme_request_get_path(request));
  if (!assetPath) {
    finishWithError(request, "address outside the app");
    return;
  }
  // The fallback below also changes assetPath, so that the content type chosen later fits the
  // entry page and not the missing file.
  GBytes* bytes = lookup(bundle, *assetPath);
  if (bytes == nullptr) {
    // The single-page app routes every other path itself.
    assetPath = kAppEntryAsset;
    bytes = lookup(bundle, *assetPath);
  }
  if (bytes == nullptr) {
    finishWithError(request, "the UI bundle has no index.html");
    return;
  }
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  const std::string type = contentTypeFor(*assetPath);
  webkit_uri_scheme_response_set_content_type(response, type.c_str());
  webkit_uri_scheme_request_finish_with_response(request, response);
  // The response holds its own reference to the stream, and the stream to the bytes, so the local
  // ones can go while WebKit is still reading.
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

}  // namespace

void registerAppScheme(WebKitWebContext* context, GResource* bundle) {
  webkit_web_context_register_uri_scheme(context, kAppScheme, serve, bundle, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kAppScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kAppScheme);
}

}  // namespace veltumo
