/*
 * Logs in over two connections. A lookup on the central directory picks the company's server,
 * port, database and password hash type, which then serve three checks: the user, the application
 * and the user's grant to it. Each check is a query that must return a row, or run() throws
 * LoginError. Every query is re-run through reopen, which closes it, binds its text parameters and
 * opens it. An OnExit guard, created once the lookup is open, closes the lookup, user and
 * application queries however run() ends.
 */
#include "session/login.h"

#include "error/on_exit.h"

#include <QByteArray>
#include <QCryptographicHash>

#include <initializer_list>
#include <utility>
#include <vector>

namespace session {

namespace {

// Declares the columns dsVekMobil reads by name, among them ip, port, db_name and pw_hash_type,
// which directoryRow copies out.
std::vector<db::FieldDef> vekMobilColumns() {
    using db::FieldKind;
    return {
        {"nume_firma", FieldKind::Text, 200, true, false},
        {"ip", FieldKind::LongText, 0, false, false},
        {"port", FieldKind::Integer, 0, false, false},
        {"db_name", FieldKind::LongText, 0, false, false},
        {"activ", FieldKind::Boolean, 0, false, false},
        {"m_site", FieldKind::Boolean, 0, true, false},
        {"pw_hash_type", FieldKind::Text, 23, false, false},
    };
}

struct Binding {
    const char* name;
    std::string value;
};

// Closes a query before binding it, binds its text parameters, opens it.
void reopen(db::Query& query, std::initializer_list<Binding> params) {
    // Closing first lets a query still open from an earlier login take new values; parameters are
    // bound only between close and open.
    query.close();
    for (const Binding& p : params) query.paramByName(p.name).setText(p.value);
    query.open();
}

}  // namespace

db::Query directoryLookup(db::Connection& conVekMob) {
    return db::Query("dsVekMobil", conVekMob, "select *\nfrom m_firma\nwhere nume_firma = :pNumeFirma\n;",
                     vekMobilColumns());
}

std::string passwordValue(std::string_view password, std::string_view pwHashType) {
    if (pwHashType != "HashSHA2") return std::string(password);
    // The bytes are the UTF-8 of the password as typed; toHex gives lower-case hex, 64 characters
    // for the 32-byte SHA-256 digest.
    const QByteArray bytes(password.data(), static_cast<qsizetype>(password.size()));
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString();
}

std::string jasProtocol(std::string_view jasIP) {
    return jasIP.find("8080") != std::string_view::npos ? "http" : "https";
}

// What the login reads of the directory's current row.
struct Login::DirectoryRow {
    std::string ip;
    int port = 0;  // NULL counts as 0
    std::string dataBase;
    std::string pwHashType;
};

Login::Login(LoginQueries queries, std::string title) : q_(queries), title_(std::move(title)) {}

LoginSession Login::run(const LoginEntry& entry, const std::function<void(const LoginSession&)>& checked) {
    // Set on every run, before the lookup opens, so the directory is always queried over SSL.
    q_.conVekMob.setSslMode(db::SslMode::Require);
    openLookup(entry.company);
    // From here on the lookup queries are closed when the login ends.
    const wpv::OnExit closeLookup([this] { closeLookupQueries(); });

    // The guard already exists, so this throw still closes the lookup.
    if (q_.dsVekMobil.isEmpty()) throw LoginError("Companie inexistenta");
    // The row's values are copied out once and then feed both the company connection and the
    // password value.
    const DirectoryRow row = directoryRow();
    pointCompanyConnection(row);
    checkUser(entry, row);
    checkApplication();
    checkGrant(entry.user);

    LoginSession session;
    session.user = entry.user;
    session.userPass = entry.password;
    session.dataBase = row.dataBase;
    session.userRol = q_.dsAplicatieMobEmitent.asString("rol");
    session.euPL = q_.dsEmitent.asString("eu_punct_lucru");
    // The callback sees the session before dsEu is read, so jasIP and jasProtocol are still empty
    // there.
    if (checked) checked(session);

    readCompanyRecord(session);
    return session;
}

void Login::openLookup(const std::string& company) {
    reopen(q_.dsVekMobil, {{"pNumeFirma", company}});
}

Login::DirectoryRow Login::directoryRow() const {
    const db::Query& lookup = q_.dsVekMobil;
    // recNo is cast to size_t to index the port column for its null test; the text fields come
    // from the current row through asString.
    const auto row = static_cast<size_t>(lookup.recNo());
    const db::Column& port = lookup.column("port");
    return {lookup.asString("ip"), port.isNull(row) ? 0 : port.integer(row), lookup.asString("db_name"),
            lookup.asString("pw_hash_type")};
}

void Login::pointCompanyConnection(const DirectoryRow& row) {
    q_.conVek.setServer(row.ip);
    q_.conVek.setPort(row.port);
    q_.conVek.setDatabase(row.dataBase);
    // Overrides, on every login, the Require mode that the data module sets when it builds the
    // company connection.
    q_.conVek.setSslMode(db::SslMode::Prefer);
}

void Login::checkUser(const LoginEntry& entry, const DirectoryRow& row) {
    // The pP value depends on the directory row's pw_hash_type, which is why checkUser takes the
    // row.
    reopen(q_.dsEmitent, {{"pEmitent", entry.user}, {"pP", passwordValue(entry.password, row.pwHashType)}});
    if (q_.dsEmitent.isEmpty()) throw LoginError("User, Password eronate");
}

void Login::checkApplication() {
    // The query compares lower() of both sides, so the title matches regardless of case.
    reopen(q_.dsAplicatieMob, {{"pAplicatieMob", title_}});
    if (q_.dsAplicatieMob.isEmpty()) throw LoginError("Aplicatia " + title_ + " nu este disponibila");
}

void Login::checkGrant(const std::string& user) {
    reopen(q_.dsAplicatieMobEmitent, {{"pEmitent", user}, {"pAplicatieMob", title_}});
    if (q_.dsAplicatieMobEmitent.isEmpty())
        throw LoginError("Aplicatia " + title_ + " nu este disponibila pentru user-ul " + user);
}

void Login::readCompanyRecord(LoginSession& session) {
    // dsEu has no parameters, so a table that is still open from an earlier login is refreshed
    // rather than opened again.
    if (q_.dsEu.active())
        q_.dsEu.refresh();
    else
        q_.dsEu.open();
    session.jasIP = q_.dsEu.asString("jas_ip");
    session.jasProtocol = jasProtocol(session.jasIP);
}

void Login::closeLookupQueries() noexcept {
    // Each close is caught on its own, so one failing close neither skips the others nor lets an
    // exception leave this noexcept function.
    for (db::Query* q : {&q_.dsAplicatieMob, &q_.dsEmitent, &q_.dsVekMobil}) {
        try {
            if (q->active()) q->close();
        } catch (...) {
            // Closing discards rows; nothing left to report.
        }
    }
}

}  // namespace session
