// A take-over and a posting of the same collection at the same time, on two
// connections of the account vek: whatever the timing, the posted collection
// keeps its logged values (those of its receipt) and err_ins_vek says what the
// report gave instead.
#include <QRegularExpression>
#include <QTest>

#include "collections_fixture.h"

using dbf::Collection;
using dbf::q;

class TestSamedayConcurrency : public QObject {
    Q_OBJECT

    std::unique_ptr<dbf::Company> company_;
    dbf::Company& c() { return *company_; }

    // Sends the take-over of the report on its own connection without waiting.
    static void sendReport(testdb::Connection& con, const std::string& json) {
        const char* values[] = {json.c_str()};
        QVERIFY(PQsendQueryParams(con.native(), "select * from o_sameday_log_ins($1)", 1, nullptr, values, nullptr,
                                  nullptr, 0) == 1);
    }

    // The end of what sendReport sent: the server's error text, empty when none.
    static std::string finish(testdb::Connection& con) {
        std::string error;
        while (PGresult* res = PQgetResult(con.native())) {
            if (PQresultStatus(res) == PGRES_FATAL_ERROR) error = PQresultErrorMessage(res);
            PQclear(res);
        }
        return error;
    }

    // Waits until that many sessions of the database wait for a lock in the
    // logging function.
    void waitForLockedTakeOvers(int count) {
        QTRY_COMPARE_WITH_TIMEOUT(
            *c().su().scalar("select count(*) from pg_stat_activity where datname = current_database() "
                             "and wait_event_type = 'Lock' and query like '%o_sameday_log_ins%'"),
            std::to_string(count), 10000);
    }

    // The log row and the receipt of a collection of 15.03.2024.
    QStringList loggedAndPosted(const std::string& awb) {
        const testdb::Row r = c().su().exec(
            "select l.suma_ramburs::text, l.nume_fisier, l.err_ins_vek, d.val_mon::text "
            "from log_sameday_incasari l left join doc d on d.data_doc = l.data_awb and d.tip_doc = 'Ch_INC' "
            "and d.nr_doc = right(l.awb, 15) where l.awb = $1 and l.data_awb = '2024-03-15'",
            {awb}).at(0);
        return {q(r[0]), q(r[1]), q(r[2]), q(r[3])};
    }

    static QString note(const QString& file, const QString& differences) {
        return "Incasarea are deja chitanta in VEK; valorile din log raman neschimbate. Diferente in fisierul \"" +
               file + "\": " + differences;
    }

private slots:
    void initTestCase() { company_ = std::make_unique<dbf::Company>("samedayconc"); }
    void cleanupTestCase() { company_.reset(); }
    void init() { c().reset(); }

    // The posting holds its transaction open; the take-over waits for it and
    // must then see the receipt.
    void takeOverWaitingForAPosting() {
        Collection col;  // 100,50 on 15.03.2024
        c().logReport(dbf::toJson(std::vector{col}));
        testdb::Connection posting = c().db().vek();
        testdb::Connection takeOver = c().db().vek();
        posting.exec("begin");
        posting.exec("select * from o_generare_incasare_awb_sameday($1, $2, $3)",
                     {std::string("ana"), col.awb, std::string("2024-03-15")});
        Collection again = col;
        again.sumaRamburs = "999,00";
        again.numeFisier = "din nou.xlsx";
        sendReport(takeOver, dbf::toJson(std::vector{again}));
        waitForLockedTakeOvers(1);
        posting.exec("commit");
        QCOMPARE(QString::fromStdString(finish(takeOver)), QString());
        QCOMPARE(loggedAndPosted(col.awb),
                 (QStringList{"100.50", "Sameday martie.xlsx",
                              note("din nou.xlsx", "Suma ramburs \"100.50\" -> \"999.00\""), "100.50"}));
    }

