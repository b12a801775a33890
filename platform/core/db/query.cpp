// Queries with declared result columns: the column check, the fetch of every
// row into the column store, refresh with relocation, and the current record.
#include "db/db.h"
#include "db/internal/db_internal.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>

namespace db {

// Gives the kind names that appear in type-mismatch messages and that typeName reuses. "Unknown"
// is reached only if the value lies outside the seven enumerators.
std::string_view kindName(FieldKind kind) {
    switch (kind) {
        case FieldKind::Text: return "Text";
        case FieldKind::LongText: return "LongText";
        case FieldKind::Boolean: return "Boolean";
        case FieldKind::Integer: return "Integer";
        case FieldKind::Double: return "Double";
        case FieldKind::Date: return "Date";
        case FieldKind::DateTime: return "DateTime";
    }
    return "Unknown";
}

namespace {

// Type OIDs of the server's built-in types (pg_type.dat).
enum : Oid {
    kBool = 16, kBytea = 17, kChar = 18, kName = 19, kInt8 = 20, kInt2 = 21, kInt4 = 23,
    kText = 25, kOid = 26, kJson = 114, kXml = 142, kFloat4 = 700, kFloat8 = 701,
    kUnknown = 705, kMoney = 790, kBpchar = 1042, kVarchar = 1043, kDate = 1082, kTime = 1083,
    kTimestamp = 1114, kTimestamptz = 1184, kInterval = 1186, kTimetz = 1266, kBit = 1560,
    kVarbit = 1562, kNumeric = 1700, kUuid = 2950, kJsonb = 3802,
    // Types made in a database (enums, citext and other extensions) start here.
    kFirstNormalObjectId = 16384
};

// The kind a column of this type delivers, if any. Domains arrive as their
// base type; types made in the database have a text form and count as text.
std::optional<FieldKind> deliveredKind(Oid type) {
    // The split between Text and LongText follows the server type: varchar, bpchar, name and char
    // give Text, while text, json, jsonb, xml, uuid and unknown give LongText. int8 maps to
    // Integer, but append still rejects any int8 value outside the 32-bit range.
    switch (type) {
        case kBool: return FieldKind::Boolean;
        case kInt2: case kInt4: case kInt8: return FieldKind::Integer;
        case kFloat4: case kFloat8: case kNumeric: return FieldKind::Double;
        case kDate: return FieldKind::Date;
        case kTimestamp: case kTimestamptz: return FieldKind::DateTime;
        case kVarchar: case kBpchar: case kName: case kChar: return FieldKind::Text;
        case kText: case kJson: case kJsonb: case kXml: case kUuid: case kUnknown:
            return FieldKind::LongText;
        default: break;
    }
    // Any OID at or above 16384 is read through its text form. For example, an enum or citext
    // column counts as LongText.
    if (type >= kFirstNormalObjectId) return FieldKind::LongText;
    return std::nullopt;
}

// Builds the type name for mismatch messages. Delivered kinds print as their kind name (int4 gives
// "Integer"), known undelivered types print as their lowercase server name (1186 gives
// "interval"), and any other OID prints as "type " followed by its number.
std::string typeName(Oid type) {
    if (auto kind = deliveredKind(type)) return std::string(kindName(*kind));
    switch (type) {
        case kBytea: return "bytea";
        case kOid: return "oid";
        case kMoney: return "money";
        case kTime: return "time";
        case kTimetz: return "timetz";
        case kInterval: return "interval";
        case kBit: return "bit";
        case kVarbit: return "varbit";
        default: break;
    }
    return "type " + std::to_string(type);
}

// Text and LongText accept each other, so a varchar column can fill a LongText field. Double also
// accepts the integer types, because from_chars reads integer text as a double. Integer never
// accepts numeric, and Date never accepts a timestamp.
bool accepts(FieldKind declared, Oid type) {
    switch (declared) {
        case FieldKind::Text:
        case FieldKind::LongText: {
            auto k = deliveredKind(type);
            return k && (*k == FieldKind::Text || *k == FieldKind::LongText);
        }
        case FieldKind::Boolean: return type == kBool;
        case FieldKind::Integer: return type == kInt2 || type == kInt4 || type == kInt8;
        case FieldKind::Double:
            return type == kFloat4 || type == kFloat8 || type == kNumeric || type == kInt2 ||
                   type == kInt4 || type == kInt8;
        case FieldKind::Date: return type == kDate;
        case FieldKind::DateTime: return type == kTimestamp || type == kTimestamptz;
    }
    return false;
}

}  // namespace

// Appends the server's text values to one column, converting by kind.
class ColumnBuilder {
public:
    // queryName and fieldName are kept as pointers, so they must outlive the builder; execute
    // passes name_ and an element of fields_. Text columns start with offset 0, so row r spans
    // offsets[r] to offsets[r+1].
    ColumnBuilder(Column& column, FieldKind kind, const std::string* queryName, const std::string* fieldName,
                  int resultIndex)
        : column_(&column), queryName_(queryName), fieldName_(fieldName), resultIndex_(resultIndex) {
        column.kind_ = kind;
        if (kind == FieldKind::Text || kind == FieldKind::LongText) column.offsets32_.push_back(0);
    }

