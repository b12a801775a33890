// The login's rules without a window, against the test clusters: each
// message and the database errors that travel as they are, the queries that
// every path leaves open or closed, the password hash, the directory's first
// row, the session values and what a repeated attempt re-reads.
#include "company_fixture.h"
#include "login_cases.h"
#include "session/login.h"
#include "session/u_dmCon.h"

#include <QtTest>

#include <map>
#include <memory>

using fixture::Company;
using fixture::DirectoryRow;

namespace {

// Must equal fixture::title(), which initTestCase checks; the refusal messages in outcomes_data
// embed it.
const std::string kTitle = "tst_login_rules";

// The data module and the directory lookup, as the login window holds them,
// with the directory connection on the test cluster.
struct Attempt {
    // dm must come before dsVekMobil, which is built on dm.conVekMob during construction.
    TdmCon dm;
    // The same directory lookup the login window builds, kept here so that tests can see whether
    // it was left open.
    db::Query dsVekMobil{session::directoryLookup(dm.conVekMob)};
    std::vector<session::LoginSession> checked;  // what each call of `checked` received

    // Defaults to the SSL cluster; directoryRequiresEncryption passes the cluster without SSL.
    explicit Attempt(testdb::Cluster directory = testdb::Cluster::Ssl) {
        fixture::pointAtTestDirectory(dm, directory);
    }

    // Builds a new session::Login for each call, but the connections and queries belong to the
    // Attempt, so state left by one run is what the next run starts with, which repeatedAttempts
    // relies on.
    session::LoginSession run(const std::string& company, const std::string& user, const std::string& password) {
        session::Login login({dm.conVekMob, dm.conVek, dsVekMobil, dm.dsEmitent, dm.dsAplicatieMob,
                              dm.dsAplicatieMobEmitent, dm.dsEu},
                             kTitle);
        // The callback records every LoginSession the login hands on, so a test can count how many
        // times and with what values it fired.
        return login.run({company, user, password},
                         [this](const session::LoginSession& s) { checked.push_back(s); });
    }

    // The login's queries that are open, in a fixed order.
    QString openQueries() const {
        // Names of the open queries, separated by spaces, in the fixed order lookup, emitent,
        // application, grant, company record; after a successful login this gives
        // "dsAplicatieMobEmitent dsEu".
        QStringList open;
        for (const db::Query* q :
             {&dsVekMobil, &dm.dsEmitent, &dm.dsAplicatieMob, &dm.dsAplicatieMobEmitent, &dm.dsEu})
            if (q->active()) open << QString::fromStdString(q->name());
        return open.join(QLatin1Char(' '));
    }
};

// What a failed run threw: "login: <text>" for a LoginError, "db: <text>" for
// a db::Error, "other: <text>" for anything else, "" when nothing was thrown.
template <typename F>
QString thrown(F&& f) {
    // Handlers are tried in order, so LoginError and db::Error must come before std::exception,
    // which would otherwise catch them if they derive from it; an exception of any other type is
    // not caught here and propagates.
    try {
        f();
    } catch (const session::LoginError& e) {
        return QStringLiteral("login: ") + QString::fromStdString(e.what());
    } catch (const db::Error& e) {
        return QStringLiteral("db: ") + QString::fromStdString(e.what());
    } catch (const std::exception& e) {
        return QStringLiteral("other: ") + QString::fromStdString(e.what());
    }
    return {};
}

// QByteArray::toHex gives lowercase hex, the same form as the expected digests in
// passwordValue_data.
std::string sha256Hex(const std::string& text) {
    return QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

}  // namespace

// Exercises session::Login and its helper functions directly, without a window, against companies
// built on the test clusters.
class TestLoginRules : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void outcomes_data();
    void outcomes();
    void sessionValues_data();
    void sessionValues();
    void repeatedAttempts();
    void passwordValue_data();
    void passwordValue();
    void hashAsTheServerComputesIt_data();
    void hashAsTheServerComputesIt();
    void hashTypes_data();
    void hashTypes();
    void firstDirectoryRowUsed_data();
    void firstDirectoryRowUsed();
    void jasProtocol_data();
    void jasProtocol();
    void directoryRequiresEncryption();
    void companyWithoutEncryptionReached();

private:
    // std::map::at throws std::out_of_range for a key initTestCase never added.
    Company& company(const QString& key) const { return *companies_.at(key); }

