// Connections against the throwaway clusters: SSL modes, failed connects,
// disconnected mode seen from pg_stat_activity, the Use guard, target changes,
// a session the server ended, and a failed statement never run twice.
#include "qtest_support.h"

#include "support/unused_port.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

using testdb::Cluster;

namespace {

// Backends of the account vek connected to the database, as the server sees
// them. A closed connection's backend leaves shortly after the client; wait
// for the expected count a while before reporting what is there.
long vekBackends(const testdb::CompanyDatabase& company, long expected) {
    testdb::Connection su = company.superuser();
    long count = -1;
    // Polls at most 200 times, 50 ms apart, so about 10 seconds. The count comes from a superuser
    // session and is filtered to the account vek, so the polling session never counts itself. If
    // the expected count never appears, the last count read is returned, which lets the caller's
    // QCOMPARE show the real number; -1 means no poll ran.
    for (int i = 0; i < 200; ++i) {
        count = std::stol(su.scalar("select count(*) from pg_stat_activity where usename = 'vek' and datname = $1",
                                    {company.name()})
                              .value());
        if (count == expected) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return count;
}

// Runs pg_backend_pid() through the program's own StoredFunction, so the call goes through the
// connection under test and connects it if needed. The pid comes back as text. Callers compare it
// to tell sessions apart, or paste it into pg_terminate_backend.
std::string backendPid(db::Connection& c) {
    db::StoredFunction f("pid", c, "select pg_backend_pid()");
    f.execute();
    return f.resultValue(0, 0);
}

// Uses the same 200 × 50 ms bound as vekBackends. The pid travels as text and is cast to int on
// the server.
void waitUntilGone(testdb::Connection& su, const std::string& pid) {
    for (int i = 0; i < 200; ++i) {
        if (su.scalar("select count(*) from pg_stat_activity where pid = $1::int", {pid}).value() == "0") return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    QFAIL("the terminated backend did not go away");
}

// Texts for two states, as the program gives its own (its data module).
const db::StateMessages kStateTexts{{"55P03", "Asteptat prea mult"}, {"57014", "Comanda oprita"}};

}  // namespace

// Holds one company database on the SSL cluster and one on the NoSsl cluster. Every test function
// shares them. Each test builds its own db::Connection, so its connect count and mode start fresh.
class TestConnection : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void sslModes_data();
    void sslModes();
    void connectFailures_data();
    void connectFailures();
    void disconnectedMode_data();
    void disconnectedMode();
    void useGuardHoldsServer();
    void targetChanges_data();
    void targetChanges();
    void reconnectsAfterServerEndedSession_data();
    void reconnectsAfterServerEndedSession();
    void failedStatementNotRunAgain();
    void roleSettingsCannotBreakTheSession_data();
    void roleSettingsCannotBreakTheSession();
    void lockWaitEndsWithAMessage();
    void stoppedStatementEndsWithAMessage();
    void largeObjectsAreClosed();
    void workBesideARunningStatement_data();
    void workBesideARunningStatement();

private:
    std::unique_ptr<testdb::CompanyDatabase> company_;
    std::unique_ptr<testdb::CompanyDatabase> companyNoSsl_;
};

// Both databases are created once for the whole test case. Only the second one asks for
// Cluster::NoSsl explicitly.
void TestConnection::initTestCase() {
    company_ = std::make_unique<testdb::CompanyDatabase>("dbconn");
    companyNoSsl_ = std::make_unique<testdb::CompanyDatabase>("dbconn_nossl", Cluster::NoSsl);
}

// Drops the databases in creation order once the last test has run.
void TestConnection::cleanupTestCase() {
    company_.reset();
    companyNoSsl_.reset();
}

// sslServer picks which database to use, and require picks SslMode::Require over Prefer. An empty
// error means the connect must succeed. encrypted is the value pg_stat_ssl must report, and an
// empty locale leaves the process locale alone.
void TestConnection::sslModes_data() {
    QTest::addColumn<bool>("sslServer");
    QTest::addColumn<bool>("require");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("encrypted");
    QTest::addColumn<QByteArray>("locale");
    QTest::newRow("require, server with SSL") << true << true << "" << true << QByteArray();
    QTest::newRow("prefer, server with SSL") << true << false << "" << true << QByteArray();
    // Require against a server without SSL is the only combination that fails. Prefer falls back
    // to an unencrypted session, as the next row expects.
    QTest::newRow("require, server without SSL")
        << false << true << "SSL connection is not allowed" << false << QByteArray();
    QTest::newRow("prefer, server without SSL") << false << false << "" << false << QByteArray();
    // libpq words its refusal in the user's language where it has a translation.
    QTest::newRow("require, server without SSL, libpq speaking German")
        << false << true << "SSL connection is not allowed" << false << QByteArray("de_DE.UTF-8");
}

void TestConnection::sslModes() {
    QFETCH(bool, sslServer);
    QFETCH(bool, require);
    QFETCH(QString, error);
    QFETCH(bool, encrypted);
    QFETCH(QByteArray, locale);
    // The scope is destroyed when the function returns, including through QSKIP or a failed
    // QCOMPARE, so the locale is always put back for later rows.
    std::optional<dbtest::LocaleScope> scope;
    if (!locale.isEmpty()) {
        scope.emplace(locale.constData());
        if (!scope->valid()) QSKIP("locale not installed on this machine");
    }
    const testdb::CompanyDatabase& company = sslServer ? *company_ : *companyNoSsl_;
    db::Connection c("conVekMob");
    dbtest::configure(c, company.name(), company.cluster(), require ? db::SslMode::Require : db::SslMode::Prefer);
    // Declaring ssl as Boolean makes the value read back as "True" or "False" through asString.
    db::Query q("dsSsl", c, "select ssl from pg_stat_ssl where pid = pg_backend_pid()",
                {{"ssl", db::FieldKind::Boolean}});
    // The open connects on demand and raises the same failure as connect().
    QCOMPARE(QString::fromStdString(dbtest::errorOf([&] { q.open(); })), error);
    // After the failed open, a second explicit connect must fail with the same text. A failure
    // therefore leaves nothing half-connected behind.
    QCOMPARE(QString::fromStdString(dbtest::errorOf([&] { c.connect(); })), error);
    if (!error.isEmpty()) {
        QVERIFY(!q.active());
        QVERIFY(!c.connected());
        // Failed attempts are not counted, so connectCount stays 0 after two failures.
        QCOMPARE(c.connectCount(), 0L);
        return;
    }
    QCOMPARE(q.recordCount(), size_t{1});
    QCOMPARE(q.asString("ssl"), std::string(encrypted ? "True" : "False"));
}

// Each row breaks exactly one setting. expected only has to appear somewhere in the message, which
// leaves room for the text libpq puts around it.
void TestConnection::connectFailures_data() {
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("expected");
    QTest::newRow("wrong password") << "password" << "password authentication failed for user \"vek\"";
    QTest::newRow("database missing") << "database" << "database \"wpv_no_such_db\" does not exist";
    QTest::newRow("nothing listens on the port") << "port" << "Connection refused";
}

void TestConnection::connectFailures() {
    QFETCH(QString, what);
    QFETCH(QString, expected);
    db::Connection c("conVek");
    dbtest::configure(c, company_->name());
    // Appending "x" makes the password differ from the right one, whatever that one is.
    if (what == "password") c.setPassword(site::databasePassword() + "x");
    if (what == "database") c.setDatabase("wpv_no_such_db");
    if (what == "port") c.setPort(testdb::unusedPort());
    std::string message;
    // Starts as "unset" so that the empty compare below proves the error really carries an empty
    // SQLSTATE. Connect failures have no server state.
    std::string sqlstate = "unset";
    try {
        c.connect();
    } catch (const db::Error& e) {
        message = e.what();
        sqlstate = e.sqlstate();
    }
    QVERIFY2(message.find(expected.toStdString()) != std::string::npos, message.c_str());
    QVERIFY2(message.back() != '\n' && message.back() != ' ', "libpq's trailing newline is trimmed");
    QCOMPARE(sqlstate, std::string());
    QVERIFY(!c.connected());
    QCOMPARE(c.connectCount(), 0L);
}

// backendsAfter is the number of vek backends expected after each statement. connects is the
// connect count after the three statements (open, execute, refresh): 3 when every statement
// connects anew, 1 when the first connection stays.
void TestConnection::disconnectedMode_data() {
    QTest::addColumn<bool>("disconnected");
    QTest::addColumn<long>("backendsAfter");
    QTest::addColumn<long>("connects");
    QTest::newRow("disconnected mode releases the server") << true << 0L << 3L;
    QTest::newRow("otherwise the connection stays") << false << 1L << 1L;
}

void TestConnection::disconnectedMode() {
    QFETCH(bool, disconnected);
    QFETCH(long, backendsAfter);
    QFETCH(long, connects);
    db::Connection c("conVek");
    dbtest::configure(c, company_->name());
    c.setDisconnectedMode(disconnected);
    // configure only stores settings, so nothing is connected before the first statement in either
    // mode.
    QVERIFY(!c.connected());

    db::Query q("dsSeries", c, "select g as n, 'row ' || g as t from generate_series(1, :pCount) g",
                {{"n", db::FieldKind::Integer}, {"t", db::FieldKind::LongText}});
    // The parameter is looked up as "pcount" while the SQL says :pCount, so the name lookup
    // ignores case.
    q.paramByName("pcount").setText("5");
    q.open();
    QCOMPARE(c.connected(), !disconnected);
    QCOMPARE(vekBackends(*company_, backendsAfter), backendsAfter);
    // The rows stay readable while the server is released.
    QCOMPARE(q.recordCount(), size_t{5});
    // Record numbers start at 0, so record 4 is the fifth row, "row 5".
    q.setRecNo(4);
    QCOMPARE(q.asString("t"), std::string("row 5"));

    // With 41 bound to :pX, the server returns 41 + 1 = 42.
    db::StoredFunction f("f", c, "select :pX::int + 1");
    f.paramByName("px").setText("41");
    f.execute();
    QCOMPARE(f.resultValue(0, 0), std::string("42"));
    QCOMPARE(vekBackends(*company_, backendsAfter), backendsAfter);

    // The third statement. In disconnected mode it makes the third connect, and the row count
    // stays 5.
    q.refresh();
    QCOMPARE(q.recordCount(), size_t{5});
    QCOMPARE(c.connectCount(), connects);
    QCOMPARE(vekBackends(*company_, backendsAfter), backendsAfter);
}

// A Use guard connects at once and keeps that one backend across statements even in disconnected
// mode. pid1 equal to pid2 proves a single session. When the guard ends, the server is released,
// yet q's rows stay readable.
void TestConnection::useGuardHoldsServer() {
    db::Connection c("conVek");
    dbtest::configure(c, company_->name());
    c.setDisconnectedMode(true);
    db::Query q("dsOne", c, "select 1 as n", {{"n", db::FieldKind::Integer}});
    std::string pid1, pid2;
    {
        db::Connection::Use held(c);
        QVERIFY(c.connected());
        QCOMPARE(vekBackends(*company_, 1), 1L);
        pid1 = backendPid(c);
        q.open();
        pid2 = backendPid(c);
        QVERIFY(c.connected());
        QCOMPARE(vekBackends(*company_, 1), 1L);
    }
    QCOMPARE(pid1, pid2);
    QCOMPARE(c.connectCount(), 1L);
    QVERIFY(!c.connected());
    QCOMPARE(vekBackends(*company_, 0), 0L);
    QCOMPARE(q.recordCount(), size_t{1});

    // An explicit connect in disconnected mode lasts until a statement ends.
    c.connect();
    QVERIFY(c.connected());
    backendPid(c);
    QVERIFY(!c.connected());
    QCOMPARE(c.connectCount(), 2L);
}

// setting names the target field to change. sameValue sets the field to the value it already has,
// instead of a different one.
void TestConnection::targetChanges_data() {
    QTest::addColumn<QString>("setting");
    QTest::addColumn<bool>("sameValue");
    QTest::newRow("same server") << "server" << true;
    QTest::newRow("other server") << "server" << false;
    QTest::newRow("same port") << "port" << true;
    QTest::newRow("other port") << "port" << false;
    QTest::newRow("same database") << "database" << true;
    QTest::newRow("other database") << "database" << false;
}

void TestConnection::targetChanges() {
    QFETCH(QString, setting);
    QFETCH(bool, sameValue);
    db::Connection c("conVekMob");
    dbtest::configure(c, company_->name());
    c.connect();
    const std::string pid = backendPid(c);
    // Setting a different server, port or database closes the open connection. No vek backend is
    // left behind, and connected() turns false. Setting the same value keeps the session: the pid
    // is unchanged and the connect count is still 1.
    if (setting == "server") c.setServer(sameValue ? c.server() : std::string("localhost"));
    if (setting == "port") c.setPort(sameValue ? c.port() : testdb::env().portNoSsl);
    if (setting == "database") c.setDatabase(sameValue ? c.database() : std::string("vek_mob"));
    QCOMPARE(c.connected(), sameValue);
    if (sameValue) {
        QCOMPARE(backendPid(c), pid);
        QCOMPARE(c.connectCount(), 1L);
        // Account and SSL settings wait for the next connect.
        c.setUsername("nobody");
        c.setPassword("wrong");
        c.setSslMode(db::SslMode::Require);
        QVERIFY(c.connected());
        QCOMPARE(backendPid(c), pid);
    } else {
        QCOMPARE(vekBackends(*company_, 0), 0L);
    }
}

// The second row holds a Use guard, so the session is one the program means to keep between
// statements.
void TestConnection::reconnectsAfterServerEndedSession_data() {
    QTest::addColumn<bool>("heldByUse");
    QTest::newRow("idle connection") << false;
    QTest::newRow("between statements of a held Use") << true;
}

void TestConnection::reconnectsAfterServerEndedSession() {
    QFETCH(bool, heldByUse);
    db::Connection c("conVekMob");
    dbtest::configure(c, company_->name());
    std::optional<db::Connection::Use> held;
    // Emplacing the guard connects at once. Without it, the first backendPid call connects, and
    // the session stays open because disconnected mode is off.
    if (heldByUse) held.emplace(c);
    const std::string pid = backendPid(c);
    testdb::Connection su = company_->superuser();
    su.exec("select pg_terminate_backend(" + pid + ")");
    // Waits until the backend has really left pg_stat_activity, so the next statement meets a
    // closed session rather than racing the termination.
    waitUntilGone(su, pid);
    // The next statement finds the connection dead before sending anything,
    // connects again and runs.
    std::string newPid;
    const std::string error = dbtest::errorOf([&] { newPid = backendPid(c); });
    QCOMPARE(error, std::string());
    QVERIFY(newPid != pid);
    // One connect before the termination and one after it make 2.
    QCOMPARE(c.connectCount(), 2L);
}

// The sequence counts how often the statement runs on the server, because nextval moves it on
// every run. If the program sent the statement again after reconnecting, last_value would read 2
// instead of 1.
void TestConnection::failedStatementNotRunAgain() {
    testdb::Connection su = company_->superuser();
    su.exec("create sequence wpv_runs; grant usage on sequence wpv_runs to vek");
    db::Connection c("conVekMob");
    dbtest::configure(c, company_->name());
    c.connect();
    const std::string pid = backendPid(c);

    std::atomic<bool> terminated{false};
    // The thread polls up to 400 times, 25 ms apart (about 10 seconds), until the backend is
    // active in pg_sleep, then terminates it. The atomic flag ends the loop and tells the main
    // thread whether the kill happened.
    std::thread killer([&] {
        testdb::Connection other = company_->superuser();
        for (int i = 0; i < 400 && !terminated; ++i) {
            const auto state = other.scalar("select count(*) from pg_stat_activity where pid = $1::int "
                                            "and state = 'active' and query like '%pg_sleep%'",
                                            {pid});
            if (state.value() == "1") {
                other.exec("select pg_terminate_backend(" + pid + ")");
                terminated = true;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(25));
            }
        }
    });
    // pg_sleep(60) keeps the statement on the server long enough for the killer to find it active.
    // nextval is evaluated in the same statement, before it is ended.
    db::StoredFunction f("f", c, "select nextval('wpv_runs'), pg_sleep(60)");
    // The error is constructed as "none", so a missing exception fails the message check below
    // with that text.
    db::Error failure("none");
    try {
        f.execute();
    } catch (const db::Error& e) {
        failure = e;
    }
    killer.join();
    QVERIFY(terminated);
    // Over SSL the server's farewell may be lost with the connection; either
    // way the statement failed.
    const std::string message = failure.what();
    QVERIFY2(message.find("terminating connection") != std::string::npos ||
                 message.find("closed unexpectedly") != std::string::npos,
             message.c_str());
    QVERIFY(!f.hasResult());
    // last_value 1 shows the statement ran exactly once before its session ended.
    QCOMPARE(su.scalar("select last_value from wpv_runs").value(), std::string("1"));
    // The connection is made again for the next statement.
    QVERIFY(backendPid(c) != pid);
    // The reconnect for the next statement did not replay the failed one; otherwise the sequence
    // would now read 2.
    QCOMPARE(su.scalar("select last_value from wpv_runs").value(), std::string("1"));
}