    // This is the position of the matching column in the server or in-memory result, found by
    // name. It can differ from the field's position in fields_.
    int resultIndex() const { return resultIndex_; }

    void append(const char* value, size_t len, bool null) {
        Column& c = *column_;
        // Each call stores exactly one row, in order. Every builder of a result is called once per
        // row, so all columns keep the same row count.
        const size_t row = c.rows_;
        // A new 64-bit null word starts at every multiple of 64 rows, and the row's bit is row &
        // 63. For example, row 70 sets bit 6 of word 1.
        if ((row & 63) == 0) c.nulls_.push_back(0);
        if (null) c.nulls_.back() |= uint64_t{1} << (row & 63);
        switch (c.kind_) {
            case FieldKind::Text:
            case FieldKind::LongText:
                if (!null) c.chars_.append(value, len);
                // A null text still pushes an offset, which gives it an empty span and keeps
                // offsets at rows + 1 entries.
                pushOffset(c);
                break;
            case FieldKind::Boolean:
                // Only text starting with 't' stores 1; "f", empty text and null all store 0. Null
                // rows are told apart through the null bitmap.
                c.small_.push_back(null ? 0 : (len > 0 && value[0] == 't') ? 1 : 0);
                break;
            case FieldKind::Integer: {
                int64_t v = 0;
                if (!null) {
                    auto [end, ec] = std::from_chars(value, value + len, v);
                    // The value is parsed as int64, and all of the text must be consumed. For
                    // example, "3000000000" parses but exceeds INT32_MAX, so it throws instead of
                    // wrapping.
                    if (ec != std::errc() || end != value + len || v < INT32_MIN || v > INT32_MAX)
                        invalid(value, len);
                }
                c.small_.push_back(static_cast<int32_t>(v));
                break;
            }
            case FieldKind::Double: {
                double v = 0;
                if (!null) {
                    auto [end, ec] = std::from_chars(value, value + len, v);
                    // A numeric beyond the double range reads as the nearest
                    // infinity or zero rather than failing the whole result.
                    if (ec == std::errc::result_out_of_range && end == value + len)
                        v = tooLarge(value, len) ? (value[0] == '-' ? -kInfinity : kInfinity) : 0.0;
                    else if (ec != std::errc() || end != value + len)
                        invalid(value, len);
                }
                c.doubles_.push_back(v);
                break;
            }
            case FieldKind::Date: {
                int32_t v = 0;
                if (!null && !detail::parseDate(std::string_view(value, len), v)) invalid(value, len);
                c.small_.push_back(v);
                break;
            }
            case FieldKind::DateTime: {
                int64_t v = 0;
                if (!null && !detail::parseDateTime(std::string_view(value, len), v)) invalid(value, len);
                c.large_.push_back(v);
                break;
            }
        }
        // rows_ advances only after the value has been stored, and a throwing invalid() skips this
        // line.
        c.rows_ = row + 1;
    }

    static constexpr double kInfinity = std::numeric_limits<double>::infinity();

    // Gives back what growth left unused.
    void finish() {
        Column& c = *column_;
        shrink(c.nulls_);
        shrink(c.small_);
        shrink(c.large_);
        shrink(c.doubles_);
        shrink(c.offsets32_);
        shrink(c.offsets64_);
        if (c.chars_.capacity() > c.chars_.size() + c.chars_.size() / 16 + 64) c.chars_.shrink_to_fit();
    }

private:
    template <class V>
    static void shrink(V& v) {
        if (v.capacity() > v.size() + v.size() / 16 + 16) v.shrink_to_fit();
    }