    // Keyed by the names used in the data rows; each Company lives until cleanupTestCase.
    std::map<QString, std::unique_ptr<Company>> companies_;
};

void TestLoginRules::initTestCase() {
    QCOMPARE(fixture::title(), kTitle);
    try {
        // Returns a pointer to the map-owned company; the keys are all distinct, since emplace on
        // an existing key would keep the earlier company and drop the new one.
        auto add = [&](const QString& key, const char* prefix, std::optional<std::string> hash = "HashSHA2") {
            return companies_.emplace(key, std::make_unique<Company>(prefix, std::move(hash))).first->second.get();
        };
        Company* hashed = add("hashed", "rules_hash");
        hashed->addUser("ana", "ana123", true, true, "SEDIU CLUJ", "operator");
        hashed->addUser("dan", "dan123", true, false);
        hashed->addUser("ion ", "ion123", true, false);
        hashed->addUser(" Maria Ionescu ", "m", true, true, "DEPOZIT", "sef");
        // The plain company gets no hash type; its user is added with false as the third argument.
        add("plain", "rules_plain", std::nullopt)->addUser("ana", "ana123", false, true, "PUNCT 2", "operator");
        Company* inactive = add("inactive", "rules_inactive");
        inactive->addUser("ana", "ana123", true);
        // kTitle is used here where the window test uses fixture::title(); initTestCase has just
        // checked that they are equal.
        inactive->superuser().exec("update aplicatie_mob set activ = false where aplicatie_mob = $1",
                                   {kTitle});
        Company* noApp = add("noApp", "rules_noapp");
        noApp->addUser("ana", "ana123", true);
        noApp->superuser().exec("delete from aplicatie_mob where aplicatie_mob = $1", {kTitle});
        // A declared column missing from each query's table in turn.
        const std::vector<std::pair<QString, const char*>> dropped{
            {"noUserColumn", "alter table emitent drop column web_theme"},
            {"noAppColumn", "alter table aplicatie_mob drop column obs"},
            {"noEuColumn", "alter table eu drop column gln"}};
        // Three companies, each missing a declared column in a different table, match the three
        // "query fails" rows of outcomes_data.
        for (const auto& [key, sql] : dropped) {
            Company* c = add(key, "rules_nocolumn");
            c->addUser("ana", "ana123", true);
            c->superuser().exec(sql);
        }
    } catch (const std::exception& e) {
        QFAIL(e.what());
    }
}

// Clearing the map destroys every shared company.
void TestLoginRules::cleanupTestCase() { companies_.clear(); }

// ---------------------------------------------------------------------------
// Every way an attempt ends: what it throws, which queries it leaves open,
// whether the company connection was pointed and the checked values handed on.

