// The site upgrade (db/upgrade-site): a company database made by the first
// release's scripts (fixtures/first-release), holding log and ERP rows, is
// brought to what a fresh clone of today's vek_template has, its rows kept;
// a second run changes nothing; a database that is not a company database is
// refused and left as it was. Runs on the cluster without SSL, whose roles
// and vek_mob it first puts back as the first release left them (the other
// tests use that cluster only to connect).
#include <QProcess>
#include <QTest>

#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "collections_fixture.h"
#include "support/qtest_std_string.h"
#include "support/testdb.h"

using testdb::Cluster;
using testdb::Connection;

namespace {

constexpr Cluster kCluster = Cluster::NoSsl;
const std::string kSource = WPV_SOURCE_DIR;
const std::string kFirstRelease = kSource + "/tests/dbfunctions/fixtures/first-release";

struct Run {
    int exitCode = -1;
    std::string output;  // stdout and stderr
};

// db/upgrade-site as the site's superuser runs it, over the cluster's socket.
Run upgradeSite(const QStringList& databases) {
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert("PGHOST", QString::fromStdString(testdb::env().socketOf(kCluster)));
    e.insert("PGPORT", QString::number(testdb::env().portOf(kCluster)));
    e.insert("PGUSER", "postgres");
    p.setProcessEnvironment(e);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QString::fromStdString(kSource + "/db/upgrade-site"), databases);
    Run run;
    if (!p.waitForStarted(10000)) {
        run.output = "db/upgrade-site did not start: " + p.errorString().toStdString();
        return run;
    }
    p.waitForFinished(120000);
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.output = p.readAll().toStdString();
    return run;
}

// Every row as one line.
std::string lines(const testdb::Rows& rows) {
    std::string out;
    for (const auto& row : rows) {
        for (size_t i = 0; i < row.size(); ++i) out += (i ? " | " : "") + row[i].value_or("NULL");
        out += "\n";
    }
    return out;
}

std::string lines(Connection& con, const std::string& sql) { return lines(con.exec(sql)); }

// What a company database's tool objects are, kind by kind (the ERP's tables
// are in it too: they must come out as they were).
const std::map<std::string, std::string>& catalogFacts() {
    static const std::map<std::string, std::string> facts = {
        {"columns",
         "select c.relname, a.attname, format_type(a.atttypid, a.atttypmod), a.attnotnull, "
         "pg_get_expr(d.adbin, d.adrelid), a.attidentity, a.attacl::text "
         "from pg_attribute a join pg_class c on c.oid = a.attrelid "
         "left join pg_attrdef d on d.adrelid = a.attrelid and d.adnum = a.attnum "
         "where c.relnamespace = 'public'::regnamespace and c.relkind = 'r' and a.attnum > 0 "
         "and not a.attisdropped order by c.relname, a.attnum"},
        {"constraints",
         "select conrelid::regclass::text, conname, pg_get_constraintdef(oid) from pg_constraint "
         "where connamespace = 'public'::regnamespace order by 1, 2"},
        {"indexes", "select indexname, indexdef from pg_indexes where schemaname = 'public' order by 1"},
        {"functions",
         "select p.oid::regprocedure::text, pg_get_function_result(p.oid), p.proowner::regrole, p.proacl::text, "
         "l.lanname, p.prokind, p.provolatile, p.prosecdef, p.proisstrict, p.proparallel, "
         "array_to_string(p.proconfig, ','), md5(p.prosrc) "
         "from pg_proc p join pg_language l on l.oid = p.prolang "
         "where p.pronamespace = 'public'::regnamespace order by 1"},
        {"tables",
         "select relname, relkind, relowner::regrole, relacl::text from pg_class "
         "where relnamespace = 'public'::regnamespace and relkind in ('r', 'S', 'v', 'm') order by 1"},
        {"large objects",
         "select oid::regprocedure::text, proacl::text from pg_proc where pronamespace = 'pg_catalog'::regnamespace "
         "and (proname like 'lo\\_%' or proname in ('loread', 'lowrite')) order by 1"},
        {"schema", "select nspname, nspowner::regrole, nspacl::text from pg_namespace where nspname = 'public'"},
    };
    return facts;
}

std::map<std::string, std::string> factsOf(Connection& con) {
    std::map<std::string, std::string> out;
    for (const auto& [kind, sql] : catalogFacts()) out[kind] = lines(con, sql);
    return out;
}

