// o_generare_incasare_awb_sameday against a real company database, called as
// the account vek: the receipt and its allocation, the refusals, all or nothing.
#include <QTest>

#include "collections_fixture.h"

using dbf::Collection;
using dbf::q;
using dbf::v;

// Each test function runs against the one company built in initTestCase. Collections are written
// to the log with logReport and then posted with post, and the resulting doc and doc_fin rows are
// read back as strings joined by '|', so each test can compare them with one QCOMPARE.
class TestSamedayPosting : public QObject {
    Q_OBJECT

    std::unique_ptr<dbf::Company> company_;
    // Only valid between initTestCase and cleanupTestCase, when company_ holds a company.
    dbf::Company& c() { return *company_; }

    // Logs a single collection by wrapping it in a one-element vector, the same shape the
    // multi-collection tests pass to toJson.
    void log(const Collection& col) { c().logReport(dbf::toJson(std::vector{col})); }

    // The Ch_INC rows as "data_doc|nr_doc|val_mon|moneda|partener|emitent".
    QStringList receipts() {
        QStringList out;
        for (const auto& r : c().su().exec(
                 "select concat_ws('|', data_doc, nr_doc, val_mon, moneda, coalesce(partener, '-'), emitent) "
                 "from doc where tip_doc = 'Ch_INC' order by data_doc, nr_doc")) {
            out << q(r[0]);
        }
        return out;
    }

    // The allocations as "receipt date|type|number -> invoice date|type|number|on|amount".
    QStringList allocations() {
        QStringList out;
        for (const auto& r : c().su().exec(
                 "select concat_ws('|', data_doc_fin, tip_doc_fin, nr_doc_fin) || ' -> ' || "
                 "concat_ws('|', data_doc_com, tip_doc_com, nr_doc_com, "
                 "          case when data_repartizare = current_date then 'today' else data_repartizare::text end, suma) "
                 "from doc_fin order by 1")) {
            out << q(r[0]);
        }
        return out;
    }

    // Returns the text of the testdb::Error that post throws, or the sentinel "<no error>" when
    // nothing is thrown. A posting that should be refused but succeeds then fails the comparison
    // with a readable value.
    QString postingError(const testdb::Value& user, const testdb::Value& awb, const testdb::Value& date) {
        try {
            c().post(user, awb, date);
        } catch (const testdb::Error& e) {
            return QString::fromUtf8(e.what());
        }
        return "<no error>";
    }

private slots:
    // QtTest calls initTestCase once before the first test function, so every test shares the
    // "samedaypost" company.
    void initTestCase() { company_ = std::make_unique<dbf::Company>("samedaypost"); }
    void cleanupTestCase() { company_.reset(); }
    // QtTest calls init before each test function and before each data row, so every case starts
    // from a reset company.
    void init() { c().reset(); }