void TestLoginRules::outcomes_data() {
    QTest::addColumn<QString>("company");  // a company's key, or a name not in the directory
    QTest::addColumn<QString>("typed");    // what is typed; %1 stands for the company's name
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("error");    // as thrown(); empty when the login succeeds
    QTest::addColumn<QString>("open");     // the queries left open
    QTest::addColumn<bool>("pointed");     // conVek points at the company

    // The grant query's name as openQueries reports it: the one query that a not-granted user and
    // a failing company record both leave open.
    const QString grant = QStringLiteral("dsAplicatieMobEmitent");
    // The correct password's digest, typed as the password to show that it is hashed again rather
    // than matched.
    const QString digest = QString::fromStdString(sha256Hex("ana123"));
    // An empty key means no company: the typed name is used exactly as given.
    QTest::newRow("no such company") << "" << "Nu exista" << "ana" << "ana123"
                                     << "login: Companie inexistenta" << "" << false;
    // "firma lower" is replaced in outcomes() by the company name in lower case.
    QTest::newRow("company in lower case") << "hashed" << "firma lower" << "ana" << "ana123"
                                           << "login: Companie inexistenta" << "" << false;
    QTest::newRow("company with a leading space") << "hashed" << " %1" << "ana" << "ana123"
                                                  << "login: Companie inexistenta" << "" << false;
    QTest::newRow("company with a trailing space") << "hashed" << "%1 " << "ana" << "ana123"
                                                   << "login: Companie inexistenta" << "" << false;
    QTest::newRow("wrong password") << "hashed" << "%1" << "ana" << "ana124"
                                    << "login: User, Password eronate" << "" << true;
    QTest::newRow("user in another case") << "hashed" << "%1" << "Ana" << "ana123"
                                          << "login: User, Password eronate" << "" << true;
    QTest::newRow("user with a trailing space") << "hashed" << "%1" << "ana " << "ana123"
                                                << "login: User, Password eronate" << "" << true;
    QTest::newRow("digest typed as password") << "hashed" << "%1" << "ana" << digest
                                              << "login: User, Password eronate" << "" << true;
    QTest::newRow("application inactive") << "inactive" << "%1" << "ana" << "ana123"
                                          << "login: Aplicatia tst_login_rules nu este disponibila" << ""
                                          << true;
    QTest::newRow("application missing") << "noApp" << "%1" << "ana" << "ana123"
                                         << "login: Aplicatia tst_login_rules nu este disponibila" << ""
                                         << true;
    QTest::newRow("not granted") << "hashed" << "%1" << "dan" << "dan123"
                                 << "login: Aplicatia tst_login_rules nu este disponibila pentru user-ul dan"
                                 << grant << true;
    QTest::newRow("not granted, user name verbatim")
        << "hashed" << "%1" << "ion " << "ion123"
        << "login: Aplicatia tst_login_rules nu este disponibila pentru user-ul ion " << grant << true;
    // A failing query's db::Error passes through unchanged, not wrapped in a LoginError.
    QTest::newRow("user query fails") << "noUserColumn" << "%1" << "ana" << "ana123"
                                      << "db: dsEmitent: Field 'web_theme' not found" << "" << true;
    QTest::newRow("application query fails") << "noAppColumn" << "%1" << "ana" << "ana123"
                                             << "db: dsAplicatieMob: Field 'obs' not found" << "" << true;
    QTest::newRow("company record fails") << "noEuColumn" << "%1" << "ana" << "ana123"
                                          << "db: dsEu: Field 'gln' not found" << grant << true;
    // Hashed and plain passwords end the same way: no error, grant and company record open.
    QTest::newRow("hashed passwords") << "hashed" << "%1" << "ana" << "ana123" << "" << grant + " dsEu" << true;
    QTest::newRow("plain passwords") << "plain" << "%1" << "ana" << "ana123" << "" << grant + " dsEu" << true;
}

void TestLoginRules::outcomes() {
    QFETCH(QString, company);
    QFETCH(QString, typed);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, error);
    QFETCH(QString, open);
    QFETCH(bool, pointed);
    // Every row with pointed true, and every row that passes the checks, names a company, so c is
    // set wherever it is used below.
    const Company* c = company.isEmpty() ? nullptr : &this->company(company);
    if (c != nullptr)
        typed = typed == QLatin1String("firma lower") ? c->qname().toLower() : typed.arg(c->qname());

    Attempt a;
    std::optional<session::LoginSession> result;
    // result is assigned only if run returns, so a thrown error leaves it empty.
    QCOMPARE(thrown([&] { result = a.run(typed.toStdString(), user.toStdString(), password.toStdString()); }),
             error);
    QCOMPARE(result.has_value(), error.isEmpty());
    QCOMPARE(a.openQueries(), open);
    // The directory connection requires SSL whatever the outcome.
    QCOMPARE(a.dm.conVekMob.sslMode(), db::SslMode::Require);
    if (pointed) {
        // A found company points conVek at the test host and port with Prefer; a company not found
        // leaves the values conVek has when nothing has touched it.
        QCOMPARE(a.dm.conVek.server(), testdb::env().host);
        QCOMPARE(a.dm.conVek.port(), testdb::env().port);
        QCOMPARE(a.dm.conVek.database(), c->database());
        QCOMPARE(a.dm.conVek.sslMode(), db::SslMode::Prefer);
    } else {
        QCOMPARE(a.dm.conVek.server(), std::string());
        QCOMPARE(a.dm.conVek.database(), std::string("vek1"));
        QCOMPARE(a.dm.conVek.sslMode(), db::SslMode::Require);
    }
    // The checked values are handed on once all three checks pass, before
    // the company's record is read: also when reading it fails.
    const bool checksPassed = error.isEmpty() || error.startsWith(QLatin1String("db: dsEu:"));
    QCOMPARE(a.checked.size(), size_t{checksPassed ? 1u : 0u});
    if (checksPassed) {
        QCOMPARE(a.checked[0].user, user.toStdString());
        QCOMPARE(a.checked[0].dataBase, c->database());
        // The report fields are empty in the handed-on session because they come from the company
        // record, which is read afterwards.
        QCOMPARE(a.checked[0].jasIP, std::string());
        QCOMPARE(a.checked[0].jasProtocol, std::string());
    }
}

