#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct pg_result;

namespace veltumo {

// One query's rows. Values are text (or raw bytes when the query asked for binary results);
// SQL NULL is std::nullopt.
class PgResult {
 public:
  PgResult() = default;
  explicit PgResult(pg_result* raw);

  int rows() const;
  int columns() const;
  std::string columnName(int column) const;
  std::vector<std::string> columnNames() const;
  int columnIndex(std::string_view name) const;  // -1 when absent

  std::optional<std::string> value(int row, int column) const;
  std::optional<std::string> value(int row, std::string_view column) const;
  bool isNull(int row, int column) const;
  // Rows touched by INSERT/UPDATE/DELETE (0 for other statements).
  long affectedRows() const;
  // The command tag, e.g. "INSERT 0 1" or "ROLLBACK".
  std::string commandStatus() const;

 private:
  struct Deleter {
    void operator()(pg_result* raw) const;
  };
  std::shared_ptr<pg_result> raw_;
};

}  // namespace veltumo