    // Every row posts as user ana on 15.03.2024. The receipt string follows the receipts() layout,
    // and the allocation follows the allocations() layout.
    void makesTheReceiptAndItsAllocation_data() {
        QTest::addColumn<QString>("awb");
        QTest::addColumn<QString>("referinta");
        QTest::addColumn<QString>("suma");
        QTest::addColumn<QString>("expReceipt");
        QTest::addColumn<QStringList>("expAllocations");

        // A comma decimal "100,50" is expected to come out as 100.50 on a receipt for the
        // invoice's partner ALFA SRL.
        QTest::newRow("invoice FCL1, the latest of that number")
            << "1ONBLN100000001" << "FCL1" << "100,50"
            << "2024-03-15|1ONBLN100000001|100.50|RON|ALFA SRL|ana"
            << QStringList{"2024-03-15|Ch_INC|1ONBLN100000001 -> 2024-03-10|Fact_CL|FCL1|today|100.50"};
        // The reference " FCL2 " is expected to match invoice FCL2 once the surrounding spaces are
        // dropped.
        QTest::newRow("reference with spaces around")
            << "1ONBLN100000002" << " FCL2 " << "200"
            << "2024-03-15|1ONBLN100000002|200.00|RON|BETA SRL|ana"
            << QStringList{"2024-03-15|Ch_INC|1ONBLN100000002 -> 2024-03-10|Fact_CL|FCL2|today|200.00"};
        // The AWB has 18 characters, so the receipt number keeps its last 15: "4EMGLN100000003001"
        // gives "GLN100000003001". The amount 12,345 is rounded to 12.35.
        QTest::newRow("AWB longer than 15 characters")
            << "4EMGLN100000003001" << "FCL2" << "12,345"
            << "2024-03-15|GLN100000003001|12.35|RON|BETA SRL|ana"
            << QStringList{"2024-03-15|Ch_INC|GLN100000003001 -> 2024-03-10|Fact_CL|FCL2|today|12.35"};
        // An AWB of 4 characters is kept whole, since there is nothing to cut.
        QTest::newRow("AWB shorter than 15 characters")
            << "AWB7" << "FCL1" << "5" << "2024-03-15|AWB7|5.00|RON|ALFA SRL|ana"
            << QStringList{"2024-03-15|Ch_INC|AWB7 -> 2024-03-10|Fact_CL|FCL1|today|5.00"};
        // When no invoice matches the reference, the receipt is still made, with no partner (shown
        // as '-') and no allocation.
        QTest::newRow("reference names no invoice")
            << "1ONBLN100000004" << "COMANDA 77" << "10" << "2024-03-15|1ONBLN100000004|10.00|RON|-|ana"
            << QStringList{};
        // The match is case sensitive: "fcl1" finds no FCL1, so there is no partner and no
        // allocation.
        QTest::newRow("reference in another case")
            << "1ONBLN100000005" << "fcl1" << "10" << "2024-03-15|1ONBLN100000005|10.00|RON|-|ana" << QStringList{};
        QTest::newRow("no reference")
            << "1ONBLN100000006" << "" << "10" << "2024-03-15|1ONBLN100000006|10.00|RON|-|ana" << QStringList{};
    }

    void makesTheReceiptAndItsAllocation() {
        QFETCH(QString, awb);
        QFETCH(QString, referinta);
        QFETCH(QString, suma);
        QFETCH(QString, expReceipt);
        QFETCH(QStringList, expAllocations);
        Collection col;
        col.awb = awb.toStdString();
        col.referintaClient = referinta.toStdString();
        col.sumaRamburs = suma.toStdString();
        log(col);
        // post returns the rows of the function's result; one row of (date, type, number) is
        // expected.
        const testdb::Rows result = c().post(std::string("ana"), col.awb, std::string("2024-03-15"));
        QCOMPARE(result.size(), size_t{1});
        QCOMPARE(q(result[0][0]), QString("2024-03-15"));
        QCOMPARE(q(result[0][1]), QString("Ch_INC"));
        // QString::right(15) returns the whole string when it is shorter, which matches the AWB7
        // row as well as the truncated 18-character one.
        QCOMPARE(q(result[0][2]), awb.right(15));
        QCOMPARE(receipts(), QStringList{expReceipt});
        QCOMPARE(allocations(), expAllocations);
    }

