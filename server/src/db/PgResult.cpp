/*
 * Wraps a libpq result so that callers read rows, columns and the command tag without freeing
 * anything themselves. Copies share one underlying result, which is cleared when the last copy
 * goes. A wrapper holding no result reads as zero rows and columns, and both value lookups pass
 * through isNull before they touch libpq.
 */
#include "db/PgResult.h"

#include <libpq-fe.h>

#include <cstdlib>

namespace veltumo {

void PgResult::Deleter::operator()(pg_result* raw) const {
  PQclear(raw);
}

PgResult::PgResult(pg_result* raw) : raw_(raw, Deleter{}) {}

int PgResult::rows() const {
  return raw_ ? PQntuples(raw_.get()) : 0;
}

int PgResult::columns() const {
  return raw_ ? PQnfields(raw_.get()) : 0;
}

std::string PgResult::columnName(int column) const {
  const char* name = raw_ ? PQfname(raw_.get(), column) : nullptr;
  return name ? name : "";
}

std::vector<std::string> PgResult::columnNames() const {
  std::vector<std::string> names;
  for (int c = 0; c < columns(); ++c) {
    names.push_back(columnName(c));
  }
  return names;
}

int PgResult::columnIndex(std::string_view name) const {
  for (int c = 0; c < columns(); ++c) {
    if (columnName(c) == name) {
      return c;
    }
  }
  return -1;
}

// A position out of range counts as NULL, so the -1 that columnIndex gives for an unknown name
// does too.
bool PgResult::isNull(int row, int column) const {
  return !raw_ || row < 0 || row >= rows() || column < 0 || column >= columns() ||
         PQgetisnull(raw_.get(), row, column) != 0;
}

std::optional<std::string> PgResult::value(int row, int column) const {
  if (isNull(row, column)) {
    return std::nullopt;
  }
  // The explicit length keeps zero bytes, which binary results can contain.
  return std::string(PQgetvalue(raw_.get(), row, column),
                     static_cast<std::size_t>(PQgetlength(raw_.get(), row, column)));
}

std::optional<std::string> PgResult::value(int row, std::string_view column) const {
  return value(row, columnIndex(column));
}

long PgResult::affectedRows() const {
  const char* tuples = raw_ ? PQcmdTuples(raw_.get()) : nullptr;
  return tuples && *tuples ? std::strtol(tuples, nullptr, 10) : 0;
}

std::string PgResult::commandStatus() const {
  const char* status = raw_ ? PQcmdStatus(raw_.get()) : nullptr;
  return status ? status : "";
}

}  // namespace veltumo
