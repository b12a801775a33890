// Server-function calls: one statement, its parameters by name, its result
// held until the next execution.
#include "db/db.h"
#include "db/internal/db_internal.h"

#include <atomic>
#include <string>

namespace db {

struct StoredFunction::Result {
    detail::ResultPtr res;
};

namespace {

// Prepared statements are named per object, so that two functions of the
// same name on one connection never meet.
std::string nextPreparedName() {
    static std::atomic<unsigned long> serial{0};
    return "wpv_stmt_" + std::to_string(++serial);
}

}  // namespace

// A statement on its way: the connection is marked busy for as long as this
// lives, and every result libpq has for the statement is collected before it
// ends, on every path, so that the connection is ready for the next one.
class StoredFunction::Awaiting {
public:
    Awaiting(Connection& c, PGconn* pg) : c_(c), pg_(pg) { c_.awaiting_ = true; }
    ~Awaiting() {
        while (PGresult* r = PQgetResult(pg_)) PQclear(r);
        c_.awaiting_ = false;
    }
    Awaiting(const Awaiting&) = delete;
    Awaiting& operator=(const Awaiting&) = delete;

    // The statement's result as PQexec gives it: the last one, except that a
    // failure is kept over whatever follows it. Null when libpq has none.
    detail::ResultPtr result() {
        detail::ResultPtr kept;
        while (PGresult* r = PQgetResult(pg_)) {
            detail::ResultPtr next(r);
            if (!kept || PQresultStatus(kept.get()) != PGRES_FATAL_ERROR) kept = std::move(next);
        }
        return kept;
    }

private:
    Connection& c_;
    PGconn* pg_;
};

StoredFunction::StoredFunction(std::string name, Connection& connection, std::string sql)
    : name_(std::move(name)),
      connection_(connection),
      sql_(std::move(sql)),
      translated_(translateNamedParameters(sql_)),
      params_(translated_.names),
      preparedName_(nextPreparedName()) {}

StoredFunction::~StoredFunction() = default;

void StoredFunction::execute() {
    execute(nullptr);
}

void StoredFunction::execute(const std::function<void()>& whileRunning) {
    closeResult();
    Connection::Use use(connection_);
    PGconn* pg = use.native();
    const detail::BoundParams bound(params_);
    const int sent = prepared(pg, bound.types)
                         ? PQsendQueryPrepared(pg, preparedName_.c_str(), bound.count(), bound.values.data(),
                                               nullptr, nullptr, 0)
                         : PQsendQueryParams(pg, translated_.sql.c_str(), bound.count(), bound.types.data(),
                                             bound.values.data(), nullptr, nullptr, 0);
    if (sent == 0) throw Error(detail::connectionMessage(pg));
    detail::ResultPtr res;
    {
        Awaiting awaiting(connection_, pg);
        if (whileRunning) whileRunning();
        res = awaiting.result();
    }
    if (!res) throw Error(detail::connectionMessage(pg));
    const ExecStatusType status = PQresultStatus(res.get());
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) detail::throwResultError(res.get(), connection_, pg);
    result_ = std::make_unique<Result>(Result{std::move(res)});
}

// Whether the statement runs prepared: only while an outer Use holds the
// connection (one statement per Use would pay a round trip more for nothing).
// Prepares it when this server session has not seen it, or saw other types.
bool StoredFunction::prepared(PGconn* pg, const std::vector<unsigned int>& types) {
    if (connection_.useCount() < 2) return false;
    const long session = connection_.connectCount();
    if (preparedSession_ == session && preparedTypes_ == types) return true;
    if (preparedSession_ == session) {
        // Same session, other types: the old statement goes first.
        detail::ResultPtr gone(PQexec(pg, ("DEALLOCATE " + preparedName_).c_str()));
    }
    preparedSession_ = 0;
    detail::ResultPtr res(PQprepare(pg, preparedName_.c_str(), translated_.sql.c_str(),
                                    static_cast<int>(types.size()), types.data()));
    if (!res) throw Error(detail::connectionMessage(pg));
    if (PQresultStatus(res.get()) != PGRES_COMMAND_OK) detail::throwResultError(res.get(), connection_, pg);
    preparedSession_ = session;
    preparedTypes_ = types;
    ++prepareCount_;
    return true;
}

void StoredFunction::closeResult() {
    result_.reset();
}

bool StoredFunction::hasResult() const {
    return result_ != nullptr;
}

size_t StoredFunction::resultRows() const {
    return result_ ? static_cast<size_t>(PQntuples(result_->res.get())) : 0;
}

size_t StoredFunction::resultColumns() const {
    return result_ ? static_cast<size_t>(PQnfields(result_->res.get())) : 0;
}

void StoredFunction::checkResultValue(size_t row, size_t column) const {
    if (row >= resultRows() || column >= resultColumns())
        throw Error(name_ + ": No result value at row " + std::to_string(row) + ", column " +
                    std::to_string(column));
}

bool StoredFunction::resultIsNull(size_t row, size_t column) const {
    checkResultValue(row, column);
    return PQgetisnull(result_->res.get(), static_cast<int>(row), static_cast<int>(column)) != 0;
}

int StoredFunction::resultColumn(std::string_view name) const {
    for (size_t c = 0; c < resultColumns(); ++c)
        if (name == PQfname(result_->res.get(), static_cast<int>(c))) return static_cast<int>(c);
    return -1;
}

std::string StoredFunction::resultValue(size_t row, size_t column) const {
    checkResultValue(row, column);
    const int r = static_cast<int>(row), c = static_cast<int>(column);
    if (PQgetisnull(result_->res.get(), r, c)) return {};
    return std::string(PQgetvalue(result_->res.get(), r, c), static_cast<size_t>(PQgetlength(result_->res.get(), r, c)));
}

}  // namespace db