    // What an invoice still owes bounds its allocation; the receipt is the
    // cash received, whole. Collections "awb|reference|amount" of 15.03.2024
    // posted in this order; invoices of 10.03.2024 beside FCL1 and FCL2:
    // FCL5 of 159.99, FCL6 of 64.00, FCL7 of 100.00 paid in full by OP1,
    // FCL8 of 100.00 paid 30.00 by OP2, FCL9 of 100.00 EUR, FCL10 of -50.00.
    void allocatesAtMostWhatTheInvoiceOwes_data() {
        // Each entry is "awb|reference|amount", in the order the collections are posted.
        QTest::addColumn<QStringList>("collections");
        QTest::addColumn<QStringList>("expReceipts");      // nr_doc|val_mon|partener
        QTest::addColumn<QStringList>("expAllocations");   // receipt -> invoice|amount, of the postings
        // The first receipt of 159.99 settles FCL5 fully. The second receipt is still made for its
        // full 159.99 but gets no allocation, because nothing is left owing.
        QTest::newRow("two on one invoice, one after the other")
            << QStringList{"AWBA|FCL5|159,99", "AWBB|FCL5|159,99"}
            << QStringList{"AWBA|159.99|GAMA SRL", "AWBB|159.99|GAMA SRL"}
            << QStringList{"AWBA -> FCL5|159.99"};
        // A receipt of 640.00 against FCL6 of 64.00 allocates only 64.00; the receipt keeps the
        // whole 640.00.
        QTest::newRow("more than the invoice")
            << QStringList{"AWBA|FCL6|640,00"} << QStringList{"AWBA|640.00|DELTA SRL"}
            << QStringList{"AWBA -> FCL6|64.00"};
        QTest::newRow("invoice paid already") << QStringList{"AWBA|FCL7|240"} << QStringList{"AWBA|240.00|EPSILON SRL"}
                                              << QStringList{};
        // FCL8 of 100.00 minus 30.00 paid by OP2 leaves 70.00. AWBA of 100 allocates 70.00, and
        // AWBB of 50 finds nothing left.
        QTest::newRow("invoice paid in part")
            << QStringList{"AWBA|FCL8|100", "AWBB|FCL8|50"}
            << QStringList{"AWBA|100.00|ZETA SRL", "AWBB|50.00|ZETA SRL"} << QStringList{"AWBA -> FCL8|70.00"};
        // FCL9 is in EUR and the receipts are RON, so no allocation is expected, though the
        // partner is still taken from the invoice.
        QTest::newRow("invoice in another currency")
            << QStringList{"AWBA|FCL9|495"} << QStringList{"AWBA|495.00|ETA GMBH"} << QStringList{};
        QTest::newRow("invoice of a negative amount")
            << QStringList{"AWBA|FCL10|50"} << QStringList{"AWBA|50.00|THETA SRL"} << QStringList{};
        // FCL5 of 159.99: AWBA allocates 100.00, and AWBB then allocates the remaining 59.99, not
        // its own 100.
        QTest::newRow("less than the invoice, then the rest")
            << QStringList{"AWBA|FCL5|100", "AWBB|FCL5|100"}
            << QStringList{"AWBA|100.00|GAMA SRL", "AWBB|100.00|GAMA SRL"}
            << QStringList{"AWBA -> FCL5|100.00", "AWBB -> FCL5|59.99"};
    }

    void allocatesAtMostWhatTheInvoiceOwes() {
        QFETCH(QStringList, collections);
        QFETCH(QStringList, expReceipts);
        QFETCH(QStringList, expAllocations);
        // Seeds the invoices of the data rows, together with OP1 and OP2 and their allocations to
        // FCL7 and FCL8, so that those two invoices start fully or partly paid.
        c().su().exec(
            "insert into doc (data_doc, tip_doc, nr_doc, val_mon, moneda, partener) values "
            "('2024-03-10', 'Fact_CL', 'FCL5', 159.99, 'RON', 'GAMA SRL'), "
            "('2024-03-10', 'Fact_CL', 'FCL6', 64.00, 'RON', 'DELTA SRL'), "
            "('2024-03-10', 'Fact_CL', 'FCL7', 100.00, 'RON', 'EPSILON SRL'), "
            "('2024-03-10', 'Fact_CL', 'FCL8', 100.00, 'RON', 'ZETA SRL'), "
            "('2024-03-10', 'Fact_CL', 'FCL9', 100.00, 'EUR', 'ETA GMBH'), "
            "('2024-03-10', 'Fact_CL', 'FCL10', -50.00, 'RON', 'THETA SRL'), "
            "('2024-03-11', 'OP', 'OP1', 100.00, 'RON', 'EPSILON SRL'), "
            "('2024-03-11', 'OP', 'OP2', 30.00, 'RON', 'ZETA SRL'); "
            "insert into doc_fin (data_doc_fin, tip_doc_fin, nr_doc_fin, data_doc_com, tip_doc_com, nr_doc_com, "
            "data_repartizare, suma) values "
            "('2024-03-11', 'OP', 'OP1', '2024-03-10', 'Fact_CL', 'FCL7', '2024-03-11', 100.00), "
            "('2024-03-11', 'OP', 'OP2', '2024-03-10', 'Fact_CL', 'FCL8', '2024-03-11', 30.00)");
        // All collections are logged in one report before any is posted, so each posting finds its
        // own entry in the log.
        std::vector<Collection> report;
        for (const QString& line : collections) {
            const QStringList f = line.split('|');
            Collection col;
            col.awb = f[0].toStdString();
            col.referintaClient = f[1].toStdString();
            col.sumaRamburs = f[2].toStdString();
            report.push_back(col);
        }
        c().logReport(dbf::toJson(report));
        // The postings run in list order; the order decides which receipt gets the remainder of an
        // invoice.
        for (const Collection& col : report) c().post(std::string("ana"), col.awb, std::string("2024-03-15"));
        QStringList receipts;
        for (const auto& r : c().su().exec("select concat_ws('|', nr_doc, val_mon, partener) from doc "
                                           "where tip_doc = 'Ch_INC' order by nr_doc"))
            receipts << q(r[0]);
        QCOMPARE(receipts, expReceipts);
        QStringList allocations;
        // Only Ch_INC allocations are read, so the seeded OP1 and OP2 rows are left out of the
        // comparison.
        for (const auto& r : c().su().exec("select nr_doc_fin || ' -> ' || nr_doc_com || '|' || suma from doc_fin "
                                           "where tip_doc_fin = 'Ch_INC' order by nr_doc_fin"))
            allocations << q(r[0]);
        QCOMPARE(allocations, expAllocations);
        // No invoice holds more than it is worth.
        QCOMPARE(c().count("doc i", "i.tip_doc = 'Fact_CL' and i.val_mon > 0 and i.val_mon < (select sum(a.suma) "
                                    "from doc_fin a where (a.data_doc_com, a.tip_doc_com, a.nr_doc_com) = "
                                    "(i.data_doc, i.tip_doc, i.nr_doc))"),
                 0L);
    }

