/*
 * Turns one REST request into one SQL statement, and the result of that statement into an HTTP
 * answer. prepareRestRequest makes the checks that need no database (method, schema profile, media
 * type, query string, target, body) and hands the rest to the statement builders.
 * executeRestRequest runs the prepared statement and reads the columns body, page, total and bytes
 * by name, so the builders' column names and this code must change together. PreparedRequest
 * carries what the second step needs, and the request itself is not passed on.
 */
#include "rest/RestHandler.h"

#include <algorithm>
#include <cctype>

#include <nlohmann/json.hpp>

#include "rest/PgErrorStatus.h"
#include "rest/QueryParser.h"
#include "rest/RestErrors.h"

namespace veltumo::rest {
namespace {

constexpr const char* kJsonType = "application/json; charset=utf-8";
constexpr const char* kObjectType = "application/vnd.pgrst.object+json; charset=utf-8";

std::string lowered(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Strips spaces and tabs from both ends only: " a b " gives "a b", and a blank text gives an empty
// string.
std::string trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) {
    return {};
  }
  const auto last = text.find_last_not_of(" \t");
  return std::string(text.substr(first, last - first + 1));
}

struct Preferences {
  bool returnRepresentation = false;
  bool countExact = false;
  bool missingDefault = false;
  Resolution resolution = Resolution::None;
};

// Prefer: return=representation, count=exact, missing=default, resolution=...; unknown
// preferences are ignored, as the header allows.
Preferences parsePrefer(std::string_view header) {
  Preferences prefs;
  std::size_t start = 0;
  // The last token has no comma after it, so `comma` becomes the header size and `start` then
  // moves one past it, which ends the loop. An empty header makes one pass with an empty token
  // that matches nothing.
  while (start <= header.size()) {
    auto comma = header.find(',', start);
    if (comma == std::string_view::npos) {
      comma = header.size();
    }
    const std::string token = lowered(trimmed(header.substr(start, comma - start)));
    // When a header names two values of one preference, the later one wins:
    // "return=representation, return=minimal" ends as minimal.
    if (token == "return=representation") {
      prefs.returnRepresentation = true;
    } else if (token == "return=minimal" || token == "return=headers-only") {
      prefs.returnRepresentation = false;
    } else if (token == "count=exact" || token == "count=planned" || token == "count=estimated") {
      prefs.countExact = true;  // an exact count is always a correct estimate
    } else if (token == "missing=default") {
      prefs.missingDefault = true;
    } else if (token == "resolution=merge-duplicates") {
      prefs.resolution = Resolution::MergeDuplicates;
    } else if (token == "resolution=ignore-duplicates") {
      prefs.resolution = Resolution::IgnoreDuplicates;
    }
    start = comma + 1;
  }
  return prefs;
}

// True for the single-object media type; an error for media types this interface cannot give.
Result<bool, HttpError> wantsSingleObject(const std::string& accept) {
  const std::string value = lowered(accept);
  // Tested before the plain JSON types, so a header listing both the object type and
  // application/json selects the single object.
  if (value.find("application/vnd.pgrst.object") != std::string::npos) {
    return true;
  }
  if (value.empty() || value.find("*/*") != std::string::npos ||
      value.find("application/json") != std::string::npos ||
      value.find("application/*") != std::string::npos) {
    return false;
  }
  return fail(
      HttpError{406, "PGRST107", "None of these media types are available: " + accept, "", ""});
}

Result<nlohmann::json, HttpError> parseBody(const std::string& body, bool emptyIsObject) {
  if (trimmed(body).empty()) {
    if (emptyIsObject) {
      return nlohmann::json::object();
    }
    return fail(invalidBody());
  }
  // The last argument turns exceptions off; malformed text comes back as a discarded value, which
  // the next test turns into a 400.
  auto parsed = nlohmann::json::parse(body, nullptr, false);
  if (parsed.is_discarded()) {
    return fail(invalidBody("the body is not valid JSON"));
  }
  return parsed;
}

std::string contentRange(std::int64_t offset, long rows, const std::optional<std::string>& total) {
  const std::string totalText = total ? *total : "*";
  if (rows <= 0) {
    return "*/" + totalText;
  }
  return std::to_string(offset) + "-" + std::to_string(offset + rows - 1) + "/" + totalText;
}

// A NULL column or text that is not a number counts as 0, so callers need no error path of their
// own.
long parseLong(const std::optional<std::string>& text) {
  if (!text) {
    return 0;
  }
  try {
    return std::stol(*text);
  } catch (const std::exception&) {
    return 0;
  }
}

}  // namespace