    // Offsets stay 32-bit until the character store passes UINT32_MAX bytes. At that point every
    // existing offset is copied into offsets64_ and offsets32_ is replaced by an empty vector,
    // which also frees its memory. From then on only offsets64_ grows, which is why text() checks
    // it first.
    static void pushOffset(Column& c) {
        const uint64_t end = c.chars_.size();
        if (c.offsets64_.empty()) {
            if (end <= UINT32_MAX) {
                c.offsets32_.push_back(static_cast<uint32_t>(end));
                return;
            }
            c.offsets64_.assign(c.offsets32_.begin(), c.offsets32_.end());
            c.offsets32_ = {};
        }
        c.offsets64_.push_back(end);
    }

    // Whether an out-of-range number text is too large (rather than too small).
    static bool tooLarge(const char* value, size_t len) {
        std::string_view s(value, len);
        const size_t e = s.find_first_of("eE");
        if (e == std::string_view::npos) return true;   // plain digits only overflow
        return e + 1 < len && s[e + 1] != '-';
    }

    // Because this is [[noreturn]], each case in append reaches its push_back only with a
    // successfully parsed value or a null.
    [[noreturn]] void invalid(const char* value, size_t len) const {
        throw Error(*queryName_ + ": Invalid value '" + std::string(value, len) + "' for field '" + *fieldName_ +
                    "'");
    }

    Column* column_;
    const std::string* queryName_;
    const std::string* fieldName_;
    int resultIndex_;
};

// row must be below the row count of a text column, because the offsets array holds rows + 1
// entries and no other kind has offsets. Once offsets64_ is non-empty it holds every row,
// including those from before the switch.
std::string_view Column::text(size_t row) const {
    if (!offsets64_.empty()) {
        const uint64_t b = offsets64_[row], e = offsets64_[row + 1];
        return std::string_view(chars_.data() + b, e - b);
    }
    const uint32_t b = offsets32_[row], e = offsets32_[row + 1];
    return std::string_view(chars_.data() + b, e - b);
}

std::string Column::asString(size_t row) const {
    // Null gives an empty string, so it looks the same as empty text.
    if (isNull(row)) return {};
    switch (kind_) {
        case FieldKind::Text:
        case FieldKind::LongText: return std::string(text(row));
        case FieldKind::Boolean: return boolean(row) ? "True" : "False";
        case FieldKind::Integer: return std::to_string(integer(row));
        case FieldKind::Double: {
            char buf[64];
            // std::to_chars with no format gives the shortest text that reads back to the same
            // double, which fits well within 64 characters.
            auto [end, ec] = std::to_chars(buf, buf + sizeof buf, number(row));
            (void)ec;
            return std::string(buf, end);
        }
        case FieldKind::Date: return detail::formatDate(date(row));
        case FieldKind::DateTime: return detail::formatDateTime(dateTime(row));
    }
    return {};
}

size_t Column::memoryBytes() const {
    // This counts capacities rather than sizes, so it reflects the memory that finish() released.
    return nulls_.capacity() * sizeof(uint64_t) + small_.capacity() * sizeof(int32_t) +
           large_.capacity() * sizeof(int64_t) + doubles_.capacity() * sizeof(double) + chars_.capacity() +
           offsets32_.capacity() * sizeof(uint32_t) + offsets64_.capacity() * sizeof(uint64_t);
}

namespace {

// Asks the server to stop the statement running on the connection. A
// request that comes too late finds the session idle and is ignored there.
void cancelStatement(PGconn* pg) {
    // The PGcancel object is freed on every path. Both a failed PQcancel and its error text are
    // ignored, because the result loop keeps draining either way.
    struct CancelDeleter {
        void operator()(PGcancel* c) const noexcept { PQfreeCancel(c); }
    };
    std::unique_ptr<PGcancel, CancelDeleter> cancel(PQgetCancel(pg));
    char error[256];
    if (cancel) PQcancel(cancel.get(), error, static_cast<int>(sizeof error));
}

// Both columns come from the same field position, so they share a kind. Two nulls compare equal,
// and a null never equals a value. For Double, NaN never equals NaN, so a NaN key never matches.
bool sameValue(const Column& a, size_t ra, const Column& b, size_t rb) {
    const bool na = a.isNull(ra), nb = b.isNull(rb);
    if (na || nb) return na == nb;
    switch (a.kind()) {
        case FieldKind::Text:
        case FieldKind::LongText: return a.text(ra) == b.text(rb);
        case FieldKind::Boolean: return a.boolean(ra) == b.boolean(rb);
        case FieldKind::Integer: return a.integer(ra) == b.integer(rb);
        case FieldKind::Double: return a.number(ra) == b.number(rb);
        case FieldKind::Date: return a.date(ra) == b.date(rb);
        case FieldKind::DateTime: return a.dateTime(ra) == b.dateTime(rb);
    }
    return false;
}

// Only spaces and tabs are removed.
std::string trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return std::string(s);
}

}  // namespace