// ---------------------------------------------------------------------------
// The session values of a successful login

void TestLoginRules::sessionValues_data() { fixture::sessionCases(); }

void TestLoginRules::sessionValues() {
    QFETCH(QString, company);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, workPoint);
    QFETCH(QString, role);
    const Company& c = this->company(company);
    Attempt a;
    session::LoginSession s;
    // c.name() is the exact directory name, so the lookup finds it.
    QCOMPARE(thrown([&] { s = a.run(c.name(), user.toStdString(), password.toStdString()); }), QString());
    QCOMPARE(s.user, user.toStdString());
    // userPass holds what was typed even for the hashed company.
    QCOMPARE(s.userPass, password.toStdString());  // as typed, never the digest
    QCOMPARE(s.dataBase, c.database());
    QCOMPARE(s.userRol, role.toStdString());
    QCOMPARE(s.euPL, workPoint.toStdString());
    QCOMPARE(s.jasIP, std::string("rapoarte.exemplu.ro"));  // the template's company record
    QCOMPARE(s.jasProtocol, std::string("https"));
    // The checked values: the same, before the company's record was read.
    QCOMPARE(a.checked.size(), size_t{1});
    const session::LoginSession& checked = a.checked[0];
    QCOMPARE(checked.user, s.user);
    QCOMPARE(checked.userPass, s.userPass);
    QCOMPARE(checked.dataBase, s.dataBase);
    QCOMPARE(checked.userRol, s.userRol);
    QCOMPARE(checked.euPL, s.euPL);
    QCOMPARE(checked.jasIP, std::string());
    QCOMPARE(checked.jasProtocol, std::string());
    // After a success the directory connection is still connected and the company connection is
    // not.
    QVERIFY(a.dm.conVekMob.connected());  // the directory stays connected
    QVERIFY(!a.dm.conVek.connected());    // the company connection is released when idle
}

// Queries left open by one attempt are bound afresh by the next: the grant
// query of a refused user, the company record of an earlier login.
void TestLoginRules::repeatedAttempts() {
    Company c("rules_again");
    c.addUser("ana", "ana123", true, true, "SEDIU", "operator");
    c.addUser("dan", "dan123", true, false);
    Attempt a;
    // dan's refusal leaves the grant query open with no rows.
    QCOMPARE(thrown([&] { a.run(c.name(), "dan", "dan123"); }),
             QStringLiteral("login: Aplicatia tst_login_rules nu este disponibila pentru user-ul dan"));
    QCOMPARE(a.dm.dsAplicatieMobEmitent.recordCount(), size_t{0});

    session::LoginSession s;
    // A following login by ana succeeds and reads her role, so the grant query left open was bound
    // again for the new user rather than reused.
    QCOMPARE(thrown([&] { s = a.run(c.name(), "ana", "ana123"); }), QString());
    QCOMPARE(s.userRol, std::string("operator"));
    QVERIFY(a.dm.dsEu.active());

    // Changing jas_ip between runs shows that the company record is re-read on every login; the
    // new address contains "8080", so the protocol becomes http.
    c.superuser().exec("update eu set jas_ip = 'rapoarte.firma.ro:8080'");
    QCOMPARE(thrown([&] { s = a.run(c.name(), "ana", "ana123"); }), QString());
    QCOMPARE(s.jasIP, std::string("rapoarte.firma.ro:8080"));
    QCOMPARE(s.jasProtocol, std::string("http"));
    // After the third run the same two queries are open as after any success.
    QCOMPARE(a.openQueries(), QStringLiteral("dsAplicatieMobEmitent dsEu"));
}