    // Two workstations post two collections of one invoice at the same
    // moment: the second waits for the first's lock on the invoice and then
    // allocates only what is left.
    void concurrentPostingsOfOneInvoiceQueueUp() {
        // FCL7 of 450.00 with two receipts of 300: the first allocates 300.00, and the one that
        // waited can only allocate the remaining 150.00.
        c().su().exec("insert into doc (data_doc, tip_doc, nr_doc, val_mon, moneda, partener) values "
                      "('2024-03-10', 'Fact_CL', 'FCL7', 450.00, 'RON', 'EPSILON SRL')");
        Collection a, b;
        a.awb = "AWBA";
        b.awb = "AWBB";
        a.referintaClient = b.referintaClient = "FCL7";
        a.sumaRamburs = b.sumaRamburs = "300";
        c().logReport(dbf::toJson(std::vector{a, b}));
        // Two separate connections from db().vek(), so each posting runs in its own session and
        // transaction.
        testdb::Connection first = c().db().vek();
        testdb::Connection second = c().db().vek();
        // An explicit transaction keeps whatever locks the first posting takes until the commit
        // below.
        first.exec("begin");
        first.exec("select * from o_generare_incasare_awb_sameday($1, $2, $3)",
                   {std::string("ana"), a.awb, std::string("2024-03-15")});
        const char* values[] = {"dan", b.awb.c_str(), "2024-03-15"};
        // PQsendQueryParams only dispatches the query and returns 1 on success without waiting, so
        // the test can go on while the second posting blocks.
        QVERIFY(PQsendQueryParams(second.native(), "select * from o_generare_incasare_awb_sameday($1, $2, $3)", 3,
                                  nullptr, values, nullptr, nullptr, 0) == 1);
        // Polls for up to 10000 ms until exactly one backend running the function is waiting on a
        // Lock. This confirms that the second posting is blocked before the first commits.
        QTRY_COMPARE_WITH_TIMEOUT(
            *c().su().scalar("select count(*) from pg_stat_activity where datname = current_database() "
                             "and wait_event_type = 'Lock' and query like '%o_generare_incasare_awb_sameday%'"),
            std::string("1"), 10000);
        first.exec("commit");
        std::string error;
        // Every result of the asynchronous query must be read with PQgetResult until it returns
        // null; only a fatal result fills error.
        while (PGresult* res = PQgetResult(second.native())) {
            if (PQresultStatus(res) == PGRES_FATAL_ERROR) error = PQresultErrorMessage(res);
            PQclear(res);
        }
        QCOMPARE(QString::fromStdString(error), QString());
        QCOMPARE(allocations(), (QStringList{"2024-03-15|Ch_INC|AWBA -> 2024-03-10|Fact_CL|FCL7|today|300.00",
                                             "2024-03-15|Ch_INC|AWBB -> 2024-03-10|Fact_CL|FCL7|today|150.00"}));
        // Both receipts keep the full 300 received, even though the second is allocated only 150.
        QCOMPARE(c().count("doc", "tip_doc = 'Ch_INC' and val_mon = 300"), 2L);
    }