// The rows of the tool's and the ERP's tables, each as its text.
const std::vector<std::string> kTables = {"log_sameday_incasari", "doc", "doc_fin", "emitent", "eu",
                                          "aplicatie_mob", "aplicatie_mob_emitent"};

std::map<std::string, std::string> rowsOf(Connection& con) {
    std::map<std::string, std::string> out;
    for (const auto& t : kTables) out[t] = lines(con, "select t::text from " + t + " t order by 1");
    return out;
}

// A database on the test cluster, dropped at the end.
class Database {
public:
    explicit Database(const std::string& prefix) {
        static int counter = 0;
        name_ = prefix + "_" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
        Connection su(testdb::superuser("postgres", kCluster));
        su.exec("create database " + name_);
        su.exec("revoke all on database " + name_ + " from public; grant connect on database " + name_ + " to vek");
    }
    ~Database() { testdb::dropDatabase(name_, kCluster); }
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const std::string& name() const { return name_; }
    Connection superuser() const { return Connection(testdb::superuser(name_, kCluster)); }
    Connection vek() const { return Connection(testdb::vekAccount(name_, kCluster)); }

    // psql -f, as the first release's load did.
    void runFile(const std::string& path) const {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start("psql", {"-X", "-q", "-v", "ON_ERROR_STOP=1", "-h",
                         QString::fromStdString(testdb::env().socketOf(kCluster)), "-p",
                         QString::number(testdb::env().portOf(kCluster)), "-U", "postgres", "-d",
                         QString::fromStdString(name_), "-f", QString::fromStdString(path)});
        if (!p.waitForFinished(60000) || p.exitCode() != 0) {
            throw testdb::Error("psql -f " + path + ": " + p.readAll().toStdString());
        }
    }

private:
    std::string name_;
};

// The first release's roles and directory: vek without connection limit or
// settings, the large-object functions open to everyone in vek_mob.
void putClusterBackToFirstRelease() {
    Connection(testdb::superuser("postgres", kCluster)).exec("alter role vek connection limit -1; alter role vek reset all");
    Connection(testdb::superuser("vek_mob", kCluster))
        .exec("do $$ declare f regprocedure; begin "
              "for f in select oid from pg_proc where pronamespace = 'pg_catalog'::regnamespace "
              "and (proname like 'lo\\_%' or proname in ('loread', 'lowrite')) loop "
              "execute format('grant execute on function %s to public', f); end loop; end $$");
}

const char* const kRoleFacts =
    "select rolname, rolconnlimit, array_to_string(rolconfig, ','), rolcanlogin, rolsuper, rolcreatedb, "
    "rolcreaterole, rolreplication, rolbypassrls, rolinherit from pg_roles where rolname in ('vek', 'vek_owner') "
    "order by 1";
const char* const kDirectoryFacts =
    "select 'db', datacl::text from pg_database where datname = 'vek_mob' union all "
    "select 'fn ' || oid::regprocedure, proacl::text from pg_proc where pronamespace = 'pg_catalog'::regnamespace "
    "and (proname like 'lo\\_%' or proname in ('loread', 'lowrite')) union all "
    "select 'schema', nspacl::text from pg_namespace where nspname = 'public' union all "
    "select 'table ' || relname, relacl::text from pg_class where relnamespace = 'public'::regnamespace "
    "and relkind = 'r' order by 1";

}  // namespace

class TestSiteUpgrade : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void upgradeSucceeds();
    void toolObjectsEqualFreshTemplate_data();
    void toolObjectsEqualFreshTemplate();
    void rowsKept_data();
    void rowsKept();
    void rolesAndDirectoryAsLoadMakesThem();
    void upgradedFunctionRecordsTakeOver();
    void secondRunChangesNothing();
    void refusesOtherDatabases_data();
    void refusesOtherDatabases();

private:
    void fillFirstRelease();

    std::unique_ptr<Database> site_;
    std::string verifierBefore_;
    std::map<std::string, std::string> rowsBefore_;
    Run first_;
};

