// The site upgrade (db/upgrade-site): a company database made by the first
// release's scripts (fixtures/first-release), holding log and ERP rows, is
// brought to what a fresh clone of today's vek_template has, its rows kept;
// a second run changes nothing; a database that is not a company database is
// refused and left as it was. A site's own objects, rights and settings
// outlive the upgrade (kSiteStates), and a log in use refuses it within the
// lock limit. Runs on the cluster without SSL, whose roles and vek_mob it
// first puts back as the first release left them (the other tests use that
// cluster only to connect).
#include <QProcess>
#include <QTest>

#include <unistd.h>

#include <map>
#include <optional>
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
Run upgradeSite(const QStringList& databases, const QString& lockTimeout = {}) {
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    if (!lockTimeout.isEmpty()) e.insert("UPGRADE_SITE_LOCK_TIMEOUT", lockTimeout);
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
        {"views", "select viewname, definition from pg_views where schemaname = 'public' order by 1"},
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

// What a site set in its first-release company database, and what of it the
// upgrade must keep: setup and check run as the superuser; ERP stands for a
// login role of the ERP's own that may connect to the database.
struct SiteState {
    const char* name;
    const char* setup;
    const char* check;
    const char* expected;
};
const SiteState kSiteStates[] = {
    {"ERP roles use schema public through PUBLIC", "grant usage on schema public to public; grant select on doc to ERP",
     "select has_schema_privilege('ERP', 'public', 'USAGE') and has_table_privilege('ERP', 'doc', 'SELECT')", "t"},
    {"the site's own sameday_ function",
     "create function sameday_raport_lunar(luna date) returns bigint language sql "
     "return (select count(*) from log_sameday_incasari where date_trunc('month', data_awb) = luna)",
     "select sameday_raport_lunar('2024-03-01')", "0"},
    {"the site's own function named as a tool's helper",
     "create function sameday_text_to_date(p text, format text) returns date language sql return to_date(p, format)",
     "select sameday_text_to_date('15.03.2024', 'DD.MM.YYYY')", "2024-03-15"},
    {"grant and comment on the function whose result changes",
     "grant execute on function o_sameday_log_ins(text) to ERP; "
     "comment on function o_sameday_log_ins(text) is 'Preluarea raportului Sameday'",
     "select has_function_privilege('ERP', 'o_sameday_log_ins(text)', 'EXECUTE'), "
     "obj_description('o_sameday_log_ins(text)'::regprocedure, 'pg_proc')",
     "t | Preluarea raportului Sameday"},
    {"grant and comment on the function replaced in place",
     "grant execute on function o_generare_incasare_awb_sameday(text, text, date) to ERP; "
     "comment on function o_generare_incasare_awb_sameday(text, text, date) is 'Chitanta unei incasari'",
     "select has_function_privilege('ERP', 'o_generare_incasare_awb_sameday(text, text, date)', 'EXECUTE'), "
     "obj_description('o_generare_incasare_awb_sameday(text, text, date)'::regprocedure, 'pg_proc')",
     "t | Chitanta unei incasari"},
    // An earlier release's signature of a tool's function, granted by the site.
    {"grant and comment on an earlier signature of a tool's function",
     "create function sameday_quote(p varchar) returns text language sql return p; "
     "alter function sameday_quote(varchar) owner to vek_owner; "
     "grant execute on function sameday_quote(varchar) to ERP; "
     "comment on function sameday_quote(varchar) is 'Text intre ghilimele'",
     "select to_regprocedure('sameday_quote(varchar)') is null, "
     "has_function_privilege('ERP', 'sameday_quote(text)', 'EXECUTE'), "
     "obj_description('sameday_quote(text)'::regprocedure, 'pg_proc')",
     "t | t | Text intre ghilimele"},
    // A later release's view of the receipts, narrower, read by the ERP.
    {"the site's grant on an earlier take of the tool's view",
     "create view log_sameday_chitante as select d.data_doc, d.nr_doc from doc d where d.tip_doc = 'Ch_INC'; "
     "alter view log_sameday_chitante owner to vek_owner; revoke all on log_sameday_chitante from public; "
     "grant select on log_sameday_chitante to ERP",
     "select has_table_privilege('ERP', 'log_sameday_chitante', 'SELECT'), "
     "has_table_privilege('vek', 'log_sameday_chitante', 'SELECT'), "
     "(select string_agg(attname, ',' order by attnum) from pg_attribute "
     "where attrelid = 'log_sameday_chitante'::regclass and attnum > 0)",
     "t | t | data_doc,nr_doc,awb,alocat"},
    // The first release leaves the large-object functions to PUBLIC.
    {"an ERP role uses large objects through PUBLIC",
     "do $$ begin execute format('grant connect on database %I to ERP', current_database()); end $$",
     "select has_function_privilege('ERP', 'lo_create(oid)', 'EXECUTE'), "
     "has_function_privilege('vek', 'lo_create(oid)', 'EXECUTE')",
     "t | f"},
};

// A record of take-overs as an earlier build made it: columns missing, the
// time by another default.
const char* const kEarlierRecordTable =
    "create table log_sameday_preluari (id bigint generated always as identity primary key, "
    "data_preluare timestamp not null default now(), utilizator text, nume_fisier text)";
// Its columns, in the order of their names, and constraints.
const char* const kRecordColumns =
    "select a.attname, format_type(a.atttypid, a.atttypmod), a.attnotnull, a.attidentity, "
    "pg_get_expr(d.adbin, d.adrelid) from pg_attribute a "
    "left join pg_attrdef d on d.adrelid = a.attrelid and d.adnum = a.attnum "
    "where a.attrelid = 'log_sameday_preluari'::regclass and a.attnum > 0 and not a.attisdropped order by 1";
const char* const kRecordConstraints =
    "select conname, pg_get_constraintdef(oid) from pg_constraint "
    "where conrelid = 'log_sameday_preluari'::regclass order by 1";

// The text with every ERP replaced by the role's name.
std::string withRole(std::string sql, const std::string& role) {
    for (size_t at = sql.find("ERP"); at != std::string::npos; at = sql.find("ERP", at + role.size())) {
        sql.replace(at, 3, role);
    }
    return sql;
}

// An ERP login role of the test's own for its lifetime.
class ErpRole {
public:
    ErpRole() : name_("upgrade_erp_" + std::to_string(::getpid())) {
        Connection(testdb::superuser("postgres", kCluster)).exec("create role " + name_ + " login");
    }
    ~ErpRole() {
        try {
            Connection(testdb::superuser("postgres", kCluster)).exec("drop role if exists " + name_);
        } catch (const testdb::Error& e) {
            qWarning("%s", e.what());
        }
    }
    ErpRole(const ErpRole&) = delete;
    ErpRole& operator=(const ErpRole&) = delete;
    const std::string& name() const { return name_; }

private:
    std::string name_;
};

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
    void refusedWhileLogIsRead();
    void siteStatesUpgraded();
    void siteStatesKept_data();
    void siteStatesKept();
    void earlierRecordTableCompleted();
    void roleSettingsKept_data();
    void roleSettingsKept();
    void cleanupTestCase();

private:
    void fillFirstRelease();

    std::unique_ptr<ErpRole> erp_;
    std::unique_ptr<Database> states_;  // first release with every kSiteStates setup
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

namespace {
// A company database as the first release's scripts made it.
std::unique_ptr<Database> firstReleaseDatabase(const std::string& prefix) {
    auto db = std::make_unique<Database>(prefix);
    for (const char* f : {"company/schema.sql", "company/functions.sql", "company/privileges.sql",
                          "company/template-data.sql"}) {
        db->runFile(kFirstRelease + "/" + f);
    }
    return db;
}
}  // namespace

void TestSiteUpgrade::initTestCase() {
    erp_ = std::make_unique<ErpRole>();
    states_ = firstReleaseDatabase("upgrade_states");
    Connection states = states_->superuser();
    for (const auto& state : kSiteStates) states.exec(withRole(state.setup, erp_->name()));
    states.exec(kEarlierRecordTable);

    site_ = firstReleaseDatabase("upgrade_site");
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

// It says what it changes before it does.
void TestSiteUpgrade::upgradeSucceeds() {
    const std::string& out = first_.output;
    QVERIFY2(first_.exitCode == 0, out.c_str());
    const std::string company = "baza de date a firmei " + site_->name() + ": ";
    const std::pair<std::string, std::string> listedBeforeDone[] = {
        {company + "se schimba:", company + "actualizare reusita"},
        {"se face din nou functia public.o_sameday_log_ins(text)", company + "actualizare reusita"},
        {"se sterge functia public.sameday_text_to_amount(text)", company + "actualizare reusita"},
        {"se creeaza tabela log_sameday_preluari", company + "actualizare reusita"},
        {"se creeaza vederea log_sameday_chitante", company + "actualizare reusita"},
        {"drept nou: vek: SELECT pe tabela log_sameday_chitante", company + "actualizare reusita"},
        {"limita de conexiuni a lui vek: 40", "rolul vek: actualizare reusita"},
    };
    for (const auto& [change, done] : listedBeforeDone) {
        const size_t at = out.find(change);
        QVERIFY2(at != std::string::npos && at < out.find(done), (change + " in:\n" + out).c_str());
    }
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
             std::string("2 | 1 | 0 | 0 | 1 | 0 | 180 | NULL | NULL | NULL\n"));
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
    QVERIFY2(second.output.find("baza de date a firmei " + site_->name() + ": nimic de schimbat") != std::string::npos,
             second.output.c_str());
    Connection after = site_->superuser();
    for (const auto& [kind, text] : factsOf(after)) QCOMPARE(text, facts.at(kind));
    QCOMPARE(rowsOf(after), rows);
    QCOMPARE(lines(after, "select * from log_sameday_preluari order by id"), record);
}

// Databases that are not (whole) company databases, or whose upgrade would
// take what is the site's: refused with a message, every catalog fact as
// before, and the exit status says so.
void TestSiteUpgrade::refusesOtherDatabases_data() {
    QTest::addColumn<bool>("firstRelease");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("message");
    QTest::newRow("no log table") << false << "create table note (t text)"
                                  << "nu este o baza de date de firma a wParvolen: nu are tabela log_sameday_incasari";
    // It gets past the first check and fails half way: nothing stays.
    QTest::newRow("log table alone") << false << "create table log_sameday_incasari (awb text, data_awb date)"
                                     << "actualizarea a esuat, nu s-a schimbat nimic";
    QTest::newRow("the site's function has a tool function's signature")
        << true << "create function sameday_trim(p text) returns text language sql return btrim(p)"
        << "public.sameday_trim(text) (proprietar postgres) au numele si semnatura unor functii wParvolen, dar nu "
           "sunt ale lui vek_owner: nu se inlocuiesc";
    QTest::newRow("the site's table has a tool view's name")
        << true << "create table log_sameday_chitante (nr_doc text)"
        << "log_sameday_chitante (proprietar postgres) au numele unor vederi wParvolen, dar nu sunt vederi ale lui "
           "vek_owner: nu se inlocuiesc";
    QTest::newRow("the site's view uses a function made again")
        << true << "create view sameday_preluari_azi as select o_sameday_log_ins('[]') as randuri"
        << "de ele depind obiecte ale bazei de date: view sameday_preluari_azi (foloseste public.o_sameday_log_ins(text))";
}

void TestSiteUpgrade::refusesOtherDatabases() {
    QFETCH(bool, firstRelease);
    QFETCH(QString, setup);
    QFETCH(QString, message);
    const auto other = firstRelease ? firstReleaseDatabase("upgrade_other") : std::make_unique<Database>("upgrade_other");
    Connection su = other->superuser();
    su.exec(setup.toStdString());
    const auto before = factsOf(su);
    const Run run = upgradeSite({QString::fromStdString(other->name())});
    QVERIFY2(run.exitCode == 1, run.output.c_str());
    QVERIFY2(run.output.find(message.toStdString()) != std::string::npos, run.output.c_str());
    QVERIFY2(run.output.find("nu au fost actualizate: " + other->name()) != std::string::npos, run.output.c_str());
    Connection after = other->superuser();
    for (const auto& [kind, text] : factsOf(after)) QCOMPARE(text, before.at(kind));
}

// A first-release log that a session has read in a transaction still open:
// the upgrade waits for it only as long as its limit, then refuses, nothing
// changed.
void TestSiteUpgrade::refusedWhileLogIsRead() {
    Connection reader = states_->vek();
    reader.exec("begin; select count(*) from log_sameday_incasari");
    Connection su = states_->superuser();
    const auto before = factsOf(su);
    const Run run = upgradeSite({QString::fromStdString(states_->name())}, "1s");
    reader.exec("rollback");
    QVERIFY2(run.exitCode == 1, run.output.c_str());
    for (const char* message : {"alta sesiune tine ocupat un obiect al wParvolen", "s-a asteptat 1s",
                                "actualizarea a esuat, nu s-a schimbat nimic"}) {
        QVERIFY2(run.output.find(message) != std::string::npos, run.output.c_str());
    }
    for (const auto& [kind, text] : factsOf(su)) QCOMPARE(text, before.at(kind));
}

void TestSiteUpgrade::siteStatesUpgraded() {
    const Run run = upgradeSite({QString::fromStdString(states_->name())});
    QVERIFY2(run.exitCode == 0, run.output.c_str());
}

void TestSiteUpgrade::siteStatesKept_data() {
    QTest::addColumn<QString>("check");
    QTest::addColumn<QString>("expected");
    for (const auto& state : kSiteStates) QTest::newRow(state.name) << state.check << state.expected;
}

void TestSiteUpgrade::siteStatesKept() {
    QFETCH(QString, check);
    QFETCH(QString, expected);
    Connection su = states_->superuser();
    std::string actual;
    try {
        actual = lines(su, withRole(check.toStdString(), erp_->name()));
    } catch (const testdb::Error& e) {
        actual = std::string("error: ") + e.what();
    }
    QCOMPARE(actual, expected.toStdString() + "\n");
}

// The tool's table from an earlier build gets the columns, defaults and
// checks schema.sql gives it.
void TestSiteUpgrade::earlierRecordTableCompleted() {
    testdb::CompanyDatabase fresh("upgrade_fresh", kCluster);
    Connection freshSu = fresh.superuser();
    Connection su = states_->superuser();
    QCOMPARE(lines(su, kRecordColumns), lines(freshSu, kRecordColumns));
    QCOMPARE(lines(su, kRecordConstraints), lines(freshSu, kRecordConstraints));
}

// vek's connection limit and settings as the site set them stay, whether the
// upgrade goes through or one of its databases is refused.
void TestSiteUpgrade::roleSettingsKept_data() {
    QTest::addColumn<bool>("withRefusedDatabase");
    QTest::newRow("upgraded") << false;
    QTest::newRow("a database refused") << true;
}

void TestSiteUpgrade::roleSettingsKept() {
    QFETCH(bool, withRefusedDatabase);
    struct Restore {
        ~Restore() {
            Connection(testdb::superuser("postgres", kCluster))
                .exec("alter role vek connection limit 40; alter role vek set jit = off");
        }
    } restore;
    Connection su(testdb::superuser("postgres", kCluster));
    su.exec("alter role vek connection limit 100; alter role vek set jit = on");
    const std::string before = lines(su, kRoleFacts);
    std::optional<Database> other;
    QStringList databases = {QString::fromStdString(site_->name())};
    if (withRefusedDatabase) databases << QString::fromStdString(other.emplace("upgrade_other").name());
    const Run run = upgradeSite(databases);
    QVERIFY2(run.exitCode == (withRefusedDatabase ? 1 : 0), run.output.c_str());
    QCOMPARE(lines(su, kRoleFacts), before);
}

void TestSiteUpgrade::cleanupTestCase() {
    states_.reset();
    site_.reset();
    erp_.reset();
}

QTEST_GUILESS_MAIN(TestSiteUpgrade)
#include "tst_site_upgrade.moc"
