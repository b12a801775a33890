// The collections log statement over the reference company database, run as
// the account vek: its columns, the receipt found by the last 15 characters of
// the AWB, the invoice of the latest allocation, the AWB date range.
#include <QTest>

#include "collections_fixture.h"
#include "log_view_sql.h"

using dbf::q;

namespace {

// Logs one collection as the superuser, with AWB $1 and an AWB date $2 days from today, so every
// test's dates move with the current date. The amount 10 is the same value that kReceiptInsert
// gives a receipt.
const std::string kLogInsert =
    "insert into log_sameday_incasari (awb, nume_destinatar, suma_ramburs, data_awb) "
    "values ($1, 'POPESCU ION', 10, current_date + $2::integer)";
// A document dated $1 days from today, with type $2 and number $3, worth 10 RON for ALFA SRL. When
// the view links it, receiptMatch expects exactly these values back: "10.00", "RON" and "ALFA
// SRL".
const std::string kReceiptInsert =
    "insert into doc (data_doc, tip_doc, nr_doc, val_mon, moneda, partener) "
    "values (current_date + $1::integer, $2, $3, 10, 'RON', 'ALFA SRL')";

// Stands for the collection logged without an AWB date: shown whatever the
// start date, after the dated ones.
constexpr int kUndated = 8999;

}  // namespace

// All tests share one company database, built in initTestCase and reset in init before every test
// function and data row. Each test therefore starts with the fixture's users, its three invoices
// and an empty log.
class TestLogView : public QObject {
    Q_OBJECT

    std::unique_ptr<dbf::Company> company_;
    // Dereferences company_ as it stands, so it may only be called between initTestCase and
    // cleanupTestCase.
    dbf::Company& c() { return *company_; }

    // The statement as vek with the start date current_date + startOffset.
    testdb::Rows view(int startOffset) {
        // The start date is worked out by the server, so it uses the same current_date as
        // kLogInsert. For example, startOffset -30 gives the text of the date 30 days back, which
        // becomes $1.
        const std::string start = *c().su().scalar("select (current_date + $1::integer)::text",
                                                   {std::to_string(startOffset)});
        // Runs as vek, the account the program uses, so vek's privileges on every table the
        // statement reads are tested along with the result.
        return c().vek().exec(dbf::kLogViewSql, {start});
    }

    // Column index by name in the log record.
    static size_t col(const char* name) {
        // The rows are indexed by position, so this list must follow the statement's result
        // columns in order. columnsOfTheLogRecord checks the same 26 names in the same order.
        static const QStringList names = {
            "data_log", "awb", "nume_destinatar", "judet_destinatar", "oras_destinatar",
            "adresa_destinatar", "adresa_ridicare", "referinta_client", "suma_ramburs", "data_awb",
            "data_colectare_ramburs", "numar_colete_livrate", "nume_fisier", "err_ins_vek", "data_ch",
            "tip_ch", "nr_ch", "val_mon_ch", "moneda_ch", "partener", "data_fact", "tip_fact", "nr_fact",
            "suma_ch_rotunjita", "awb_ch", "alocat_ch"};
        // A misspelt name throws testdb::Error instead of giving an out-of-range index, so a typo
        // fails the test rather than reading the wrong column.
        const auto i = names.indexOf(QString::fromLatin1(name));
        if (i < 0) throw testdb::Error(std::string("no column ") + name);
        return static_cast<size_t>(i);
    }

    // For example, logAt("A", -3) logs AWB "A" with data_awb set to current_date - 3.
    void logAt(const std::string& awb, int dayOffset) {
        c().su().exec(kLogInsert, {awb, std::to_string(dayOffset)});
    }

private slots:
    // One database, cloned with the prefix "logview", serves every test of the class.
    void initTestCase() { company_ = std::make_unique<dbf::Company>("logview"); }
    // Destroys the Company and, with it, its database object and its two connections.
    void cleanupTestCase() { company_.reset(); }
    // Runs before each test function and each data row, so no row ever sees another row's log
    // entries, receipts or allocations.
    void init() { c().reset(); }