// ---------------------------------------------------------------------------

Query::Query(std::string name, Connection& connection, std::string sql, std::vector<FieldDef> fields,
             std::vector<std::string> keyFields)
    : name_(std::move(name)),
      connection_(connection),
      sql_(std::move(sql)),
      translated_(translateNamedParameters(sql_)),
      fields_(std::move(fields)),
      params_(translated_.names) {
    // This needs fields_ to be set already, because each key is resolved to a field index here. An
    // unknown key makes construction throw.
    declareKeys(keyFields);
}

// The query owns a Connection named after itself, so connection_ refers to something valid even
// though no server is ever used.
Query::Query(std::string name, std::function<TextResult()> rows, std::vector<FieldDef> fields,
             std::vector<std::string> keyFields)
    : name_(std::move(name)),
      ownConnection_(std::make_unique<Connection>(name_)),
      connection_(*ownConnection_),
      inMemory_(std::move(rows)),
      fields_(std::move(fields)) {
    declareKeys(keyFields);
}

void Query::declareKeys(const std::vector<std::string>& keyFields) {
    for (const auto& entry : keyFields) {
        size_t start = 0;
        // Each entry can list several keys separated by ';'. The test start <= size makes sure the
        // piece after the last ';' is examined. For example, " Id ; Date;" yields "Id" and "Date",
        // and the empty tail is skipped.
        while (start <= entry.size()) {
            size_t end = entry.find(';', start);
            if (end == std::string::npos) end = entry.size();
            std::string key = trimmed(std::string_view(entry).substr(start, end - start));
            if (!key.empty()) keyFields_.push_back(std::move(key));
            start = end + 1;
        }
    }
    for (const auto& key : keyFields_) {
        const int index = fieldIndex(key);
        if (index < 0) throw Error(name_ + ": Field '" + key + "' not found");
        keyIndexes_.push_back(static_cast<size_t>(index));
    }
}

Query::~Query() = default;

// Matching is a linear, ASCII case-insensitive search, and the first match wins when field names
// repeat.
int Query::fieldIndex(std::string_view name) const {
    for (size_t i = 0; i < fields_.size(); ++i)
        if (text::asciiEqualsIgnoringCase(fields_[i].name, name)) return static_cast<int>(i);
    return -1;
}

const Column& Query::column(std::string_view name) const {
    const int index = fieldIndex(name);
    // The field is checked before the open state, so an unknown name is reported even on a closed
    // query.
    if (index < 0) throw Error(name_ + ": Field '" + std::string(name) + "' not found");
    if (!active_) throw Error(name_ + ": Query is not open");
    return columns_[static_cast<size_t>(index)];
}