    // The take-over began before the posting and reaches the collection only
    // after the posting committed (it first waits for another collection that
    // a third session holds): its start is older than the receipt.
    void takeOverReachingAPostingCommittedMeanwhile() {
        Collection held;
        held.awb = "0HELD";  // sorts before the other one, so the take-over meets it first
        Collection col;
        c().logReport(dbf::toJson(std::vector{held, col}));
        testdb::Connection holder(testdb::superuser(c().db().name(), c().db().cluster()));
        testdb::Connection takeOver = c().db().vek();
        holder.exec("begin");
        holder.exec("select 1 from log_sameday_incasari where awb = '0HELD' for update");
        Collection heldAgain = held;
        heldAgain.sumaRamburs = "1,00";
        Collection again = col;
        again.sumaRamburs = "999,00";
        again.numeFisier = "din nou.xlsx";
        sendReport(takeOver, dbf::toJson(std::vector{heldAgain, again}));
        waitForLockedTakeOvers(1);
        c().post(std::string("ana"), col.awb, std::string("2024-03-15"));  // commits at once
        holder.exec("commit");
        QCOMPARE(QString::fromStdString(finish(takeOver)), QString());
        QCOMPARE(loggedAndPosted(col.awb),
                 (QStringList{"100.50", "Sameday martie.xlsx",
                              note("din nou.xlsx", "Suma ramburs \"100.50\" -> \"999.00\""), "100.50"}));
        // The collection without a receipt took the new values.
        QCOMPARE(loggedAndPosted(held.awb), (QStringList{"1.00", "Sameday martie.xlsx", QString(), QString()}));
    }

    // Two take-overs that meet each other's collections in opposite orders
    // deadlock; the server stops the one that waited first. That one (the
    // quick reading, which locks in the report's order) is undone and read
    // again the general way (in the order of the key), waits for the other
    // and then records its report whole.
    void takeOversInOppositeOrdersBothRecord() {
        Collection first;   // 1ONBLN100000001
        Collection second;
        second.awb = "1ONBLN100000002";
        c().logReport(dbf::toJson(std::vector{first, second}));
        testdb::Connection a = c().db().vek();
        testdb::Connection b = c().db().vek();
        Collection firstByA = first, secondByA = second, firstByB = first, secondByB = second;
        firstByA.sumaRamburs = secondByA.sumaRamburs = "1,00";
        firstByB.sumaRamburs = secondByB.sumaRamburs = "2,00";
        a.exec("begin");
        a.exec("select * from o_sameday_log_ins($1)", {dbf::toJson(std::vector{secondByA})});
        sendReport(b, dbf::toJson(std::vector{firstByB, secondByB}));  // holds the first, waits for the second
        waitForLockedTakeOvers(1);
        sendReport(a, dbf::toJson(std::vector{firstByA}));  // waits for the first: a deadlock
        QCOMPARE(QString::fromStdString(finish(a)), QString());
        a.exec("commit");
        QCOMPARE(QString::fromStdString(finish(b)), QString());
        QCOMPARE(loggedAndPosted(first.awb), (QStringList{"2.00", "Sameday martie.xlsx", QString(), QString()}));
        QCOMPARE(loggedAndPosted(second.awb), (QStringList{"2.00", "Sameday martie.xlsx", QString(), QString()}));
    }

    // Two take-overs of one report at the same moment: its row without AWB is
    // logged once. The second one's statement cannot see the first one's
    // row; it then waits for the first to end and sees it, and its own copy
    // goes. When the first is undone, the second keeps its row.
    void rowWithoutAwbLoggedOnceByTwoTakeOvers_data() {
        QTest::addColumn<QString>("dataAwb");
        QTest::addColumn<bool>("firstCommits");
        QTest::addColumn<QString>("records");   // noi/neschimbate of each take-over recorded
        QTest::newRow("with its date") << "15.03.2024" << true << "1/0 0/1";
        QTest::newRow("without a readable date") << "31/31/2026" << true << "1/0 0/1";
        QTest::newRow("the first undone") << "15.03.2024" << false << "1/0";
    }