    void columnsOfTheLogRecord() {
        logAt("A", 0);
        // Calls libpq directly through native() because each column's type OID is needed. No
        // parameter types are given, so the server infers the type of $1. A start of 2000-01-01
        // takes in the one row dated today.
        PGresult* res = PQexecParams(c().vek().native(), dbf::kLogViewSql, 1, nullptr,
                                     std::vector<const char*>{"2000-01-01"}.data(), nullptr, nullptr, 0);
        QStringList got;
        for (int i = 0; i < PQnfields(res); ++i) {
            const auto type = PQftype(res, i);
            // Maps the OIDs to the type names the expected list uses. Any other type reads
            // "other", which makes the comparison fail.
            const char* kind = type == 25     ? "text"
                               : type == 1043 ? "varchar"
                               : type == 1700 ? "numeric"
                               : type == 1082 ? "date"
                               : type == 1114 ? "timestamp"
                                              : "other";
            got << QString("%1 %2").arg(PQfname(res, i), kind);
        }
        // The row count is read before PQclear frees the result.
        const int rows = PQntuples(res);
        PQclear(res);
        QCOMPARE(rows, 1);
        const QStringList expected = {
            "data_log timestamp", "awb text", "nume_destinatar text", "judet_destinatar text",
            "oras_destinatar text", "adresa_destinatar text", "adresa_ridicare text",
            "referinta_client text", "suma_ramburs numeric", "data_awb date",
            "data_colectare_ramburs date", "numar_colete_livrate text", "nume_fisier text",
            "err_ins_vek text", "data_ch date", "tip_ch varchar", "nr_ch varchar", "val_mon_ch numeric",
            "moneda_ch varchar", "partener varchar", "data_fact date", "tip_fact varchar", "nr_fact varchar",
            "suma_ch_rotunjita numeric", "awb_ch text", "alocat_ch numeric"};
        QCOMPARE(got, expected);
    }

    // Each row logs one AWB and one document, and says whether the view should link them. An AWB
    // longer than 15 characters is matched on its last 15: "4EMGLN100000003001" matches
    // "GLN100000003001" but not its first 15. A receipt on another day, of another type, or whose
    // number differs only in letter case stays unlinked.
    void receiptMatch_data() {
        QTest::addColumn<QString>("awb");
        QTest::addColumn<int>("receiptDay");   // offset of the receipt's date from the AWB's
        QTest::addColumn<QString>("receiptType");
        QTest::addColumn<QString>("receiptNr");
        QTest::addColumn<bool>("matches");
        QTest::newRow("AWB of 15 characters") << "1ONBLN100000001" << 0 << "Ch_INC" << "1ONBLN100000001" << true;
        QTest::newRow("longer AWB by its last 15") << "4EMGLN100000003001" << 0 << "Ch_INC" << "GLN100000003001"
                                                   << true;
        QTest::newRow("longer AWB, first 15 do not match") << "4EMGLN100000003001" << 0 << "Ch_INC"
                                                           << "4EMGLN100000003" << false;
        QTest::newRow("shorter AWB whole") << "AWB7" << 0 << "Ch_INC" << "AWB7" << true;
        QTest::newRow("receipt of another day") << "1ONBLN100000001" << -1 << "Ch_INC" << "1ONBLN100000001"
                                                << false;
        QTest::newRow("document of another type") << "1ONBLN100000001" << 0 << "Ch_PLA" << "1ONBLN100000001"
                                                  << false;
        QTest::newRow("number in another case") << "1ONBLN100000001" << 0 << "Ch_INC" << "1onbln100000001"
                                                << false;
    }

    void receiptMatch() {
        QFETCH(QString, awb);
        QFETCH(int, receiptDay);
        QFETCH(QString, receiptType);
        QFETCH(QString, receiptNr);
        QFETCH(bool, matches);
        // The AWB is dated three days back and the receipt -3 + receiptDay days. So receiptDay -1
        // puts the receipt four days back, one day before the AWB date.
        logAt(awb.toStdString(), -3);
        c().su().exec(kReceiptInsert, {std::to_string(-3 + receiptDay), receiptType.toStdString(),
                                       receiptNr.toStdString()});
        // Starting 30 days back covers both the -3 and -4 dates.
        const testdb::Rows rows = view(-30);
        QCOMPARE(rows.size(), size_t{1});
        const testdb::Row& r = rows[0];
        QCOMPARE(q(r[col("awb")]), awb);
        if (matches) {
            QCOMPARE(q(r[col("nr_ch")]), receiptNr);
            QCOMPARE(q(r[col("tip_ch")]), QString("Ch_INC"));
            QCOMPARE(q(r[col("data_ch")]), q(r[col("data_awb")]));
            QCOMPARE(q(r[col("val_mon_ch")]), QString("10.00"));
            QCOMPARE(q(r[col("moneda_ch")]), QString("RON"));
            QCOMPARE(q(r[col("partener")]), QString("ALFA SRL"));
        } else {
            // With no match, all six receipt columns must be null, not only the number.
            for (const char* name : {"data_ch", "tip_ch", "nr_ch", "val_mon_ch", "moneda_ch", "partener"}) {
                QVERIFY2(!r[col(name)], name);
            }
        }
        // No allocation: no invoice.
        for (const char* name : {"data_fact", "tip_fact", "nr_fact"}) QVERIFY2(!r[col(name)], name);
    }

