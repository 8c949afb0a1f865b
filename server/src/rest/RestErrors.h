#pragma once

#include <cstdint>
#include <string>

#include "common/Result.h"

namespace veltumo::rest {

// The error answers this interface produces itself, shaped and coded the way PostgREST clients
// expect ({message, details, hint, code}).

// 400 PGRST100: the query string does not parse.
HttpError parseError(const std::string& message, const std::string& details = "");
// 400 PGRST102: the body is not the JSON the operation needs.
HttpError invalidBody(const std::string& details = "");
// 404 PGRST205: no such table or view in schema public.
HttpError unknownRelation(const std::string& relation);
// 400 42703: a column of a select, filter or order that the relation does not have.
HttpError unknownColumn(const std::string& relation, const std::string& column);
// 400 PGRST204: a column of a written body that the relation does not have.
HttpError unknownBodyColumn(const std::string& relation, const std::string& column);
// 406 PGRST116: a single object was asked for and the result has `rows` rows.
HttpError notSingleObject(long rows);
// 400 PGRST100: an embed names a table already on its own path.
HttpError embedCycle(const std::string& relation);
// 400 54000: a read would answer more rows or bytes than one answer may hold.
HttpError tooManyRows(std::int64_t maxRows);
HttpError answerTooLarge(std::int64_t maxBytes);

}  // namespace veltumo::rest