// A first-release company database with a few collections (dated, with an
// unreadable date, without AWB, one posted with its receipt) and ERP rows.
void TestSiteUpgrade::fillFirstRelease() {
    Connection su = site_->superuser();
    su.exec("insert into emitent (emitent, operator_parola) values ('ana', 'x'); "
            "insert into aplicatie_mob_emitent (aplicatie_mob, emitent, rol) values ('wParvolen', 'ana', 'operator'); "
            "insert into doc (data_doc, tip_doc, nr_doc, val_mon, moneda, partener) values "
            "('2024-03-10', 'Fact_CL', 'FCL1', 100.50, 'RON', 'ALFA SRL'), "
            "('2024-03-11', 'Fact_CL', 'FCL2', 70, 'RON', 'BETA SRL'); "
            "insert into log_sameday_incasari (data_log, awb, nume_destinatar, referinta_client, suma_ramburs, "
            "data_awb, data_colectare_ramburs, nume_fisier, err_ins_vek) values "
            "('2024-03-18 10:00', '1ONBLN100000001', 'POPESCU ION', 'FCL1', 100.50, '2024-03-15', '2024-03-17', "
            "'martie.xlsx', null), "
            "('2024-03-18 10:00', '1ONBLN100000002', 'IONESCU ANA', 'FCL2', 70, '2024-03-15', null, 'martie.xlsx', null), "
            "('2024-03-18 10:00', '1ONBLN100000003', 'VASILE DAN', null, 20, null, null, 'martie.xlsx', "
            "'Data AWB \"ieri\" nu este o data'), "
            "('2024-03-18 10:00', null, 'FARA AWB', null, 5, '2024-03-15', null, 'martie.xlsx', 'AWB lipsa')");
    // The first release's own posting makes the receipt and its allocation.
    QCOMPARE(lines(su, "select * from o_generare_incasare_awb_sameday('ana', '1ONBLN100000001', '2024-03-15')"),
             std::string("2024-03-15 | Ch_INC | 1ONBLN100000001\n"));
}

void TestSiteUpgrade::initTestCase() {
    site_ = std::make_unique<Database>("upgrade_site");
    for (const char* f : {"company/schema.sql", "company/functions.sql", "company/privileges.sql",
                          "company/template-data.sql"}) {
        site_->runFile(kFirstRelease + "/" + f);
    }
    fillFirstRelease();
    Connection su = site_->superuser();
    rowsBefore_ = rowsOf(su);
    QCOMPARE(su.scalar("select count(*) from doc_fin").value_or(""), std::string("1"));
    putClusterBackToFirstRelease();
    verifierBefore_ = Connection(testdb::superuser("postgres", kCluster))
                          .scalar("select rolpassword from pg_authid where rolname = 'vek'")
                          .value_or("");
    first_ = upgradeSite({QString::fromStdString(site_->name())});
}

void TestSiteUpgrade::upgradeSucceeds() {
    QVERIFY2(first_.exitCode == 0, first_.output.c_str());
    QVERIFY2(first_.output.find("baza de date a firmei " + site_->name() + ": actualizare reusita") != std::string::npos,
             first_.output.c_str());
}

void TestSiteUpgrade::toolObjectsEqualFreshTemplate_data() {
    QTest::addColumn<QString>("kind");
    for (const auto& [kind, sql] : catalogFacts()) QTest::newRow(kind.c_str()) << QString::fromStdString(kind);
}

void TestSiteUpgrade::toolObjectsEqualFreshTemplate() {
    QFETCH(QString, kind);
    const std::string& sql = catalogFacts().at(kind.toStdString());
    testdb::CompanyDatabase fresh("upgrade_fresh", kCluster);
    Connection freshSu = fresh.superuser();
    Connection su = site_->superuser();
    const std::string expected = lines(freshSu, sql);
    QVERIFY(!expected.empty());
    QCOMPARE(lines(su, sql), expected);
}

void TestSiteUpgrade::rowsKept_data() {
    QTest::addColumn<QString>("table");
    for (const auto& t : kTables) QTest::newRow(t.c_str()) << QString::fromStdString(t);
}

void TestSiteUpgrade::rowsKept() {
    QFETCH(QString, table);
    Connection su = site_->superuser();
    const std::string t = table.toStdString();
    QVERIFY(!rowsBefore_.at(t).empty());
    QCOMPARE(lines(su, "select t::text from " + t + " t order by 1"), rowsBefore_.at(t));
}