    // Both AWBs on day -2 end in the same 15 characters. Each of them shows the single receipt, so
    // one receipt is not used up by the first log row. The AWB on day -1 shares those characters
    // but not the date, so it stays unlinked.
    void twoAwbsSharingTheirLast15Characters() {
        logAt("AAA123456789012345", -2);
        logAt("BBB123456789012345", -2);
        logAt("CCC123456789012345", -1);  // another day: no receipt
        c().su().exec(kReceiptInsert, {"-2", "Ch_INC", "123456789012345"});
        const testdb::Rows rows = view(-30);
        QCOMPARE(rows.size(), size_t{3});
        // Rows come by AWB date and then by AWB: AAA and BBB (day -2) first, then CCC (day -1).
        QCOMPARE(q(rows[0][col("awb")]), QString("AAA123456789012345"));
        QCOMPARE(q(rows[0][col("nr_ch")]), QString("123456789012345"));
        QCOMPARE(q(rows[1][col("awb")]), QString("BBB123456789012345"));
        QCOMPARE(q(rows[1][col("nr_ch")]), QString("123456789012345"));
        QCOMPARE(q(rows[2][col("awb")]), QString("CCC123456789012345"));
        QVERIFY(!rows[2][col("nr_ch")]);
    }

    // The rule these rows check picks the latest allocation date, and a NULL allocation date
    // counts as later than any date. Ties go to the latest invoice date, then the first invoice
    // type, then the last invoice number. Numbers compare as text: "F9" beats "F10" and "F1"
    // because '9' sorts after '1'.
    void invoiceOfTheLatestAllocation_data() {
        // Allocations "data_repartizare,data_doc_com,tip_doc_com,nr_doc_com" (- for NULL)
        // of one receipt; the invoice the view shows.
        QTest::addColumn<QStringList>("allocations");
        QTest::addColumn<QString>("expected");
        QTest::newRow("one allocation") << QStringList{"2024-03-20,2024-03-01,Fact_CL,F1"}
                                        << "2024-03-01 Fact_CL F1";
        QTest::newRow("latest allocation date") << QStringList{"2024-03-20,2024-03-05,Fact_CL,F1",
                                                               "2024-03-22,2024-03-01,Fact_CL,F2",
                                                               "2024-03-21,2024-03-09,Fact_CL,F3"}
                                                << "2024-03-01 Fact_CL F2";
        QTest::newRow("no allocation date counts as latest") << QStringList{"2024-03-22,2024-03-05,Fact_CL,F1",
                                                                            "-,2024-03-01,Fact_CL,F2"}
                                                             << "2024-03-01 Fact_CL F2";
        QTest::newRow("same day: latest invoice date") << QStringList{"2024-03-20,2024-03-01,Fact_CL,F9",
                                                                      "2024-03-20,2024-03-02,Fact_CL,F1"}
                                                       << "2024-03-02 Fact_CL F1";
        QTest::newRow("then the first invoice type") << QStringList{"2024-03-20,2024-03-02,Fact_Cl,F9",
                                                                    "2024-03-20,2024-03-02,Fact_AV,F1",
                                                                    "2024-03-20,2024-03-02,Fact_CL,F5"}
                                                     << "2024-03-02 Fact_AV F1";
        QTest::newRow("then the last invoice number") << QStringList{"2024-03-20,2024-03-02,Fact_CL,F10",
                                                                     "2024-03-20,2024-03-02,Fact_CL,F9",
                                                                     "2024-03-20,2024-03-02,Fact_CL,F1"}
                                                      << "2024-03-02 Fact_CL F9";
        QTest::newRow("two without date: latest invoice date") << QStringList{"-,2024-03-01,Fact_CL,F1",
                                                                              "-,2024-03-03,Fact_CL,F2",
                                                                              "2024-03-25,2024-03-09,Fact_CL,F3"}
                                                               << "2024-03-03 Fact_CL F2";
    }