    void rowWithoutAwbLoggedOnceByTwoTakeOvers() {
        QFETCH(QString, dataAwb);
        QFETCH(bool, firstCommits);
        QFETCH(QString, records);
        Collection col;
        col.awb = "";
        col.dataAwb = dataAwb.toStdString();
        const std::string report = dbf::toJson(std::vector{col});
        testdb::Connection first = c().db().vek();
        testdb::Connection second = c().db().vek();
        first.exec("begin");
        first.exec("select * from o_sameday_log_ins($1)", {report});
        sendReport(second, report);
        waitForLockedTakeOvers(1);
        first.exec(firstCommits ? "commit" : "rollback");
        QCOMPARE(QString::fromStdString(finish(second)), QString());
        QCOMPARE(c().count("log_sameday_incasari"), 1L);
        QCOMPARE(q(c().su().scalar("select string_agg(noi || '/' || neschimbate, ' ' order by id) "
                                   "from log_sameday_preluari")),
                 records);
    }

    // A take-back racing a posting or a later take-over of the same
    // collections: the take-over taken back inserted A and updated B (from
    // 100,50 to 7). The first holds its transaction open, the second waits
    // for it; whichever order, one of them wins whole and the other sees it.
    void takeBackRacing_data() {
        QTest::addColumn<QString>("first");    // "posting" (of A), "take-back", "take-over" (B to 9)
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("error");    // of the second, <ora> for its times
        QTest::addColumn<QString>("log");      // awb amount [receipt]
        QTest::newRow("posting first") << "posting" << "take-back"
                                       << "Preluarea nu poate fi anulata: incasarile AWB 1ONBLNA au chitanta in VEK "
                                          "facuta dupa preluare"
                                       << "1ONBLNA 100.50 100.50, 1ONBLNB 7";
        QTest::newRow("take-back first, then a posting")
            << "take-back" << "posting" << "Incasarea AWB 1ONBLNA din 15.03.2024 nu exista in log"
            << "1ONBLNB 100.50";
        QTest::newRow("take-over first")
            << "take-over" << "take-back"
            << "Preluarea nu poate fi anulata: incasarile AWB 1ONBLNB au fost schimbate dupa ea de preluarea "
               "fisierului \"\" din <ora>; anulati intai preluarea aceea"
            << "1ONBLNA 100.50, 1ONBLNB 9";
        QTest::newRow("take-back first, then a take-over") << "take-back" << "take-over" << QString()
                                                          << "1ONBLNB 9";
    }