// ---------------------------------------------------------------------------
// The password value

void TestLoginRules::passwordValue_data() {
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("hashType");
    QTest::addColumn<QString>("value");
    // FIPS 180-4 example vectors.
    QTest::newRow("abc") << "abc" << "HashSHA2" << "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
    QTest::newRow("two blocks") << "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq" << "HashSHA2"
                                << "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1";
    QTest::newRow("empty password") << "" << "HashSHA2"
                                    << "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
    // Any other type, including a different case, surrounding spaces or an empty type, returns the
    // password unchanged, spaces and non-ASCII letters included.
    QTest::newRow("another case") << "abc" << "hashsha2" << "abc";
    QTest::newRow("leading space") << "abc" << " HashSHA2" << "abc";
    QTest::newRow("trailing space") << "abc" << "HashSHA2 " << "abc";
    QTest::newRow("empty type") << "abc" << "" << "abc";
    QTest::newRow("other type, spaces kept") << " a b " << "MD5" << " a b ";
    QTest::newRow("other type, non-ASCII kept") << "Parolă" << "SHA256" << "Parolă";
}

void TestLoginRules::passwordValue() {
    QFETCH(QString, password);
    QFETCH(QString, hashType);
    QFETCH(QString, value);
    // passwordValue is called directly, without a database.
    QCOMPARE(QString::fromStdString(session::passwordValue(password.toStdString(), hashType.toStdString())),
             value);
}

void TestLoginRules::hashAsTheServerComputesIt_data() {
    QTest::addColumn<QString>("password");
    QTest::newRow("Romanian letters") << "Parolă țâș";
    // The musical symbol lies beyond the Basic Multilingual Plane: a surrogate pair in QString and
    // four bytes in UTF-8, so it checks that conversion, not only hashing.
    QTest::newRow("euro and a symbol beyond the BMP") << "€ 𝄞";
    QTest::newRow("spaces") << "  ";
}

// The digest is over the UTF-8 bytes, as the server's sha256(convert_to(...,
// 'UTF8')) computes it.
void TestLoginRules::hashAsTheServerComputesIt() {
    QFETCH(QString, password);
    const Company& c = company("hashed");
    // The server hashes the same text as UTF-8; scalar returns an optional, empty when there is no
    // value.
    const auto server = c.superuser().scalar("select encode(sha256(convert_to($1::text, 'UTF8')), 'hex')",
                                             {password.toStdString()});
    QVERIFY(server.has_value());
    // The client digest must equal the server's byte for byte, so a password stored hashed on the
    // server matches the typed one.
    QCOMPARE(session::passwordValue(password.toStdString(), "HashSHA2"), *server);
}

void TestLoginRules::hashTypes_data() { fixture::hashTypeCases(); }

// One user and one directory row per case, on the hashed company's database.
void TestLoginRules::hashTypes() {
    QFETCH(std::optional<std::string>, hashType);
    QFETCH(bool, storedHashed);
    QFETCH(QString, password);
    QFETCH(bool, succeeds);
    const Company& c = company("hashed");
    // Each data row adds one more user to the shared hashed company, named with the row's tag so
    // that the users stay distinct.
    const std::string user = std::string("user ") + QTest::currentDataTag();
    c.addUser(user, password.toStdString(), storedHashed);
    // The directory row carries this case's hash type, which decides whether the typed password is
    // hashed before it is compared.
    DirectoryRow row(c.name() + " / " + QTest::currentDataTag(), c.database(), hashType);
    Attempt a;
    session::LoginSession s;
    QCOMPARE(thrown([&] { s = a.run(row.qname().toStdString(), user, password.toStdString()); }),
             succeeds ? QString() : QStringLiteral("login: User, Password eronate"));
    // On success userPass is still the typed password.
    if (succeeds) QCOMPARE(s.userPass, password.toStdString());
}

// ---------------------------------------------------------------------------
// The directory

void TestLoginRules::firstDirectoryRowUsed_data() { fixture::firstDirectoryRowCases(); }

