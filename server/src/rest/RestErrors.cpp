/*
 * Builds the error answers for common refusals of the data interface, one function for each kind.
 * Every function returns an HttpError filled in the order status, code, message, details, hint,
 * with an empty string where there is nothing to say. The functions keep no state; callers wrap
 * the value with fail() and pass it up.
 */
#include "rest/RestErrors.h"

namespace veltumo::rest {
namespace {

// Shared by the row limit and the byte limit, because the same remedy helps with both.
constexpr const char* kNarrowHint = "Narrow the filters, or read in pages with limit and offset";

}  // namespace

HttpError parseError(const std::string& message, const std::string& details) {
  return HttpError{400, "PGRST100", message, details, ""};
}

HttpError invalidBody(const std::string& details) {
  return HttpError{400, "PGRST102", "Empty or invalid json", details, ""};
}

HttpError unknownRelation(const std::string& relation) {
  return HttpError{404, "PGRST205",
                   "Could not find the table 'public." + relation + "' in the schema cache", "",
                   ""};
}

// Both names appear only in the message text, so they are not quoted as SQL identifiers.
HttpError unknownColumn(const std::string& relation, const std::string& column) {
  return HttpError{400, "42703", "column " + relation + "." + column + " does not exist", "", ""};
}

HttpError unknownBodyColumn(const std::string& relation, const std::string& column) {
  return HttpError{
      400, "PGRST204",
      "Could not find the '" + column + "' column of '" + relation + "' in the schema cache", "",
      ""};
}

// Zero rows fail a single-object request just as two do, so `rows` may be 0 here.
HttpError notSingleObject(long rows) {
  return HttpError{406, "PGRST116", "Cannot coerce the result to a single JSON object",
                   "The result contains " + std::to_string(rows) + " rows", ""};
}

HttpError embedCycle(const std::string& relation) {
  return HttpError{400, "PGRST100", "'" + relation + "' is embedded inside its own embedding",
                   "An embedded resource may not repeat a table already on its path",
                   "Read the table once, at its first place in 'select'"};
}

HttpError tooManyRows(std::int64_t maxRows) {
  return HttpError{400, "54000",
                   "The answer would hold more than " + std::to_string(maxRows) + " rows",
                   "One answer holds at most " + std::to_string(maxRows) + " rows", kNarrowHint};
}

HttpError answerTooLarge(std::int64_t maxBytes) {
  return HttpError{400, "54000",
                   "The answer would be larger than " + std::to_string(maxBytes) + " bytes",
                   "One answer holds at most " + std::to_string(maxBytes) + " bytes of JSON",
                   kNarrowHint};
}

}  // namespace veltumo::rest