    // Two receipts are logged for yesterday. The second receipt's allocation to ALTA has a NULL
    // allocation date, so it would win under the NULL-counts-latest rule if allocations of other
    // receipts leaked into the first row.
    void invoiceOfTheLatestAllocation() {
        QFETCH(QStringList, allocations);
        QFETCH(QString, expected);
        logAt("1ONBLN100000001", -1);
        c().su().exec(kReceiptInsert, {"-1", "Ch_INC", "1ONBLN100000001"});
        // Another receipt's allocation, which must not count.
        logAt("1ONBLN100000002", -1);
        c().su().exec(kReceiptInsert, {"-1", "Ch_INC", "1ONBLN100000002"});
        // ALTA is added as a document so that the allocation below names an invoice that exists in
        // doc.
        c().su().exec("insert into doc (data_doc, tip_doc, nr_doc) values ('2024-03-28', 'Fact_CL', 'ALTA')");
        c().su().exec("insert into doc_fin values (current_date - 1, 'Ch_INC', '1ONBLN100000002', "
                      "'2024-03-28', 'Fact_CL', 'ALTA', null, 1)");
        for (const QString& a : allocations) {
            const QStringList f = a.split(',');
            // "-" becomes a NULL allocation date, passed as the fourth parameter, which is the
            // seventh column of doc_fin.
            const testdb::Value rep = f[0] == "-" ? testdb::Value() : f[0].toStdString();
            // If the insert conflicts with an existing row, it is skipped rather than failing the
            // test.
            c().su().exec("insert into doc (data_doc, tip_doc, nr_doc) values ($1, $2, $3) on conflict do nothing",
                          {f[1].toStdString(), f[2].toStdString(), f[3].toStdString()});
            c().su().exec("insert into doc_fin values (current_date - 1, 'Ch_INC', '1ONBLN100000001', "
                          "$1, $2, $3, $4, 1)",
                          {f[1].toStdString(), f[2].toStdString(), f[3].toStdString(), rep});
        }
        const testdb::Rows rows = view(-30);
        // Both receipts appear, ordered by AWB.
        QCOMPARE(rows.size(), size_t{2});
        QCOMPARE(q(rows[0][col("awb")]), QString("1ONBLN100000001"));
        QCOMPARE(QString("%1 %2 %3").arg(q(rows[0][col("data_fact")]), q(rows[0][col("tip_fact")]),
                                         q(rows[0][col("nr_fact")])),
                 expected);
        // The second receipt keeps its own ALTA invoice, whatever the first one shows.
        QCOMPARE(q(rows[1][col("nr_fact")]), QString("ALTA"));
    }

    // The view shows AWB dates from the start up to today in ascending order, then the undated row
    // last. With start -30 it shows -30, -1 and 0, but not -31 and not the future days 1 and 40.
    // With start 1 only the undated row is left.
    void awbDateRange_data() {
        QTest::addColumn<int>("start");          // offset from today
        QTest::addColumn<QList<int>>("shown");   // offsets of the rows shown
        QTest::newRow("30 days back") << -30 << QList<int>{-30, -1, 0, kUndated};
        QTest::newRow("start on a logged day") << -1 << QList<int>{-1, 0, kUndated};
        QTest::newRow("today") << 0 << QList<int>{0, kUndated};
        QTest::newRow("tomorrow") << 1 << QList<int>{kUndated};
        QTest::newRow("long ago") << -400 << QList<int>{-365, -31, -30, -1, 0, kUndated};
    }

    void awbDateRange() {
        QFETCH(int, start);
        QFETCH(QList<int>, shown);
        // Each AWB carries its offset plus 1000, so day -1 is logged as "AWB999" and day -365 as
        // "AWB635".
        for (int day : {1, 0, -1, -30, -31, -365, 40}) logAt("AWB" + std::to_string(day + 1000), day);
        // The undated row has a null data_awb and an err_ins_vek text. Its AWB, "AWB9999", decodes
        // to kUndated.
        c().su().exec("insert into log_sameday_incasari (awb, nume_destinatar, suma_ramburs, data_awb, err_ins_vek) "
                      "values ('AWB" + std::to_string(kUndated + 1000) + "', 'POPESCU ION', 10, null, "
                      "'Data AWB \"31/31/2026\" nu este o data')");
        QList<int> got;
        // Decodes an AWB back to its offset: "AWB999".mid(3) gives 999, and 999 - 1000 gives -1.
        for (const auto& r : view(start)) got << QString::fromStdString(*r[col("awb")]).mid(3).toInt() - 1000;
        QCOMPARE(got, shown);
    }