    // Judging by the expected strings, the default Collection posts as AWB 1ONBLN100000001 of
    // 100.50 for ALFA SRL. A second posting by dan of the same AWB and date is refused and leaves
    // ana's receipt and its one allocation untouched.
    void secondPostingIsRefused() {
        Collection col;
        log(col);
        c().post(std::string("ana"), col.awb, std::string("2024-03-15"));
        QCOMPARE(postingError(std::string("dan"), col.awb, std::string("2024-03-15")),
                 QString("Incasarea AWB 1ONBLN100000001 din 15.03.2024 este deja importata: "
                         "chitanta Ch_INC nr. 1ONBLN100000001"));
        QCOMPARE(receipts(), QStringList{"2024-03-15|1ONBLN100000001|100.50|RON|ALFA SRL|ana"});
        QCOMPARE(allocations().size(), 1);
    }

    // Both 18-character AWBs end in "123456789012345", so they would make the same receipt number.
    // The second is refused even though its amount differs: the message names the full AWB and the
    // existing receipt's 15-character number.
    void twoAwbsWithTheSameLast15CharactersMakeOneReceipt() {
        Collection a;
        a.awb = "AAA123456789012345";
        Collection b = a;
        b.awb = "BBB123456789012345";
        b.sumaRamburs = "7";
        c().logReport(dbf::toJson(std::vector{a, b}));
        c().post(std::string("ana"), a.awb, std::string("2024-03-15"));
        QCOMPARE(postingError(std::string("ana"), b.awb, std::string("2024-03-15")),
                 QString("Incasarea AWB BBB123456789012345 din 15.03.2024 este deja importata: "
                         "chitanta Ch_INC nr. 123456789012345"));
        QCOMPARE(c().count("doc", "tip_doc = 'Ch_INC'"), 1L);
    }

