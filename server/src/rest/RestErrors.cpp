#include "rest/RestErrors.h"

namespace veltumo::rest {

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

HttpError unknownColumn(const std::string& relation, const std::string& column) {
  return HttpError{400, "42703", "column " + relation + "." + column + " does not exist", "", ""};
}

HttpError unknownBodyColumn(const std::string& relation, const std::string& column) {
  return HttpError{
      400, "PGRST204",
      "Could not find the '" + column + "' column of '" + relation + "' in the schema cache", "",
      ""};
}

HttpError notSingleObject(long rows) {
  return HttpError{406, "PGRST116", "Cannot coerce the result to a single JSON object",
                   "The result contains " + std::to_string(rows) + " rows", ""};
}

}  // namespace veltumo::rest