Result<PreparedRequest, HttpError> prepareRestRequest(const SchemaCatalog& catalog,
                                                      const RestRequest& request,
                                                      const ReadLimits& limits) {
  PreparedRequest prepared;
  prepared.method = request.method;
  prepared.limits = limits;
  const bool reading = request.method == "GET" || request.method == "HEAD";
  if (!reading && request.method != "POST" && request.method != "PATCH" &&
      request.method != "DELETE") {
    return fail(HttpError{405, "PGRST117", "Unsupported HTTP method: " + request.method, "", ""});
  }

  // Reads name their schema in the accept header and writes in the content header; the other
  // header is not looked at.
  const std::string& profile = reading ? request.acceptProfile : request.contentProfile;
  if (!profile.empty() && profile != "public") {
    return fail(HttpError{406, "PGRST106", "Invalid schema: " + profile, "",
                          "Only the following schemas are exposed: public"});
  }
  prepared.echoProfile = !profile.empty();

  auto single = wantsSingleObject(request.accept);
  if (!single) {
    return fail(single.error());
  }
  prepared.single = *single;
  prepared.head = request.method == "HEAD";
  const Preferences prefs = parsePrefer(request.prefer);
  prepared.countExact = prefs.countExact;

  auto query = parseQueryString(request.query);
  if (!query) {
    return fail(query.error());
  }

  // Function calls branch off before the relation lookup, so a path starting with "rpc/" never
  // reaches the catalogue's tables and views.
  if (request.path.rfind("rpc/", 0) == 0) {
    const std::string name = request.path.substr(4);
    if (request.method != "POST") {
      return fail(HttpError{405, "PGRST101", "Only POST is supported for function calls", "", ""});
    }
    if (name.empty() || name.find('/') != std::string::npos) {
      return fail(HttpError{404, "PGRST202",
                            "Could not find the function public." + name + " in the schema cache",
                            "", ""});
    }
    auto args = parseBody(request.body, true);
    if (!args) {
      return fail(args.error());
    }
    // The original text goes along with the parsed arguments, so the database reads the numbers as
    // the client wrote them. A blank body has no JSON text to bind, and the empty view tells the
    // builder to write out the parsed object instead.
    auto rpc = buildRpcStatement(catalog, name, *args, prepared.single,
                                 trimmed(request.body).empty() ? std::string_view() : request.body);
    if (!rpc) {
      return fail(rpc.error());
    }
    prepared.kind = PreparedRequest::Kind::Rpc;
    prepared.rpcVoid = rpc->function->returnsVoid;
    prepared.statement = std::move(rpc->statement);
    return prepared;
  }

  const Relation* relation = catalog.relation(request.path);
  if (relation == nullptr) {
    return fail(unknownRelation(request.path));
  }

  if (reading) {
    // The empty path stands for the top-level relation. Its offset is kept only for the
    // Content-Range header; the LIMIT and OFFSET of the statement come from the builder.
    const auto root = query->modifiers.find(EmbedPath{});
    if (root != query->modifiers.end() && root->second.offset) {
      prepared.offset = *root->second.offset;
    }
    auto statement =
        buildReadStatement(catalog, *relation, *query,
                           ReadOptions{prepared.countExact, prepared.single, prepared.head, limits});
    if (!statement) {
      return fail(statement.error());
    }
    prepared.kind = PreparedRequest::Kind::Read;
    prepared.statement = std::move(*statement);
    return prepared;
  }

  const WriteOptions options{prefs.returnRepresentation, prefs.countExact, prepared.single,
                             prefs.missingDefault, prefs.resolution};
  // A placeholder value, since the result needs one before the branches below assign the real
  // statement.
  Result<Statement, HttpError> statement = Statement{};
  if (request.method == "DELETE") {
    statement = buildDeleteStatement(catalog, *relation, *query, options);
  } else {
    auto body = parseBody(request.body, false);
    if (!body) {
      return fail(body.error());
    }
    statement =
        request.method == "POST"
            ? buildInsertStatement(catalog, *relation, *query, *body, options, request.body)
            : buildUpdateStatement(catalog, *relation, *query, *body, options, request.body);
  }
  if (!statement) {
    return fail(statement.error());
  }
  prepared.kind = options.returnRepresentation ? PreparedRequest::Kind::WriteWithBody
                                               : PreparedRequest::Kind::WriteWithoutBody;
  prepared.statement = std::move(*statement);
  return prepared;
}