// Settings a workstation can give the shared account (ALTER ROLE vek SET ...,
// here for one database so that other tests are not touched) do not reach
// the program's sessions: it sends its own.
void TestConnection::roleSettingsCannotBreakTheSession_data() {
    // Each row holds one role setting. Left in force, it would make the statements below fail or
    // change the session values they report.
    QTest::addColumn<QString>("setting");
    QTest::newRow("read-only transactions") << "default_transaction_read_only = on";
    QTest::newRow("search path elsewhere") << "search_path = nowhere";
    QTest::newRow("statement time-out of 1 ms") << "statement_timeout = 1";
    QTest::newRow("lock time-out of 1 ms") << "lock_timeout = 1";
    QTest::newRow("serializable transactions") << "default_transaction_isolation = 'serializable'";
}

// Each row creates its own database "dbconn_role", and the ALTER ROLE is scoped to it, so other
// databases on the cluster never see the setting.
void TestConnection::roleSettingsCannotBreakTheSession() {
    QFETCH(QString, setting);
    testdb::CompanyDatabase company("dbconn_role");
    testdb::Connection su = company.superuser();
    su.exec("insert into emitent (emitent, operator_parola) values ('ana', 'x')");
    su.exec("alter role vek in database " + company.name() + " set " + setting.toStdString());
    db::Connection c("conVek");
    dbtest::configure(c, company.name());
    db::StoredFunction users("dsEmitent", c, "select count(*) from emitent where emitent = 'ana'");
    // The function gets a JSON array as text through a parameter, and a row for AWB A1 is expected
    // in log_sameday_incasari afterwards.
    db::StoredFunction takeOver("o_sameday_log_ins", c, "SELECT * FROM o_sameday_log_ins(:pjsonincasramburs)");
    takeOver.paramByName("pJsonIncasRamburs")
        .setText("[{\"awb\":\"A1\",\"numeDestinatar\":\"\",\"judetDestinatar\":\"\",\"orasDestinatar\":\"\","
                 "\"adresaDestinatar\":\"\",\"adresaRidicare\":\"\",\"referintaClient\":\"\",\"sumaRamburs\":\"5\","
                 "\"dataAwb\":\"15.03.2024\",\"dataColectareRamburs\":\"\",\"numarColeteLivrate\":\"1\","
                 "\"numeFisier\":\"a.xlsx\"}]");
    db::StoredFunction session("settings", c,
                               "select concat_ws(' ', current_setting('transaction_read_only'), "
                               "current_setting('search_path'), current_setting('statement_timeout'), "
                               "current_setting('lock_timeout'), current_setting('transaction_isolation'))");
    // All three statements run inside one errorOf. The first failure stops the rest, and error
    // holds its text.
    const std::string error = dbtest::errorOf([&] {
        users.execute();
        takeOver.execute();
        session.execute();
    });
    // The role setting is reset before any check, because a failing QCOMPARE returns from the
    // function and would otherwise leave the setting in place.
    su.exec("alter role vek in database " + company.name() + " reset all");
    QCOMPARE(error, std::string());
    QCOMPARE(users.resultValue(0, 0), std::string("1"));
    QCOMPARE(su.scalar("select count(*) from log_sameday_incasari where awb = 'A1'").value(), std::string("1"));
    // These are the values the program sends: read-only off, search_path public, a 5min statement
    // time-out, a 10s lock time-out and read committed. They hold whatever the role asked for.
    QCOMPARE(session.resultValue(0, 0), std::string("off public 5min 10s read committed"));
}