// Results are built into the caller's vectors, not into columns_, so a failed execute leaves the
// query's current data untouched.
void Query::execute(std::vector<Column>& columns, size_t& rows) {
    if (inMemory_) {
        executeInMemory(columns, rows);
        return;
    }
    // The builders keep pointers into these columns, so this vector must not be resized again
    // before finish().
    columns.assign(fields_.size(), Column{});
    rows = 0;
    Connection::Use use(connection_);
    PGconn* pg = use.native();
    const detail::BoundParams bound(params_);
    if (PQsendQueryParams(pg, translated_.sql.c_str(), bound.count(), bound.types.data(), bound.values.data(),
                          nullptr, nullptr, 0) == 0)
        throw Error(detail::connectionMessage(pg));
    // Rows arrive one by one and go straight into the column store, so the
    // whole result never sits in memory twice.
    PQsetSingleRowMode(pg);

    std::vector<ColumnBuilder> builders;
    // An empty result still ends with PGRES_TUPLES_OK, which carries the column descriptions, so
    // the field checks also run when there are no rows.
    bool described = false;
    bool cancelled = false;
    std::optional<Error> failure;
    // Every result is read to the end, even after a failure, so that the
    // connection is ready for the next statement. When rows are still coming
    // after a failure of ours (a column check, a value out of range), the
    // server is asked to stop sending them.
    while (detail::ResultPtr res{PQgetResult(pg)}) {
        // Only the first single-row result after a failure sends a cancel. Every later result is
        // just discarded until PQgetResult returns null.
        if (failure) {
            if (!cancelled && PQresultStatus(res.get()) == PGRES_SINGLE_TUPLE) {
                cancelled = true;
                cancelStatement(pg);
            }
            continue;
        }
        try {
            const ExecStatusType status = PQresultStatus(res.get());
            if (status == PGRES_SINGLE_TUPLE || status == PGRES_TUPLES_OK) {
                if (!described) {
                    described = true;
                    builders.reserve(fields_.size());
                    const int nfields = PQnfields(res.get());
                    for (size_t f = 0; f < fields_.size(); ++f) {
                        const FieldDef& def = fields_[f];
                        int found = -1;
                        // Result columns that are not declared are ignored. When two result
                        // columns share a name, the first one is used.
                        for (int i = 0; i < nfields && found < 0; ++i)
                            if (text::asciiEqualsIgnoringCase(PQfname(res.get(), i), def.name)) found = i;
                        if (found < 0) throw Error(name_ + ": Field '" + def.name + "' not found");
                        const Oid type = PQftype(res.get(), found);
                        if (!accepts(def.kind, type))
                            throw Error(name_ + ": Type mismatch for field '" + def.name +
                                        "', expecting: " + std::string(kindName(def.kind)) +
                                        " actual: " + typeName(type));
                        builders.emplace_back(columns[f], def.kind, &name_, &def.name, found);
                    }
                }
                const int ntuples = PQntuples(res.get());
                for (int t = 0; t < ntuples; ++t) {
                    for (auto& b : builders) {
                        const int i = b.resultIndex();
                        // The length comes from PQgetlength rather than from the terminating zero.
                        b.append(PQgetvalue(res.get(), t, i), static_cast<size_t>(PQgetlength(res.get(), t, i)),
                                 PQgetisnull(res.get(), t, i) != 0);
                    }
                    ++rows;
                }
            } else if (status == PGRES_COMMAND_OK || status == PGRES_EMPTY_QUERY) {
                // A statement without a result set delivers none of the fields.
                if (!described && !fields_.empty())
                    throw Error(name_ + ": Field '" + fields_.front().name + "' not found");
                described = true;
            } else {
                // Any other status, such as a server error, is thrown here and becomes the kept
                // failure.
                detail::throwResultError(res.get(), connection_, pg);
            }
        } catch (const Error& e) {
            // The error is kept rather than rethrown so that the loop can drain the connection
            // first.
            failure.emplace(e);
        }
    }
    if (failure) throw *failure;
    // No result at all, with no failure recorded, leaves only the connection's message to report.
    if (!described) throw Error(detail::connectionMessage(pg));
    for (auto& b : builders) b.finish();
}

// No type information exists here, so accepts() is not consulted and each value is checked only by
// append's parsing. row.at throws std::out_of_range when a row is shorter than the column index.
void Query::executeInMemory(std::vector<Column>& columns, size_t& rows) {
    columns.assign(fields_.size(), Column{});
    rows = 0;
    const TextResult result = inMemory_();
    std::vector<ColumnBuilder> builders;
    builders.reserve(fields_.size());
    for (size_t f = 0; f < fields_.size(); ++f) {
        const FieldDef& def = fields_[f];
        int found = -1;
        for (size_t i = 0; i < result.columns.size() && found < 0; ++i)
            if (text::asciiEqualsIgnoringCase(result.columns[i], def.name)) found = static_cast<int>(i);
        if (found < 0) throw Error(name_ + ": Field '" + def.name + "' not found");
        builders.emplace_back(columns[f], def.kind, &name_, &def.name, found);
    }
    for (const auto& row : result.rows) {
        for (auto& b : builders) {
            const std::optional<std::string>& value = row.at(static_cast<size_t>(b.resultIndex()));
            // A missing value becomes null, and an empty pointer is never read because len is 0.
            b.append(value ? value->data() : "", value ? value->size() : 0, !value);
        }
        ++rows;
    }
    for (auto& b : builders) b.finish();
}

void Query::open() {
    // State is assigned only after execute succeeds, so a failure leaves the query closed. The
    // current row becomes 0, or -1 when there are no rows.
    if (active_) return;
    std::vector<Column> columns;
    size_t rows = 0;
    execute(columns, rows);
    columns_ = std::move(columns);
    rows_ = rows;
    current_ = rows_ > 0 ? 0 : -1;
    active_ = true;
    notify(Event::Opened);
}