Result<RestResponse, HttpError> executeRestRequest(PgConnection& conn,
                                                   const PreparedRequest& prepared,
                                                   bool authenticated) {
  auto result = conn.exec(prepared.statement.sql, prepared.statement.params);
  if (!result) {
    return fail(httpErrorFromPg(result.error(), authenticated));
  }
  RestResponse response;
  if (prepared.echoProfile) {
    response.headers.emplace_back("Content-Profile", "public");
  }
  const bool posting = prepared.method == "POST";

  // Without a representation the statement returns no columns to read, so the count comes from the
  // command's affected rows. The row count can be checked only after the write has run, and the
  // error result is what makes the caller undo it.
  if (prepared.kind == PreparedRequest::Kind::WriteWithoutBody) {
    const long affected = result->affectedRows();
    if (prepared.single && affected != 1) {
      return fail(notSingleObject(affected));
    }
    const std::optional<std::string> total =
        prepared.countExact ? std::optional<std::string>(std::to_string(affected)) : std::nullopt;
    response.status = posting ? 201 : 204;
    response.headers.emplace_back(
        "Content-Range", posting ? "*/" + total.value_or("*") : contentRange(0, affected, total));
    return response;
  }

  // The remaining statements are aggregates without GROUP BY or a plain row of constants, and both
  // give exactly one row even when no data matched.
  if (result->rows() != 1) {
    return fail(HttpError{500, "PGRST000", "The generated statement answered no row", "", ""});
  }
  const std::optional<std::string> body = result->value(0, "body");
  const long page = parseLong(result->value(0, "page"));

  if (prepared.kind == PreparedRequest::Kind::Rpc) {
    // A void function has nothing to convert, so it answers 204 before the single-object test.
    if (prepared.rpcVoid) {
      response.status = 204;
      return response;
    }
    if (prepared.single && page != 1) {
      return fail(notSingleObject(page));
    }
    response.status = 200;
    response.contentType = prepared.single ? kObjectType : kJsonType;
    response.body = body.value_or("null");
    return response;
  }

  const std::optional<std::string> total = result->value(0, "total");
  // The limits come before the single-object test, so an oversized answer is reported as such. The
  // statement reads at most one row past the limit: with maxRows 1000 a page of 1001 means too
  // many. HEAD sends no rows and skips both limits.
  if (prepared.kind == PreparedRequest::Kind::Read && !prepared.head) {
    if (page > prepared.limits.maxRows) {
      return fail(tooManyRows(prepared.limits.maxRows));
    }
    if (parseLong(result->value(0, "bytes")) > prepared.limits.maxBytes) {
      return fail(answerTooLarge(prepared.limits.maxBytes));
    }
  }
  if (prepared.single && page != 1) {
    return fail(notSingleObject(page));
  }
  response.contentType = prepared.single ? kObjectType : kJsonType;
  if (!prepared.head) {
    response.body = body.value_or(prepared.single ? "null" : "[]");
  }
  if (prepared.kind == PreparedRequest::Kind::Read) {
    response.status = 200;
    // For example, 10 rows of 25 counted answer 206 with "0-9/25", while 25 of 25 answer 200.
    // Without a count the status stays 200, because nothing shows that rows are left over.
    if (total && page < parseLong(total)) {
      response.status = 206;  // a part of the counted rows
    }
    response.headers.emplace_back("Content-Range", contentRange(prepared.offset, page, total));
    return response;
  }
  response.status = posting ? 201 : 200;
  response.headers.emplace_back(
      "Content-Range", posting ? "*/" + total.value_or("*") : contentRange(0, page, total));
  return response;
}

}  // namespace veltumo::rest