    // Every row is expected to be refused with exactly the given message, and to leave no receipt
    // and no allocation.
    void refusals_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("awb");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("message");
        const QString awb = "1ONBLN100000001", date = "2024-03-15";
        QTest::newRow("unknown user") << "maria" << awb << date << "Utilizatorul \"maria\" nu este definit in VEK";
        QTest::newRow("user in another case") << "Ana" << awb << date << "Utilizatorul \"Ana\" nu este definit in VEK";
        QTest::newRow("user with a space") << "ana " << awb << date
                                           << "Utilizatorul \"ana \" nu este definit in VEK";
        QTest::newRow("empty user") << "" << awb << date << "Utilizatorul \"\" nu este definit in VEK";
        // A null QString and an empty one are expected to give the same message with empty quotes.
        QTest::newRow("no user") << QString() << awb << date << "Utilizatorul \"\" nu este definit in VEK";
        QTest::newRow("AWB not logged") << "ana" << "1ONBLN999999999" << date
                                        << "Incasarea AWB 1ONBLN999999999 din 15.03.2024 nu exista in log";
        // The log is matched on AWB and date together: the logged AWB on 16.03 is not found.
        QTest::newRow("logged on another date") << "ana" << awb << "2024-03-16"
                                                << "Incasarea AWB 1ONBLN100000001 din 16.03.2024 nu exista in log";
        // AWB lookup is case sensitive, and the message repeats the AWB as given.
        QTest::newRow("AWB in another case") << "ana" << awb.toLower() << date
                                             << "Incasarea AWB 1onbln100000001 din 15.03.2024 nu exista in log";
        QTest::newRow("no AWB") << "ana" << "" << date
                                << "Incasarea nu poate fi importata: AWB-ul si data AWB sunt obligatorii";
        QTest::newRow("no date") << "ana" << awb << QString()
                                 << "Incasarea nu poate fi importata: AWB-ul si data AWB sunt obligatorii";
        QTest::newRow("collection without amount") << "ana" << "FARA SUMA" << date
                                                   << "Incasarea AWB FARA SUMA din 15.03.2024 nu are suma ramburs";
        QTest::newRow("amount too large") << "ana" << "SUMA MARE" << date
                                          << "Suma ramburs 12345678901234.5 a incasarii AWB SUMA MARE este prea mare";
        // A receipt is cash received: none for 0 or less.
        const QString notCash = " din 15.03.2024 are suma ramburs %1: o chitanta se face doar pentru o suma "
                                "incasata, mai mare decat 0";
        QTest::newRow("amount zero") << "ana" << "SUMA ZERO" << date << "Incasarea AWB SUMA ZERO" + notCash.arg("0");
        QTest::newRow("amount negative") << "ana" << "SUMA NEGATIVA" << date
                                         << "Incasarea AWB SUMA NEGATIVA" + notCash.arg("-50");
        // 0.004 rounds to 0.00 and is refused as no cash, but the message shows the logged value
        // 0.004.
        QTest::newRow("amount 0.00 once rounded") << "ana" << "SUMA MICA" << date
                                                  << "Incasarea AWB SUMA MICA" + notCash.arg("0.004");
        // A user who may not run the program may not post either.
        QTest::newRow("user not granted the application")
            << "ion" << awb << date << "Aplicatia wParvolen nu este disponibila pentru user-ul ion; incasarea nu a fost importata";
        // The "!off" suffix is removed in refusals, and all aplicatie_mob rows are switched off
        // for that row; the message names the user without the suffix.
        QTest::newRow("application switched off")
            << "ana!off" << awb << date
            << "Aplicatia wParvolen nu este disponibila pentru user-ul ana; incasarea nu a fost importata";
    }

    void refusals() {
        QFETCH(QString, user);
        QFETCH(QString, awb);
        QFETCH(QString, date);
        QFETCH(QString, message);
        // good is the default collection, so the rows that use awb post against its log entry.
        Collection good;
        Collection noAmount;
        noAmount.awb = "FARA SUMA";
        noAmount.sumaRamburs = "";
        Collection zero = good, negative = good;
        zero.awb = "SUMA ZERO";
        zero.sumaRamburs = "0";
        negative.awb = "SUMA NEGATIVA";
        negative.sumaRamburs = "-50";
        // noAmount has an empty amount string; the "collection without amount" row expects that to
        // end up as a logged collection with no amount.
        c().logReport(dbf::toJson(std::vector{good, noAmount, zero, negative}));
        // The logging function notes an amount no receipt can hold and leaves
        // it out; a row written otherwise may still carry one.
        c().su().exec("insert into log_sameday_incasari (awb, suma_ramburs, data_awb) "
                      "values ('SUMA MARE', 12345678901234.5, '2024-03-15'), ('SUMA MICA', 0.004, '2024-03-15')");
        // chop(4) removes the "!off" suffix before the user is passed on.
        if (user.endsWith("!off")) {
            user.chop(4);
            c().su().exec("update aplicatie_mob set activ = false");
        }
        const QString error = postingError(v(user), v(awb), v(date));
        // Switched back on before the comparisons, because a failing QCOMPARE returns from the
        // function and would otherwise leave the application off.
        c().su().exec("update aplicatie_mob set activ = true");
        QCOMPARE(error, message);
        QCOMPARE(c().count("doc", "tip_doc = 'Ch_INC'"), 0L);
        QCOMPARE(c().count("doc_fin"), 0L);
    }

    // A BEFORE INSERT trigger on doc_fin raises on the allocation. The receipt that was already
    // inserted must be rolled back with it, and the same AWB must post normally once the trigger
    // is gone.
    void allOrNothing() {
        // The allocation fails after the receipt was written: nothing stays.
        c().su().exec("create function refuse() returns trigger language plpgsql as "
                      "$$ begin raise exception 'alocare refuzata'; end $$; "
                      "create trigger refuse before insert on doc_fin for each row execute function refuse()");
        Collection col;
        log(col);
        const QString error = postingError(std::string("ana"), col.awb, std::string("2024-03-15"));
        // Dropped before any QCOMPARE, so a failing comparison cannot leave the trigger to break
        // the rest of the suite.
        c().su().exec("drop trigger refuse on doc_fin; drop function refuse()");
        QCOMPARE(error, QString("alocare refuzata"));
        QCOMPARE(c().count("doc", "tip_doc = 'Ch_INC'"), 0L);
        // The collection can be posted afterwards.
        c().post(std::string("ana"), col.awb, std::string("2024-03-15"));
        QCOMPARE(c().count("doc", "tip_doc = 'Ch_INC'"), 1L);
        QCOMPARE(c().count("doc_fin"), 1L);
    }

    void concurrentPostingsQueueUp() {
        // Two workstations post the same collection at once: the second waits
        // for the first and is then refused with the already-imported message.
        Collection col;
        log(col);
        testdb::Connection first = c().db().vek();
        testdb::Connection second = c().db().vek();
        first.exec("begin");
        first.exec("select * from o_generare_incasare_awb_sameday($1, $2, $3)",
                   {std::string("ana"), col.awb, std::string("2024-03-15")});
        // The char pointers borrow from string literals and from col.awb, which stays alive until
        // the query has been sent.
        const char* values[] = {"dan", col.awb.c_str(), "2024-03-15"};
        QVERIFY(PQsendQueryParams(second.native(), "select * from o_generare_incasare_awb_sameday($1, $2, $3)", 3,
                                  nullptr, values, nullptr, nullptr, 0) == 1);
        // The second one is blocked on the collection's row lock.
        QTRY_COMPARE_WITH_TIMEOUT(
            *c().su().scalar("select count(*) from pg_stat_activity where datname = current_database() "
                             "and wait_event_type = 'Lock' and query like '%o_generare_incasare_awb_sameday%'"),
            std::string("1"), 10000);
        first.exec("commit");
        std::string error;
        // Only the primary message field is kept, so error holds just the text compared below,
        // without the severity prefix that PQresultErrorMessage adds.
        while (PGresult* res = PQgetResult(second.native())) {
            if (PQresultStatus(res) == PGRES_FATAL_ERROR) {
                const char* m = PQresultErrorField(res, PG_DIAG_MESSAGE_PRIMARY);
                error = m ? m : "";
            }
            PQclear(res);
        }
        QCOMPARE(QString::fromStdString(error),
                 QString("Incasarea AWB 1ONBLN100000001 din 15.03.2024 este deja importata: "
                         "chitanta Ch_INC nr. 1ONBLN100000001"));
        // Only the first posting's receipt exists, issued by ana.
        QCOMPARE(receipts(), QStringList{"2024-03-15|1ONBLN100000001|100.50|RON|ALFA SRL|ana"});
    }

    // The numbers are PostgreSQL type OIDs for the types the row names give. In libpq, 0 leaves
    // the parameter's type for the server to infer.
    void parameterTypes_data() {
        QTest::addColumn<unsigned int>("textType");
        QTest::addColumn<unsigned int>("dateType");
        QTest::newRow("all left to the server") << 0u << 0u;
        QTest::newRow("text and date") << 25u << 1082u;
        QTest::newRow("varchar and date") << 1043u << 1082u;
        QTest::newRow("text and unspecified date") << 25u << 0u;
    }

    // Checks that the function call resolves and runs under each mix of declared parameter types;
    // a failure reports the server's message.
    void parameterTypes() {
        QFETCH(unsigned int, textType);
        QFETCH(unsigned int, dateType);
        Collection col;
        log(col);
        const char* values[] = {"ana", col.awb.c_str(), "2024-03-15"};
        // Both text parameters (user and AWB) share textType; the date takes dateType.
        const unsigned int types[] = {textType, textType, dateType};
        PGresult* res = PQexecParams(c().vek().native(),
                                     "SELECT * FROM o_generare_incasare_awb_sameday($1, $2, $3)", 3, types,
                                     values, nullptr, nullptr, 0);
        const auto status = PQresultStatus(res);
        // Copied into a std::string before PQclear, because the message pointer belongs to res and
        // is freed with it.
        const std::string error = PQresultErrorMessage(res);
        PQclear(res);
        QVERIFY2(status == PGRES_TUPLES_OK, error.c_str());
        QCOMPARE(c().count("doc", "tip_doc = 'Ch_INC'"), 1L);
    }
};

// Runs the tests without a GUI application object; the .moc include supplies the meta-object code
// needed for the test slots.
QTEST_GUILESS_MAIN(TestSamedayPosting)
#include "tst_sameday_posting.moc"