// Roles and vek_mob as load.sh made them on the other cluster; vek keeps the
// password it had.
void TestSiteUpgrade::rolesAndDirectoryAsLoadMakesThem() {
    Connection upgraded(testdb::superuser("postgres", kCluster));
    Connection loaded(testdb::superuser("postgres", Cluster::Ssl));
    QCOMPARE(lines(upgraded, kRoleFacts), lines(loaded, kRoleFacts));
    QCOMPARE(upgraded.scalar("select rolpassword from pg_authid where rolname = 'vek'").value_or(""), verifierBefore_);
    Connection upgradedDirectory(testdb::superuser("vek_mob", kCluster));
    Connection loadedDirectory(testdb::superuser("vek_mob", Cluster::Ssl));
    QCOMPARE(lines(upgradedDirectory, kDirectoryFacts), lines(loadedDirectory, kDirectoryFacts));
}

// The account vek takes a report over with the upgraded function: a new
// collection and the posted one with another amount, which stays.
void TestSiteUpgrade::upgradedFunctionRecordsTakeOver() {
    Connection vek = site_->vek();
    const std::string sha(64, 'a');
    vek.exec("select set_config('wparvolen.utilizator', 'ana', false), set_config('wparvolen.fisier', "
             "'aprilie.xlsx', false), set_config('wparvolen.sha256', $1, false)",
             {sha});
    dbf::Collection posted;  // 1ONBLN100000001 of 15.03.2024
    posted.sumaRamburs = "150";
    dbf::Collection fresh;
    fresh.awb = "1ONBLN100000009";
    fresh.sumaRamburs = "30";
    QCOMPARE(lines(vek.exec("select * from o_sameday_log_ins($1)", {dbf::toJson({posted, fresh})})),
             std::string("2 | 1 | 0 | 0 | 1 | 0 | 180 | NULL | NULL\n"));
    Connection su = site_->superuser();
    QCOMPARE(lines(su, "select utilizator, nume_fisier, sha256, randuri, noi, actualizate, neschimbate, "
                       "pastrate_postate, cu_nota, suma_ramburs from log_sameday_preluari order by id"),
             "ana | aprilie.xlsx | " + sha + " | 2 | 1 | 0 | 0 | 1 | 0 | 180.00\n");
    QCOMPARE(lines(su, "select suma_ramburs from log_sameday_incasari where awb = '1ONBLN100000001'"),
             std::string("100.50\n"));
}

void TestSiteUpgrade::secondRunChangesNothing() {
    Connection su = site_->superuser();
    const auto facts = factsOf(su);
    const auto rows = rowsOf(su);
    const std::string record = lines(su, "select * from log_sameday_preluari order by id");
    QVERIFY(!record.empty());
    const Run second = upgradeSite({QString::fromStdString(site_->name())});
    QVERIFY2(second.exitCode == 0, second.output.c_str());
    Connection after = site_->superuser();
    for (const auto& [kind, text] : factsOf(after)) QCOMPARE(text, facts.at(kind));
    QCOMPARE(rowsOf(after), rows);
    QCOMPARE(lines(after, "select * from log_sameday_preluari order by id"), record);
}

// Databases that are not (whole) company databases: refused with a message,
// every catalog fact as before, and the exit status says so.
void TestSiteUpgrade::refusesOtherDatabases_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("message");
    QTest::newRow("no log table") << "create table note (t text)"
                                  << "nu este o baza de date de firma a wParvolen: nu are tabela log_sameday_incasari";
    // It gets past the first check and fails half way: nothing stays.
    QTest::newRow("log table alone") << "create table log_sameday_incasari (awb text, data_awb date)"
                                     << "actualizarea a esuat, nu s-a schimbat nimic";
}

void TestSiteUpgrade::refusesOtherDatabases() {
    QFETCH(QString, setup);
    QFETCH(QString, message);
    Database other("upgrade_other");
    Connection su = other.superuser();
    su.exec(setup.toStdString());
    const auto before = factsOf(su);
    const Run run = upgradeSite({QString::fromStdString(other.name())});
    QVERIFY2(run.exitCode == 1, run.output.c_str());
    QVERIFY2(run.output.find(message.toStdString()) != std::string::npos, run.output.c_str());
    QVERIFY2(run.output.find("nu au fost actualizate: " + other.name()) != std::string::npos, run.output.c_str());
    Connection after = other.superuser();
    for (const auto& [kind, text] : factsOf(after)) QCOMPARE(text, before.at(kind));
}

QTEST_GUILESS_MAIN(TestSiteUpgrade)
#include "tst_site_upgrade.moc"