    // C (day -2) comes first. The day -1 rows follow in AWB order A, B, a, so capitals sort before
    // lower case here.
    void orderedByAwbDateThenAwb() {
        logAt("B", -1);
        logAt("A", -1);
        logAt("C", -2);
        logAt("a", -1);
        QStringList got;
        for (const auto& r : view(-30)) got << q(r[col("awb")]);
        QCOMPARE(got, (QStringList{"C", "A", "B", "a"}));
    }

    // Loads one collection dated two days back with reference FCL2, then posts it as ana on that
    // date. The view must show the receipt numbered with the AWB, 100.50 from the text "100,50",
    // and invoice FCL2 of 2024-03-10 for BETA SRL.
    void postedCollectionShowsItsReceiptAndInvoice() {
        // End to end through the two functions.
        dbf::Collection coll;
        // The upload object carries the date as DD.MM.YYYY, while post below receives it as ISO
        // text.
        coll.dataAwb = *c().su().scalar("select to_char(current_date - 2, 'DD.MM.YYYY')");
        coll.referintaClient = "FCL2";
        c().logReport(dbf::toJson(std::vector{coll}));
        c().post(std::string("ana"), coll.awb, *c().su().scalar("select (current_date - 2)::text"));
        const testdb::Rows rows = view(-30);
        QCOMPARE(rows.size(), size_t{1});
        const testdb::Row& r = rows[0];
        QCOMPARE(q(r[col("nr_ch")]), QString::fromStdString(coll.awb));
        QCOMPARE(q(r[col("val_mon_ch")]), QString("100.50"));
        QCOMPARE(q(r[col("partener")]), QString("BETA SRL"));
        QCOMPARE(q(r[col("data_fact")]), QString("2024-03-10"));
        QCOMPARE(q(r[col("tip_fact")]), QString("Fact_CL"));
        QCOMPARE(q(r[col("nr_fact")]), QString("FCL2"));
    }

    // What the state of a collection reads beside the record, through the
    // two functions: AAA posted onto FCL1 (100.50, owing 100.50) for 640.00,
    // BBB sharing its receipt's number, CCC of 1,005 posted without invoice.
    void whatTheStateReads() {
        const std::string day = *c().su().scalar("select to_char(current_date - 2, 'DD.MM.YYYY')");
        dbf::Collection a, b, cc;
        a.awb = "AAA123456789012345";
        b.awb = "BBB123456789012345";
        cc.awb = "CCC1";
        a.dataAwb = b.dataAwb = cc.dataAwb = day;
        // Decimal commas: "1,255" shows rounded as 1.26 and "1,005" as 1.01 in suma_ch_rotunjita.
        a.sumaRamburs = "640";
        b.sumaRamburs = "1,255";
        cc.sumaRamburs = "1,005";
        // An empty reference gives CCC1 no invoice, so its alocat_ch is null.
        cc.referintaClient = "";
        c().logReport(dbf::toJson(std::vector{a, b, cc}));
        const std::string date = *c().su().scalar("select (current_date - 2)::text");
        // BBB is never posted. It shows AAA's receipt only because both AWBs end in the same 15
        // characters.
        c().post(std::string("ana"), a.awb, date);
        c().post(std::string("ana"), cc.awb, date);
        QStringList got;
        for (const testdb::Row& r : view(-30))
            got << QStringList{q(r[col("awb")]), q(r[col("suma_ch_rotunjita")]), q(r[col("val_mon_ch")]),
                               q(r[col("awb_ch")]), q(r[col("alocat_ch")])}
                       .join(' ');
        // Each line holds the AWB, the rounded amount, the receipt value, the receipt number and
        // the allocated amount. A null alocat_ch joins as an empty string, which leaves CCC1's
        // line with a trailing space.
        QCOMPARE(got, (QStringList{"AAA123456789012345 640.00 640.00 AAA123456789012345 100.50",
                                   "BBB123456789012345 1.26 640.00 AAA123456789012345 100.50",
                                   "CCC1 1.01 1.01 CCC1 "}));
    }
};

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestLogView)
#include "tst_log_view.moc"