// A statement that waits for a collection another session holds (here a
// transaction left open on its log row) ends with the program's message
// within the lock time-out, instead of waiting for as long as it is held.
void TestConnection::lockWaitEndsWithAMessage() {
    testdb::Connection su = company_->superuser();
    // The conflict clauses let this insert run again on a database shared with other tests.
    su.exec("insert into emitent (emitent, operator_parola) values ('lockana', 'x') on conflict do nothing;"
            "insert into aplicatie_mob_emitent (aplicatie_mob, emitent, rol) values ('wParvolen', 'lockana', 'x') "
            "on conflict do nothing");
    su.exec("insert into log_sameday_incasari (awb, suma_ramburs, data_awb) values ('LOCKED1', 5, '2024-03-15')");
    testdb::Connection holder = company_->superuser();
    // The holder's transaction stays open on its own connection, holding the row lock until the
    // release thread rolls back.
    holder.exec("begin; select 1 from log_sameday_incasari where awb = 'LOCKED1' for update");
    // The holder lets go after 20 s whatever happens, so a wait without a
    // time-out shows as a slow success rather than a hung test.
    std::atomic<bool> done{false};
    // Sleeps at most 400 × 50 ms = 20 s, or stops as soon as done is set. It then rolls back on
    // the holder connection, which only this thread touches after this point.
    std::thread release([&] {
        for (int i = 0; i < 400 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        holder.exec("rollback");
    });
    db::Connection c("conVek");
    dbtest::configure(c, company_->name());
    // A lock time-out of 500, far under the 5-second bound checked below, so the 55P03 failure
    // arrives long before the holder lets go.
    c.setLockTimeout(500);
    // Maps SQLSTATEs to the program's texts. A failure with a listed state carries that text as
    // what() and keeps the SQLSTATE.
    c.setStateMessages(kStateTexts);
    db::StoredFunction post("o_generare_incasare_awb_sameday", c,
                            "SELECT * FROM o_generare_incasare_awb_sameday(:pemitent, :pawb, :pdataawb)");
    post.paramByName("pEmitent").setText("lockana");
    post.paramByName("pAwb").setText("LOCKED1");
    post.paramByName("pDataAwb").setDate(std::chrono::year{2024} / 3 / 15);
    const auto start = std::chrono::steady_clock::now();
    std::string error, sqlstate;
    try {
        post.execute();
    } catch (const db::Error& e) {
        error = e.what();
        sqlstate = e.sqlstate();
    }
    const auto waited = std::chrono::steady_clock::now() - start;
    done = true;
    release.join();
    // The message is the program's text for 55P03, not the server's wording.
    QCOMPARE(error, kStateTexts.at("55P03"));
    QCOMPARE(sqlstate, std::string("55P03"));
    QVERIFY2(waited < std::chrono::seconds(5), "the wait outlasted the lock time-out");
    // No doc row was made for LOCKED1, because the failed call's work did not take effect.
    QCOMPARE(su.scalar("select count(*) from doc where nr_doc = 'LOCKED1'").value(), std::string("0"));
}

// A statement the server stops (the statement time-out, or here an
// administrator's cancel, which ends the same way) tells the user in their
// language; the server's own text stays in the detail.
void TestConnection::stoppedStatementEndsWithAMessage() {
    db::Connection c("conVek");
    dbtest::configure(c, company_->name());
    c.setStateMessages(kStateTexts);
    // This session only (other tests share the cluster).
    db::Connection::Use held(c);
    const std::string pid = backendPid(c);
    db::StoredFunction sleep("sleep", c, "select pg_sleep(30)");
    std::atomic<bool> done{false};
    // Cancels only when that pid is active in a statement starting with select pg_sleep. A nonzero
    // count means the cancel was sent, and the thread stops. value_or guards an empty scalar, and
    // done ends the loop early.
    std::thread stopper([&] {
        testdb::Connection admin = company_->superuser();
        for (int i = 0; i < 400 && !done; ++i) {
            const auto stopped = admin.scalar(
                "select count(pg_cancel_backend(pid)) from pg_stat_activity "
                "where pid = $1::int and state = 'active' and query like 'select pg_sleep%'", {pid});
            if (stopped.value_or("0") != "0") return;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    std::string error, sqlstate, detail;
    try {
        sleep.execute();
    } catch (const db::Error& e) {
        error = e.what();
        sqlstate = e.sqlstate();
        // The detail keeps the server's own text, while what() carries the mapped one.
        detail = e.context().detail;
    }
    done = true;
    stopper.join();
    QCOMPARE(error, kStateTexts.at("57014"));
    QCOMPARE(sqlstate, std::string("57014"));
    QVERIFY2(!detail.empty(), "the server's text is lost");
    // The connection serves the next statement.
    db::StoredFunction one("one", c, "select 1");
    one.execute();
    QCOMPARE(one.resultValue(0, 0), std::string("1"));
}

// The account cannot store large objects (nor read or write them).
void TestConnection::largeObjectsAreClosed() {
    // Uses the test helper's connection for vek, not the access layer, so the check is on the
    // account's rights alone.
    testdb::Connection vek = company_->vek();
    // Every call must fail with SQLSTATE 42501. A call that succeeds reaches QFAIL with its SQL as
    // the message.
    for (const char* sql : {"select lo_from_bytea(0, 'x'::bytea)", "select lo_create(0)", "select lo_creat(-1)",
                            "select lo_import('/etc/hostname')", "select lo_put(1, 0, 'x'::bytea)"}) {
        try {
            vek.exec(sql);
            QFAIL(sql);
        } catch (const testdb::Error& e) {
            QCOMPARE(QString::fromStdString(e.sqlstate()), QString("42501"));
        }
    }
    testdb::Connection su = company_->superuser();
    // Nothing was created by any of the attempts.
    QCOMPARE(su.scalar("select count(*) from pg_largeobject_metadata").value(), std::string("0"));
}
// StoredFunction::execute(whileRunning): the caller's work runs while the
// statement is on the server, the statement's outcome is reported after it,
// and whatever the work does, the connection is left ready in the same
// server session.
void TestConnection::workBesideARunningStatement_data() {
    // sql is the statement, and work is what the callback does while the statement runs. error is
    // what execute throws, inside is what the work met, and result is the text of the result's
    // last column.
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("work");   // what whileRunning does
    QTest::addColumn<QString>("error");  // what execute throws
    QTest::addColumn<QString>("inside"); // what the work met, "" for nothing
    QTest::addColumn<QString>("result");
    // The server waits for a lock that only the work gives up: a work run
    // after the result would leave the statement to its lock time-out.
    QTest::newRow("the work runs while the server works")
        << "select pg_advisory_xact_lock(4711), nextval('wpv_beside')" << "unlock" << "" << "" << "1";
    // The division fails on the server after nextval ran. The error is reported only after the
    // work returns, and no result is left.
    QTest::newRow("a failing statement fails after the work")
        << "select nextval('wpv_beside') / 0" << "nothing" << "division by zero" << "" << "";
    // The work's exception wins over the statement's success. The statement is still read to its
    // end, so the sequence shows one run.
    QTest::newRow("a failing work wins, the statement still completes")
        << "select nextval('wpv_beside')" << "throw" << "the work failed" << "" << "";
    // A second statement on the same connection, tried from inside the work, is refused with
    // kBusyConnectionMessage. The outer statement still returns 1.
    QTest::newRow("no statement beside it") << "select nextval('wpv_beside')" << "statement" << ""
                                            << db::kBusyConnectionMessage << "1";
    QTest::newRow("no closing beside it")
        << "select nextval('wpv_beside')" << "disconnect" << "" << db::kBusyConnectionMessage << "1";
}

void TestConnection::workBesideARunningStatement() {
    QFETCH(QString, sql);
    QFETCH(QString, work);
    QFETCH(QString, error);
    QFETCH(QString, inside);
    QFETCH(QString, result);
    testdb::Connection su = company_->superuser();
    // The sequence is made anew for each row, so last_value reflects only this row's run.
    su.exec("drop sequence if exists wpv_beside; create sequence wpv_beside; grant usage on sequence wpv_beside to vek");
    testdb::Connection holder = company_->superuser();
    // The session-level lock is taken for every row. Only the statement of the first row waits on
    // it.
    holder.exec("select pg_advisory_lock(4711)");
    db::Connection c("conVek");
    dbtest::configure(c, company_->name());
    // The guard keeps one backend for the whole row, so the final pid compare checks that the
    // session survived whatever the work did.
    db::Connection::Use held(c);
    const std::string pid = backendPid(c);
    db::StoredFunction f("f", c, sql.toStdString());
    db::StoredFunction other("other", c, "select 1");
    // calls shows the work ran once, and awaiting records whether the connection was still waiting
    // for the result while the work ran.
    int calls = 0;
    bool awaiting = false;
    std::string met;
    const std::string thrown = dbtest::errorOf([&] {
        f.execute([&] {
            ++calls;
            awaiting = c.awaitingResult();
            if (work == "unlock") holder.exec("select pg_advisory_unlock(4711)");
            if (work == "throw") throw db::Error("the work failed");
            if (work == "statement") met = dbtest::errorOf([&] { other.execute(); });
            if (work == "disconnect") met = dbtest::errorOf([&] { c.disconnect(); });
        });
    });
    QCOMPARE(calls, 1);
    QVERIFY(awaiting);
    QVERIFY(!c.awaitingResult());
    QCOMPARE(QString::fromStdString(thrown), error);
    QCOMPARE(QString::fromStdString(met), inside);
    // Reads the last column only when a result exists. In the first row, column 0 is the lock call
    // and column 1 is the nextval.
    QCOMPARE(QString::fromStdString(f.hasResult() ? f.resultValue(0, f.resultColumns() - 1) : ""), result);
    // The statement ran to its end once, whatever the work did, and the
    // session goes on: the next statement runs on the same backend.
    QCOMPARE(su.scalar("select case when is_called then last_value else 0 end from wpv_beside").value(),
             std::string("1"));
    // The next statement gets the same backend, proving no reconnect happened.
    QCOMPARE(backendPid(c), pid);
}

QTEST_GUILESS_MAIN(TestConnection)
#include "tst_db_connection.moc"