void Query::close() {
    if (!active_) return;
    active_ = false;
    columns_.clear();
    // shrink_to_fit releases the column store itself, not just its contents.
    columns_.shrink_to_fit();
    rows_ = 0;
    current_ = -1;
    notify(Event::Closed);
}

void Query::refresh() {
    if (!active_) throw Error(name_ + ": Query is not open");
    std::vector<Column> columns;
    size_t rows = 0;
    execute(columns, rows);
    long found = rows > 0 ? 0 : -1;
    // This looks for the first new row whose key values all equal those of the old current row.
    // The old columns_ must still be present, so they are replaced only afterwards. For example,
    // if the old row 5 had Id 42 and the new row 2 has Id 42, the current row becomes 2. Without
    // keys or a match, it becomes the first row, or -1 when the result is empty.
    if (current_ >= 0 && rows > 0 && !keyIndexes_.empty()) {
        const auto old = static_cast<size_t>(current_);
        for (size_t r = 0; r < rows; ++r) {
            bool same = true;
            for (size_t k : keyIndexes_) {
                if (!sameValue(columns_[k], old, columns[k], r)) {
                    same = false;
                    break;
                }
            }
            if (same) {
                found = static_cast<long>(r);
                break;
            }
        }
    }
    columns_ = std::move(columns);
    rows_ = rows;
    current_ = found;
    // Refreshed is sent even when the current row moved, and CurrentChanged is not sent.
    notify(Event::Refreshed);
}

void Query::openOrRefresh() {
    if (active_)
        refresh();
    else
        open();
}

void Query::setRecNo(long row) {
    if (rows_ == 0) return;
    const long last = static_cast<long>(rows_) - 1;
    // For example, with 10 rows, 15 becomes 9 and -3 becomes 0. Listeners hear CurrentChanged only
    // when the row actually changes.
    row = std::clamp(row, 0L, last);
    if (row == current_) return;
    current_ = row;
    notify(Event::CurrentChanged);
}

void Query::first() {
    setRecNo(0);
}

void Query::next() {
    // This does nothing on the last row or when there is no current row.
    if (current_ >= 0 && static_cast<size_t>(current_) + 1 < rows_) setRecNo(current_ + 1);
}

const Column& Query::currentColumn(std::string_view field, size_t& row, bool& hasRow) const {
    const int index = fieldIndex(field);
    if (index < 0) throw Error(name_ + ": Field '" + std::string(field) + "' not found");
    if (!active_) throw Error(name_ + ": Query is not open");
    hasRow = current_ >= 0;
    // Row 0 is only a placeholder when there is no current row, so callers must check hasRow
    // first.
    row = hasRow ? static_cast<size_t>(current_) : 0;
    return columns_[static_cast<size_t>(index)];
}

bool Query::isNull(std::string_view field) const {
    size_t row = 0;
    bool hasRow = false;
    const Column& c = currentColumn(field, row, hasRow);
    // With no current row, every field reads as null.
    return !hasRow || c.isNull(row);
}

std::string Query::asString(std::string_view field) const {
    size_t row = 0;
    bool hasRow = false;
    const Column& c = currentColumn(field, row, hasRow);
    return hasRow ? c.asString(row) : std::string();
}

size_t Query::memoryBytes() const {
    size_t total = 0;
    for (const auto& c : columns_) total += c.memoryBytes();
    return total;
}

int Query::addListener(std::function<void(Event)> listener) {
    // Ids only increase, so a removed id is not handed out again.
    const int id = nextListener_++;
    listeners_.emplace_back(id, std::move(listener));
    return id;
}

void Query::removeListener(int id) {
    std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

void Query::notify(Event e) {
    // A listener may add or remove listeners; each one present now and still
    // registered when its turn comes is called once.
    std::vector<int> ids;
    ids.reserve(listeners_.size());
    for (const auto& l : listeners_) ids.push_back(l.first);
    for (int id : ids) {
        auto it = std::find_if(listeners_.begin(), listeners_.end(), [id](const auto& l) { return l.first == id; });
        if (it == listeners_.end()) continue;
        // The callable is copied before the call, so a listener that removes itself does not
        // destroy the function that is running.
        auto listener = it->second;
        listener(e);
    }
}

}  // namespace db