void TestLoginRules::firstDirectoryRowUsed() {
    QFETCH(bool, goodFirst);
    const Company& c = company("hashed");
    // A different name per case keeps one case's pair of rows apart from the other's.
    const std::string name = c.name() + (goodFirst ? " twice A" : " twice B");
    const std::string missing = "nu_exista_" + c.database();
    std::optional<DirectoryRow> first, second;
    // first is created before second; only the order of the two rows differs between the cases.
    first.emplace(name, goodFirst ? c.database() : missing, std::string("HashSHA2"));
    second.emplace(name, goodFirst ? missing : c.database(), std::string("HashSHA2"));
    Attempt a;
    session::LoginSession s;
    const QString error = thrown([&] { s = a.run(name, "ana", "ana123"); });
    if (goodFirst) {
        QCOMPARE(error, QString());
        QCOMPARE(s.dataBase, c.database());
    } else {
        // The server's own error about the missing database arrives as a db::Error; no query is
        // left open and conVek stays on the missing database.
        QVERIFY2(error.startsWith(QLatin1String("db: ")) && error.contains(QString::fromStdString(missing)) &&
                     error.contains(QLatin1String("does not exist")),
                 qPrintable(error));
        QCOMPARE(a.dm.conVek.database(), missing);
        QCOMPARE(a.openQueries(), QString());
    }
}

void TestLoginRules::jasProtocol_data() {
    QTest::addColumn<QString>("jasIp");
    QTest::addColumn<QString>("protocol");
    QTest::newRow("port 8080") << "rapoarte.firma.ro:8080/jasperserver" << "http";
    QTest::newRow("8080 inside a longer number") << "10.0.0.5:18080" << "http";
    QTest::newRow("8080 at the start") << "8080.firma.ro" << "http";
    // Any text containing "8080" gives http, down to "8080" alone; digits split by other
    // characters, as in "8:080", do not.
    QTest::newRow("only 8080") << "8080" << "http";
    QTest::newRow("port 8443") << "rapoarte.firma.ro:8443" << "https";
    QTest::newRow("808 and 080") << "808.080.ro" << "https";
    QTest::newRow("8 0 8 0 apart") << "8:080" << "https";
    QTest::newRow("empty") << "" << "https";
}

void TestLoginRules::jasProtocol() {
    QFETCH(QString, jasIp);
    QFETCH(QString, protocol);
    // jasProtocol is called directly, without a database.
    QCOMPARE(QString::fromStdString(session::jasProtocol(jasIp.toStdString())), protocol);
}

// The directory connection is made to require SSL whatever it was set to.
void TestLoginRules::directoryRequiresEncryption() {
    Attempt a(testdb::Cluster::NoSsl);
    // Prefer is set beforehand to show that the login switches the directory connection to Require
    // itself.
    a.dm.conVekMob.setSslMode(db::SslMode::Prefer);
    QCOMPARE(thrown([&] { a.run(company("hashed").name(), "ana", "ana123"); }),
             QStringLiteral("db: SSL connection is not allowed"));
    QCOMPARE(a.dm.conVekMob.sslMode(), db::SslMode::Require);
    // The refusal happens on the directory, so conVek stays untouched, no query is open and no
    // session is handed on.
    QVERIFY(!a.dm.conVekMob.connected());
    QCOMPARE(a.dm.conVek.database(), std::string("vek1"));
    QCOMPARE(a.openQueries(), QString());
    QVERIFY(a.checked.empty());
}

void TestLoginRules::companyWithoutEncryptionReached() {
    // Only this company's database is on the cluster without SSL; the directory stays on the SSL
    // cluster.
    Company c("rules_nossl", std::string("HashSHA2"), testdb::Cluster::NoSsl);
    c.addUser("ana", "ana123", true);
    Attempt a;
    session::LoginSession s;
    QCOMPARE(thrown([&] { s = a.run(c.name(), "ana", "ana123"); }), QString());
    QCOMPARE(s.dataBase, c.database());
    QCOMPARE(a.dm.conVek.port(), testdb::env().portNoSsl);
    // conVek keeps Prefer, which is what lets it reach the unencrypted cluster on its own port.
    QCOMPARE(a.dm.conVek.sslMode(), db::SslMode::Prefer);
}

// No QApplication is created, so nothing in this test may build a widget.
QTEST_GUILESS_MAIN(TestLoginRules)
#include "tst_login_rules.moc"
