// The collections log statement of the collections window, word for word,
// with :pDataIncep as libpq's $1. Tests run it to check what the reference
// database gives the log view.
#pragma once

#include "collections/rules/log_statement.h"

#include <string>

namespace dbf {

inline const std::string& logViewSql() {
    static const std::string sql = collections::logStatementWithStart("$1");
    return sql;
}
inline const char* const kLogViewSql = logViewSql().c_str();

}  // namespace dbf