    void takeBackRacing() {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, error);
        QFETCH(QString, log);
        Collection a;
        a.awb = "1ONBLNA";
        Collection b;
        b.awb = "1ONBLNB";
        c().logReport(dbf::toJson(std::vector{b}));
        Collection b7 = b;
        b7.sumaRamburs = "7";
        c().logReport(dbf::toJson(std::vector{a, b7}));
        const std::string id = std::to_string(c().lastRecord());
        Collection b9 = b;
        b9.sumaRamburs = "9";
        const std::map<QString, std::pair<std::string, std::vector<std::string>>> actions = {
            {"posting", {"select * from o_generare_incasare_awb_sameday($1, $2, $3)", {"ana", a.awb, "2024-03-15"}}},
            {"take-back", {"select * from o_sameday_preluare_anulare($1, $2)", {id, "ana"}}},
            {"take-over", {"select * from o_sameday_log_ins($1)", {dbf::toJson(std::vector{b9})}}},
        };
        testdb::Connection holder = c().db().vek();
        testdb::Connection waiter = c().db().vek();
        holder.exec("begin");
        const auto& [heldSql, heldParams] = actions.at(first);
        holder.exec(heldSql, {heldParams.begin(), heldParams.end()});
        const auto& [sql, params] = actions.at(second);
        std::vector<const char*> values;
        for (const auto& p : params) values.push_back(p.c_str());
        QVERIFY(PQsendQueryParams(waiter.native(), sql.c_str(), static_cast<int>(values.size()), nullptr,
                                  values.data(), nullptr, nullptr, 0) == 1);
        QTRY_COMPARE_WITH_TIMEOUT(
            *c().su().scalar("select count(*) from pg_stat_activity where datname = current_database() "
                             "and wait_event_type = 'Lock' and query = $1",
                             {sql}),
            std::string("1"), 10000);
        holder.exec("commit");
        static const QRegularExpression time(R"(\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d)");
        QString got = QString::fromStdString(finish(waiter)).trimmed();
        got = got.mid(got.indexOf(':') + 1).trimmed().section('\n', 0, 0).replace(time, "<ora>");
        QCOMPARE(got, error);
        QCOMPARE(q(c().su().scalar(
                     "select string_agg(l.awb || ' ' || l.suma_ramburs || coalesce(' ' || d.val_mon, ''), ', ' "
                     "order by l.awb) from log_sameday_incasari l left join doc d on d.data_doc = l.data_awb "
                     "and d.tip_doc = 'Ch_INC' and d.nr_doc = right(l.awb, 15)")),
                 log);
        // What the winner did stands whole: a take-over made after the
        // take-back is itself taken back to what the take-back left.
        if (second == "take-over") {
            QCOMPARE(c().takeBack(c().lastRecord()), std::string("0 1"));
            QCOMPARE(q(c().su().scalar("select string_agg(awb || ' ' || suma_ramburs, ', ') from log_sameday_incasari")),
                     QString("1ONBLNB 100.50"));
        }
    }

    // Two take-overs of one new collection at the same time: the second
    // cannot see the first one's row when it begins, updates it once the
    // first committed, and keeps the first one's values as those before it.
    void secondTakeOverKeepsTheFirstOnesValues() {
        Collection col;
        Collection changed = col;
        changed.sumaRamburs = "7";
        testdb::Connection first = c().db().vek();
        testdb::Connection second = c().db().vek();
        first.exec("begin");
        first.exec("select * from o_sameday_log_ins($1)", {dbf::toJson(std::vector{col})});
        sendReport(second, dbf::toJson(std::vector{changed}));
        waitForLockedTakeOvers(1);
        first.exec("commit");
        QCOMPARE(QString::fromStdString(finish(second)), QString());
        QCOMPARE(c().takeBack(c().lastRecord()), std::string("0 1"));
        QCOMPARE(q(c().su().scalar("select suma_ramburs || ' ' || nume_fisier from log_sameday_incasari")),
                 QString("100.50 Sameday martie.xlsx"));
    }

    // The other order: the take-over holds the collection first; the posting
    // waits for it and then makes the receipt of the new values.
    void postingWaitingForATakeOver() {
        Collection col;
        c().logReport(dbf::toJson(std::vector{col}));
        testdb::Connection takeOver = c().db().vek();
        testdb::Connection posting = c().db().vek();
        Collection again = col;
        again.sumaRamburs = "999,00";
        takeOver.exec("begin");
        takeOver.exec("select * from o_sameday_log_ins($1)", {dbf::toJson(std::vector{again})});
        const char* values[] = {"ana", col.awb.c_str(), "2024-03-15"};
        QVERIFY(PQsendQueryParams(posting.native(), "select * from o_generare_incasare_awb_sameday($1, $2, $3)",
                                  3, nullptr, values, nullptr, nullptr, 0) == 1);
        QTRY_COMPARE_WITH_TIMEOUT(
            *c().su().scalar("select count(*) from pg_stat_activity where datname = current_database() "
                             "and wait_event_type = 'Lock' and query like '%o_generare_incasare_awb_sameday%'"),
            std::string("1"), 10000);
        takeOver.exec("commit");
        QCOMPARE(QString::fromStdString(finish(posting)), QString());
        QCOMPARE(loggedAndPosted(col.awb), (QStringList{"999.00", "Sameday martie.xlsx", QString(), "999.00"}));
    }
};

QTEST_GUILESS_MAIN(TestSamedayConcurrency)
#include "tst_sameday_concurrency.moc"
