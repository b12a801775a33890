// o_sameday_log_ins against a real company database, called as the account
// vek: conversion of amounts and dates, rows kept with err_ins_vek, refusal of
// texts that are not a JSON array of objects, updates of logged collections.
#include <QTest>

#include <string_view>

#include "collections_fixture.h"

using dbf::Collection;
using dbf::q;
using dbf::v;

// Every test shares one company database that initTestCase creates, and init resets it before each
// test function and each data row. Counts such as 1L or 2L therefore cover only the rows that test
// logged. row() reads one logged collection back as a fixed list of columns, and the assertions
// pick fields out of that list by position.
class TestSamedayLog : public QObject {
    Q_OBJECT

    std::unique_ptr<dbf::Company> company_;
    // Dereferences company_ without a check, so it may only be called between initTestCase and
    // cleanupTestCase, while the Company object exists.
    dbf::Company& c() { return *company_; }

    // The logged row of one collection, as text.
    testdb::Row row(const std::string& awb) {
        // The assertions depend on the order of this select list: 0 awb, 1 name, 7 amount, 8 AWB
        // date, 9 collection date, 11 file name, 12 note, 13 freshness. The last column is "true"
        // only if data_log lies within the minute before the query's localtimestamp, which shows
        // the row was written just now.
        auto rows = c().su().exec(
            "select awb, nume_destinatar, judet_destinatar, oras_destinatar, adresa_destinatar, "
            "adresa_ridicare, referinta_client, suma_ramburs::text, data_awb::text, "
            "data_colectare_ramburs::text, numar_colete_livrate, nume_fisier, err_ins_vek, "
            "(data_log between localtimestamp - interval '1 minute' and localtimestamp)::text "
            "from log_sameday_incasari where awb = $1",
            {awb});
        // Zero rows and two or more rows both throw, and the message gives the count. A duplicate
        // for one AWB, or a row logged without its AWB, therefore fails the test loudly instead of
        // passing silently.
        if (rows.size() != 1) {
            throw testdb::Error("expected one log row for " + awb + ", found " + std::to_string(rows.size()));
        }
        return rows.front();
    }

private slots:
    // The Company object lives from here until cleanupTestCase releases it, and every test reaches
    // it through c().
    void initTestCase() { company_ = std::make_unique<dbf::Company>("samedaylog"); }
    void cleanupTestCase() { company_.reset(); }
    // QTest calls init before every data row as well as before every test, so each row of a
    // data-driven test starts from an empty log.
    void init() { c().reset(); }
    // The four date-form settings are session-wide, so cleanup sets them all to empty text.
    // Otherwise a picture set by datesByPicture or refusesUnreadableDateSettings would still shape
    // how the next test's dates are read.
    void cleanup() { setDateForm(c().vek(), {}, {}, {}, {}); }

    // The settings by which the program says how its dates are written, as it
    // sets them before the call.
    static void setDateForm(testdb::Connection& con, const std::string& picture, const std::string& longTime,
                            const std::string& yearMax, const std::string& months) {
        // Passing false as set_config's third argument makes each value last for the whole
        // session, not just the current transaction. All four are set in one statement, and an
        // empty string is how the tests say "no picture".
        con.exec("select set_config('wparvolen.data_scurta', $1, false), set_config('wparvolen.ora_lunga', $2, false), "
                 "set_config('wparvolen.an_maxim', $3, false), set_config('wparvolen.luni', $4, false)",
                 {picture, longTime, yearMax, months});
    }

    // Checks that each member lands in its own column and keeps its text exactly, including an
    // embedded quote, a newline, a backslash and diacritics. Only the amount and the AWB date are
    // converted. The collection date, already in ISO form, is stored as given.
    void membersGoToTheirColumns() {
        Collection a;
        a.awb = "1ONBLN100000001";
        a.numeDestinatar = "MUREȘAN ANA \"Ani\"";
        a.judetDestinatar = "MURES";
        a.orasDestinatar = "Târgu Mureș";
        a.adresaDestinatar = "Str. Doja nr. 1\nap. 2";
        a.adresaRidicare = "Depozit\\Cluj";
        a.referintaClient = "FCL1";
        a.sumaRamburs = "1234,5";
        a.dataAwb = "15.03.2024";
        a.dataColectareRamburs = "2024-03-17";
        a.numarColeteLivrate = "2";
        a.numeFisier = "Sameday martie.xlsx";
        Collection b;
        b.awb = "4EMGLN100000002001";
        b.sumaRamburs = "7.25";
        // The function's first result column is the number of rows it logged, returned as text.
        // Collection b changes only its AWB and amount and keeps every other default value.
        QCOMPARE(c().logReport(dbf::toJson(std::vector{a, b})), std::string("2"));
        QCOMPARE(c().count("log_sameday_incasari"), 2L);

        const testdb::Row r = row(a.awb);
        const QStringList expected = {"1ONBLN100000001", "MUREȘAN ANA \"Ani\"", "MURES", "Târgu Mureș",
                                      "Str. Doja nr. 1\nap. 2", "Depozit\\Cluj", "FCL1", "1234.5",
                                      "2024-03-15", "2024-03-17", "2", "Sameday martie.xlsx"};
        // Walks the first twelve columns in query order. The note (index 12) and the freshness
        // check (index 13) are tested separately below.
        for (int i = 0; i < expected.size(); ++i) QCOMPARE(q(r[static_cast<size_t>(i)]), expected[i]);
        // A null field at index 12 means err_ins_vek is NULL, so this row carries no note.
        QVERIFY2(!r[12], "a clean row has no err_ins_vek");
        QCOMPARE(q(r[13]), QString("true"));  // data_log set now
        QCOMPARE(q(row(b.awb)[7]), QString("7.25"));
    }

    // Each row gives three inputs, the values expected in the three converted columns, and the
    // expected note. A null QString stands for NULL or "no note". A value can be both stored and
    // noted: "-12,3" is stored as -12.3 but gets the "not positive" note.
    void conversions_data() {
        QTest::addColumn<QString>("suma");
        QTest::addColumn<QString>("dataAwb");
        QTest::addColumn<QString>("dataColectare");
        QTest::addColumn<QString>("expSuma");      // null: column left NULL
        QTest::addColumn<QString>("expDataAwb");
        QTest::addColumn<QString>("expDataColectare");
        QTest::addColumn<QString>("expNote");      // null: no err_ins_vek

        const QString N;  // NULL
        const QString d1 = "15.03.2024", i1 = "2024-03-15";
        // Amounts.
        QTest::newRow("decimal comma") << "1234,5" << d1 << d1 << "1234.5" << i1 << i1 << N;
        QTest::newRow("decimal point") << "1234.50" << d1 << d1 << "1234.50" << i1 << i1 << N;
        QTest::newRow("whole number") << "250" << d1 << d1 << "250" << i1 << i1 << N;
        QTest::newRow("negative") << "-12,3" << d1 << d1 << "-12.3" << i1 << i1
                                  << "Suma ramburs \"-12,3\" nu este pozitiva";
        // Both grouping conventions are read. "1.234,50" uses points to group and a comma for
        // decimals and gives 1234.50. "1,234,567.5" uses commas to group and gives 1234567.5. The
        // uneven "1,2,3" below is refused as not a number.
        QTest::newRow("grouped with points") << "1.234,50" << d1 << d1 << "1234.50" << i1 << i1 << N;
        QTest::newRow("grouped with commas") << "1,234,567.5" << d1 << d1 << "1234567.5" << i1 << i1 << N;
        // The comma is read as the decimal mark before the exponent: 1.5 × 10^3 = 1500, stored
        // without decimals.
        QTest::newRow("scientific") << "1,5E3" << d1 << d1 << "1500" << i1 << i1 << N;
        // 1.5 × 10^-7 is below the 0.01 minimum a receipt allows. The amount column stays NULL and
        // the note names both limits.
        QTest::newRow("scientific, receipt of 0.00") << "1,5E-7" << d1 << d1 << N << i1 << i1
            << "Suma ramburs \"1,5E-7\" nu incape intr-o chitanta (cel mult 13 cifre inainte de virgula, "
               "cel putin 0,01)";
        QTest::newRow("scientific, decimal point") << "1.5E3" << d1 << d1 << "1500" << i1 << i1 << N;
        // Spaces at either end are trimmed before conversion, so "  99,90 " is stored as 99.90.
        QTest::newRow("spaces around") << "  99,90 " << d1 << d1 << "99.90" << i1 << i1 << N;
        QTest::newRow("amount with letters") << "12 lei" << d1 << d1 << N << i1 << i1
                                             << "Suma ramburs \"12 lei\" nu este un numar";
        QTest::newRow("amount two commas") << "1,2,3" << d1 << d1 << N << i1 << i1
                                           << "Suma ramburs \"1,2,3\" nu este un numar";
        QTest::newRow("amount error value") << "#N/A" << d1 << d1 << N << i1 << i1
                                            << "Suma ramburs \"#N/A\" nu este un numar";
        // An empty amount gets the "missing" note ("lipsa"), not the "not a number" note given to
        // text that fails to parse.
        QTest::newRow("amount empty") << "" << d1 << d1 << N << i1 << i1 << "Suma ramburs lipsa";
        // Dates.
        QTest::newRow("day.month.year short") << "1" << "5.3.2024" << "6.3.2024" << "1" << "2024-03-05"
                                              << "2024-03-06" << N;
        // A time after the date is dropped. "16.03.2024 00:00" gives 2024-03-16 even though it
        // carries hours and minutes but no seconds.
        QTest::newRow("date with time") << "1" << "15.03.2024 14:30:00" << "16.03.2024 00:00" << "1" << i1
                                        << "2024-03-16" << N;
        QTest::newRow("date with 12-hour time") << "1" << "15.03.2024 2:30:00 PM" << d1 << "1" << i1 << i1 << N;
        QTest::newRow("year-month-day") << "1" << "2024-03-15" << "2024/03/16" << "1" << i1 << "2024-03-16" << N;
        QTest::newRow("year-month-day with time") << "1" << "2024-03-15 14:30:00" << "2024-03-15T08:00:00"
                                                  << "1" << i1 << i1 << N;
        QTest::newRow("year.month.day short") << "1" << "2024.3.5" << "2024/3/6" << "1" << "2024-03-05"
                                              << "2024-03-06" << N;
        // An impossible day in ISO order is refused, so 2024-02-30 does not roll over into March.
        // The AWB date column stays NULL while the amount is still stored.
        QTest::newRow("year-month-day, 30 February") << "1" << "2024-02-30" << d1 << "1" << N << i1
                                                     << "Data AWB \"2024-02-30\" nu este o data (zz.ll.aaaa sau aaaa-ll-zz)";
        // Mixing "-" and "/" in one date is refused, while "/" used throughout, as in "2024/03/16"
        // above, is read.
        QTest::newRow("year-month-day, two separators") << "1" << "2024-03/15" << d1 << "1" << N << i1
                                                        << "Data AWB \"2024-03/15\" nu este o data (zz.ll.aaaa sau aaaa-ll-zz)";
        QTest::newRow("leap day") << "1" << "29.02.2024" << d1 << "1" << "2024-02-29" << i1 << N;
        QTest::newRow("no 29 February 2023") << "1" << "29.02.2023" << d1 << "1" << N << i1
                                             << "Data AWB \"29.02.2023\" nu este o data (zz.ll.aaaa sau aaaa-ll-zz)";
        QTest::newRow("day 32") << "1" << "32.01.2024" << d1 << "1" << N << i1
                                << "Data AWB \"32.01.2024\" nu este o data (zz.ll.aaaa sau aaaa-ll-zz)";
        QTest::newRow("month 13") << "1" << "2024-13-01" << d1 << "1" << N << i1
                                  << "Data AWB \"2024-13-01\" nu este o data (zz.ll.aaaa sau aaaa-ll-zz)";
        // When no picture is set, a month-first date written with slashes is not read and gets the
        // note listing the two fixed forms.
        QTest::newRow("month/day/year is ambiguous") << "1" << "03/15/2024" << d1 << "1" << N << i1
                                                     << "Data AWB \"03/15/2024\" nu este o data (zz.ll.aaaa sau aaaa-ll-zz)";
        QTest::newRow("two-digit year") << "1" << "15.03.24" << d1 << "1" << N << i1
                                        << "Data AWB \"15.03.24\" nu este o data (zz.ll.aaaa sau aaaa-ll-zz)";
        QTest::newRow("hour 25") << "1" << "15.03.2024 25:00" << d1 << "1" << N << i1
                                 << "Data AWB \"15.03.2024 25:00\" nu este o data (zz.ll.aaaa sau aaaa-ll-zz)";
        // A bare number is not taken as a date.
        QTest::newRow("serial number") << "1" << "45366" << d1 << "1" << N << i1
                                       << "Data AWB \"45366\" nu este o data (zz.ll.aaaa sau aaaa-ll-zz)";
        QTest::newRow("date empty") << "1" << "" << d1 << "1" << N << i1 << "Data AWB lipsa";
        // A bad collection date leaves only data_colectare_ramburs NULL and gets its own note
        // prefix. The AWB date is still stored.
        QTest::newRow("collection date bad") << "1" << d1 << "ieri" << "1" << i1 << N
                                             << "Data colectare ramburs \"ieri\" nu este o data (zz.ll.aaaa sau aaaa-ll-zz)";
        // An empty collection date is stored as NULL with no note, unlike an empty AWB date, which
        // is noted as missing.
        QTest::newRow("collection date empty is no fault") << "1" << d1 << "" << "1" << i1 << N << N;
        // Several faults in one row are joined with "; ", the amount note first. Both the amount
        // and the collection date columns stay NULL.
        QTest::newRow("two faults in one row") << "x" << d1 << "0.0.2024" << N << i1 << N
                                               << "Suma ramburs \"x\" nu este un numar; Data colectare ramburs "
                                                  "\"0.0.2024\" nu este o data (zz.ll.aaaa sau aaaa-ll-zz)";
    }

    // Only the three converted members vary. The name at index 1 must keep its default, which
    // shows that a failed conversion leaves the rest of the row alone. A result of "1" shows the
    // row is logged even when every conversion fails.
    void conversions() {
        QFETCH(QString, suma);
        QFETCH(QString, dataAwb);
        QFETCH(QString, dataColectare);
        QFETCH(QString, expSuma);
        QFETCH(QString, expDataAwb);
        QFETCH(QString, expDataColectare);
        QFETCH(QString, expNote);
        Collection col;
        col.sumaRamburs = suma.toStdString();
        col.dataAwb = dataAwb.toStdString();
        col.dataColectareRamburs = dataColectare.toStdString();
        QCOMPARE(c().logReport(dbf::toJson(std::vector{col})), std::string("1"));
        // The row is recorded whatever could not be converted.
        const testdb::Row r = row(col.awb);
        QCOMPARE(q(r[7]), expSuma);
        QCOMPARE(q(r[8]), expDataAwb);
        QCOMPARE(q(r[9]), expDataColectare);
        QCOMPARE(q(r[12]), expNote);
        QCOMPARE(q(r[1]), QString("POPESCU ION"));
    }

    // The rows fall into four groups. JSON syntax errors are matched by prefix only, because the
    // parser's detail follows the colon. A wrong top-level type names that type. A bad element
    // gives its 1-based position and type. A missing member names that member and is compared in
    // full.
    void refusesWhatIsNotAnArrayOfObjects_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        // good is a single serialized object, not an array. Each row wraps it in brackets as it
        // needs.
        const QString good = QString::fromStdString(dbf::toJson(Collection{}));
        QTest::newRow("not JSON") << "Err" << "Lista incasarilor nu este un text JSON valid:";
        QTest::newRow("empty text") << "" << "Lista incasarilor nu este un text JSON valid:";
        // Keeping only the first 40 characters of the object leaves the text ending mid-object,
        // which is invalid JSON.
        QTest::newRow("cut short") << "[" + good.left(40) << "Lista incasarilor nu este un text JSON valid:";
        QTest::newRow("trailing comma") << "[" + good + ",]" << "Lista incasarilor nu este un text JSON valid:";
        // A lone object without brackets is refused, with its type named as "object". The text
        // must be an array even for a single collection.
        QTest::newRow("object, not array") << good
                                           << "Lista incasarilor trebuie sa fie un sir JSON de obiecte, nu object";
        // A JSON string that happens to hold brackets is refused as a string. Its content is not
        // parsed as an inner array.
        QTest::newRow("string") << "\"[]\"" << "Lista incasarilor trebuie sa fie un sir JSON de obiecte, nu string";
        QTest::newRow("JSON null") << "null" << "Lista incasarilor trebuie sa fie un sir JSON de obiecte, nu null";
        QTest::newRow("array of strings") << "[\"a\",\"b\"]"
                                          << "Elementul 1 din lista incasarilor nu este un obiect JSON, ci string";
        // Elements are counted from 1, so the number 5 in second place is reported as "Elementul
        // 2".
        QTest::newRow("good object then a number") << "[" + good + ",5]"
                                                   << "Elementul 2 din lista incasarilor nu este un obiect JSON, ci number";
        QTest::newRow("nested array") << "[[" + good + "]]"
                                      << "Elementul 1 din lista incasarilor nu este un obiect JSON, ci array";
        const QString members = " (membrii, scrisi exact asa: awb, numeDestinatar, judetDestinatar, "
                                "orasDestinatar, adresaDestinatar, adresaRidicare, referintaClient, sumaRamburs, "
                                "dataAwb, dataColectareRamburs, numarColeteLivrate, numeFisier)";
        QString upper = good;
        // Member names are matched by exact case. After renaming awb to AWB, the second element is
        // reported as lacking "awb", and the message lists all twelve names as they must be
        // written.
        upper.replace("\"awb\"", "\"AWB\"").replace("\"sumaRamburs\"", "\"SumaRamburs\"");
        QTest::newRow("member names in another case")
            << "[" + good + "," + upper + "]" << "Elementul 2 din lista incasarilor nu are membrul \"awb\"" + members;
        QString lacking = good;
        // The removal only works while toJson writes numeFisier last, with exactly this default
        // value. If either changes, replace finds nothing, the object stays complete, and the row
        // fails because the text is accepted.
        lacking.replace(",\"numeFisier\":\"Sameday martie.xlsx\"", "");
        QTest::newRow("a member missing") << "[" + lacking + "]"
                                          << "Elementul 1 din lista incasarilor nu are membrul \"numeFisier\"" + members;
        // Only the first missing member of the first faulty element is reported, even though the
        // second element lacks "awb" as well.
        QTest::newRow("objects of other members") << "[{\"a\":\"1\"},{\"b\":\"2\"}]"
                                                  << "Elementul 1 din lista incasarilor nu are membrul \"awb\"" + members;
    }

    // Logging one row first makes the test also check that a refused call neither removes nor adds
    // rows: afterwards exactly one row remains, and it is EARLIER.
    void refusesWhatIsNotAnArrayOfObjects() {
        QFETCH(QString, text);
        QFETCH(QString, message);
        // A collection logged earlier stays as it was.
        Collection earlier;
        earlier.awb = "EARLIER";
        c().logReport(dbf::toJson(std::vector{earlier}));
        try {
            c().logReport(text.toStdString());
            QFAIL("the text was accepted");
        } catch (const testdb::Error& e) {
            // Every message must begin with the expected text. Messages about missing members end
            // with the fixed member list and have no server detail after it, so for those the
            // whole text must match.
            QVERIFY2(QString::fromUtf8(e.what()).startsWith(message), e.what());
            if (message.contains("membrul")) QCOMPARE(QString::fromUtf8(e.what()), message);
        }
        QCOMPARE(c().count("log_sameday_incasari"), 1L);
        QCOMPARE(c().count("log_sameday_incasari", "awb = 'EARLIER'"), 1L);
    }

    // A NULL parameter gets its own message naming the parameter, which differs from the
    // invalid-JSON message given for empty text.
    void refusesNull() {
        try {
            c().vek().exec("select * from o_sameday_log_ins(null)");
            QFAIL("NULL was accepted");
        } catch (const testdb::Error& e) {
            QCOMPARE(QString::fromUtf8(e.what()),
                     QString("Lista incasarilor lipseste (parametrul pjsonincasramburs este NULL)"));
        }
    }

    void emptyArrayRecordsNothing() {
        // White space around and between the brackets is accepted. An empty array logs nothing and
        // returns "0".
        QCOMPARE(c().logReport("[]"), std::string("0"));
        QCOMPARE(c().logReport(" [ ] "), std::string("0"));
        QCOMPARE(c().count("log_sameday_incasari"), 0L);
    }

    // Every member of blank is empty except numeFisier, which keeps its default, so a file name
    // alone does not make a row. The copy whose name holds only spaces is skipped too, which shows
    // values are trimmed before the blank check. Only good is counted.
    void blankObjectsArePassedOver() {
        Collection blank;
        blank.awb = blank.numeDestinatar = blank.judetDestinatar = blank.orasDestinatar = "";
        blank.adresaDestinatar = blank.adresaRidicare = blank.referintaClient = blank.sumaRamburs = "";
        blank.dataAwb = blank.dataColectareRamburs = blank.numarColeteLivrate = "";
        Collection spaces = blank;
        spaces.numeDestinatar = "   ";
        Collection good;
        QCOMPARE(c().logReport(dbf::toJson(std::vector{good, blank, spaces, blank})), std::string("1"));
        QCOMPARE(c().count("log_sameday_incasari"), 1L);
    }

    // Dates read by the picture of the workstation's short date: every kind of
    // short date a workstation has, the time after the date in a cell with a
    // time, and texts that are no date by the picture, which get a note
    // naming it. A caller that gives no picture is read as ever.
    void datesByPicture_data() {
        // The four columns are the four settings, in the same order setDateForm takes them.
        QTest::addColumn<QString>("picture");    // wparvolen.data_scurta
        QTest::addColumn<QString>("longTime");   // wparvolen.ora_lunga
        QTest::addColumn<QString>("yearMax");    // wparvolen.an_maxim
        QTest::addColumn<QString>("months");     // wparvolen.luni
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");   // the date, or the note

        // A picture may hold literal text in single quotes, as in the Bulgarian one. The date text
        // must then contain that literal without the quotes.
        const QString ro = "dd.MM.yyyy", us = "M/d/yyyy", gb = "dd/MM/yyyy", hu = "yyyy. MM. dd.",
                      bg = QString::fromUtf8("d.M.yyyy '\u0433.'"), nl = "d-M-yyyy", iso = "yyyy-MM-dd";
        // The months setting is an array literal holding twelve full names followed by twelve
        // abbreviations. Here May's abbreviation is the same as its full name, so that name
        // appears twice.
        const QString romanianMonths = "{ianuarie,februarie,martie,aprilie,mai,iunie,iulie,august,septembrie,"
                                       "octombrie,noiembrie,decembrie,ian,feb,mar,apr,mai,iun,iul,aug,sep,oct,nov,"
                                       "dec}";
        const QString frenchMonths = QString::fromUtf8(
            "{janvier,f\u00e9vrier,mars,avril,mai,juin,juillet,ao\u00fbt,septembre,octobre,novembre,"
            "d\u00e9cembre,janv.,f\u00e9vr.,mars,avr.,mai,juin,juil.,ao\u00fbt,sept.,oct.,nov.,d\u00e9c.}");
        // When a picture is set, the note names that picture in parentheses in place of the two
        // fixed forms.
        const auto note = [](const QString& text, const QString& form) {
            return QString("Data AWB \"%1\" nu este o data (%2)").arg(text, form);
        };
        // yearMax defaults to 2049 and months to empty. With months empty, English month names are
        // read, as the "Mar" rows show. Romanian names given in the setting replace them, so "May"
        // is then refused.
        const auto add = [](const char* name, const QString& picture, const QString& longTime, const QString& text,
                            const QString& expected, const QString& yearMax = "2049", const QString& months = "") {
            QTest::newRow(name) << picture << longTime << yearMax << months << text << expected;
        };
        add("ro-RO", ro, "HH:mm:ss", "05.03.2024", "2024-03-05");
        add("ro-RO, one digit", ro, "HH:mm:ss", "5.3.2024", "2024-03-05");
        add("ro-RO with a time", ro, "HH:mm:ss", "05.03.2024 14:05:09", "2024-03-05");
        // The time is checked, not just dropped: hour 25 turns the whole text into a non-date even
        // though the date part is valid.
        add("ro-RO, hour 25", ro, "HH:mm:ss", "05.03.2024 25:05:09", note("05.03.2024 25:05:09", ro));
        add("ro-RO, month 13", ro, "HH:mm:ss", "05.13.2024", note("05.13.2024", ro));
        // "tt" in the long-time picture stands for the AM/PM designator, so times use a 12-hour
        // clock.
        add("en-US", us, "h:mm:ss tt", "3/5/2024", "2024-03-05");
        add("en-US, two digits", us, "h:mm:ss tt", "11/20/2026", "2026-11-20");
        add("en-US, month 12 day 9", us, "h:mm:ss tt", "12/9/2024", "2024-12-09");
        add("en-US with a time", us, "h:mm:ss tt", "3/5/2024 2:05:09 PM", "2024-03-05");
        add("en-US with a time, two digits", us, "h:mm:ss tt", "11/20/2026 12:05:09 AM", "2026-11-20");
        add("en-US, month 13", us, "h:mm:ss tt", "13/5/2024", note("13/5/2024", us));
        add("en-US, 30 February", us, "h:mm:ss tt", "2/30/2024", note("2/30/2024", us));
        // Hour 13 with PM is refused under a 12-hour picture.
        add("en-US, hour 13 of 12", us, "h:mm:ss tt", "3/5/2024 13:05:09 PM", note("3/5/2024 13:05:09 PM", us));
        // The two fixed forms are still read whatever the picture: ISO and day.month.year both
        // work under the US picture.
        add("en-US, year-month-day still read", us, "h:mm:ss tt", "2024-03-05", "2024-03-05");
        add("en-US, day.month.year still read", us, "h:mm:ss tt", "15.03.2024", "2024-03-15");
        add("en-GB", gb, "HH:mm:ss", "05/03/2024", "2024-03-05");
        add("en-GB with a time", gb, "HH:mm:ss", "05/03/2024 14:05:09", "2024-03-05");
        add("en-GB, 31 April", gb, "HH:mm:ss", "31/04/2024", note("31/04/2024", gb));
        // Rows named after other locales reuse the ro and gb pictures, because those locales write
        // dates the same way.
        add("de-DE, leap day", ro, "HH:mm:ss", "29.02.2024", "2024-02-29");
        add("de-DE, no 29 February 2023", ro, "HH:mm:ss", "29.02.2023", note("29.02.2023", ro));
        add("fr-FR", gb, "HH:mm:ss", "20/11/2026", "2026-11-20");
        add("hu-HU", hu, "H:mm:ss", "2024. 03. 05.", "2024-03-05");
        add("hu-HU with a time", hu, "H:mm:ss", "2024. 03. 05. 9:05:09", "2024-03-05");
        // Spaces that are part of the picture are required: the Hungarian text without them is
        // refused.
        add("hu-HU without its spaces", hu, "H:mm:ss", "2024.03.05.", note("2024.03.05.", hu));
        add("bg-BG", bg, "H:mm:ss", QString::fromUtf8("5.3.2024 \u0433."), "2024-03-05");
        // The long-time picture has its own quoted suffix, which must follow the time, after the
        // date's own suffix.
        add("bg-BG with a time", bg, QString::fromUtf8("H:mm:ss '\u0447.'"),
            QString::fromUtf8("5.3.2024 \u0433. 14:05:09 \u0447."), "2024-03-05");
        // The date's quoted literal must appear whole. Dropping its final dot makes the text a
        // non-date.
        add("bg-BG, text cut short", bg, "H:mm:ss", QString::fromUtf8("5.3.2024 \u0433"),
            note(QString::fromUtf8("5.3.2024 \u0433"), bg));
        add("nl-NL", nl, "H:mm:ss", "5-3-2024", "2024-03-05");
        add("nl-NL with a time", nl, "H:mm:ss", "15-12-2024 9:05:09", "2024-12-15");
        add("ISO", iso, "HH:mm:ss", "2024-03-05", "2024-03-05");
        add("ISO with a time", iso, "HH:mm:ss", "2024-03-05 14:05:09", "2024-03-05");
        add("dd-MMM-yy", "dd-MMM-yy", "HH:mm:ss", "05-Mar-24", "2024-03-05");
        // Month abbreviations are matched regardless of case, and the time after the date is still
        // dropped.
        add("dd-MMM-yy, other case", "dd-MMM-yy", "HH:mm:ss", "05-MAR-24 14:05:09", "2024-03-05");
        // Two-digit years fall in a 100-year window that ends at yearMax. With 2049, 24 becomes
        // 2024 and 50 becomes 1950. With 2029, 29 becomes 2029 and 30 becomes 1930.
        add("dd-MMM-yy, before the window", "dd-MMM-yy", "HH:mm:ss", "05-Mar-50", "1950-03-05");
        add("dd-MMM-yy, Romanian names", "dd-MMM-yy", "HH:mm:ss", "05-mai-24", "2024-05-05", "2049", romanianMonths);
        add("dd-MMM-yy, a name not given", "dd-MMM-yy", "HH:mm:ss", "05-May-24", note("05-May-24", "dd-MMM-yy"),
            "2049", romanianMonths);
        add("full month names, French", "d MMMM yyyy", "HH:mm:ss", QString::fromUtf8("5 f\u00e9vrier 2024"),
            "2024-02-05", "2049", frenchMonths);
        add("d/M/yy", "d/M/yy", "H:mm", "5/3/24", "2024-03-05");
        add("d/M/yy, window to 2029", "d/M/yy", "H:mm", "5/3/29", "2029-03-05", "2029");
        add("d/M/yy, after the window", "d/M/yy", "H:mm", "5/3/30", "1930-03-05", "2029");
        add("d/M/yy with a time", "d/M/yy", "H:mm", "5/3/24 9:05", "2024-03-05");
        // A "yy" picture accepts exactly two digits, so a four-digit year is refused under d/M/yy.
        add("d/M/yy, four-digit year", "d/M/yy", "H:mm", "5/3/2024", note("5/3/2024", "d/M/yy"));
        // A long picture with a weekday name and a full English month name is read down to the
        // date alone.
        add("weekday and month names", "dddd, MMMM d, yyyy", "h:mm:ss tt", "Tuesday, March 5, 2024", "2024-03-05");
        // With no picture, reading falls back to the two fixed forms, and any note lists those
        // forms instead of a picture.
        add("no picture: as ever", "", "", "15.03.2024", "2024-03-15");
        add("no picture: month/day/year not taken", "", "", "3/5/2024",
            note("3/5/2024", "zz.ll.aaaa sau aaaa-ll-zz"));
    }

    // The same text is given as both dates, so both date columns are checked against one expected
    // value. The settings go on the connection returned by vek(), and cleanup clears them
    // afterwards.
    void datesByPicture() {
        QFETCH(QString, picture);
        QFETCH(QString, longTime);
        QFETCH(QString, yearMax);
        QFETCH(QString, months);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        setDateForm(c().vek(), picture.toStdString(), longTime.toStdString(), yearMax.toStdString(),
                    months.toStdString());
        Collection col;
        col.dataAwb = text.toStdString();
        col.dataColectareRamburs = text.toStdString();
        QCOMPARE(c().logReport(dbf::toJson(std::vector{col})), std::string("1"));
        const testdb::Row r = row(col.awb);
        // An expected value counts as a date when it is 10 characters long with "-" at index 4,
        // like "2024-03-05". Every note is longer and starts with "Data AWB".
        const bool isDate = expected.size() == 10 && expected[4] == '-';
        QCOMPARE(q(r[8]), isDate ? expected : QString());
        QCOMPARE(q(r[9]), isDate ? expected : QString());
        // Both dates are read alike; the note names the form expected.
        const QString collectionNote = QString(expected).replace("Data AWB", "Data colectare ramburs");
        QCOMPARE(q(r[12]), isDate ? QString() : expected + "; " + collectionNote);
    }

    // Settings that cannot be read refuse the call: the program never sends
    // them, so they are a caller's mistake, not the report's.
    void refusesUnreadableDateSettings_data() {
        // The three rows hold a year maximum that is not all digits, an array of eleven names
        // instead of 24, and a plain word instead of an array literal.
        QTest::addColumn<QString>("yearMax");
        QTest::addColumn<QString>("months");
        QTest::addColumn<QString>("message");
        QTest::newRow("year maximum not a year") << "2O49" << "" << "Setarea wparvolen.an_maxim trebuie sa fie "
                                                                    "ultimul an scris cu doua cifre (ca 2049), nu \"2O49\"";
        QTest::newRow("eleven months") << "2049" << "{a,b,c,d,e,f,g,h,i,j,k}"
                                       << "Setarea wparvolen.luni trebuie sa dea cele 12 nume ale lunilor, apoi cele "
                                          "12 abrevieri, ca sir {...}, nu \"{a,b,c,d,e,f,g,h,i,j,k}\"";
        QTest::newRow("not an array") << "2049" << "ianuarie"
                                      << "Setarea wparvolen.luni trebuie sa dea cele 12 nume ale lunilor, apoi cele "
                                         "12 abrevieri, ca sir {...}, nu \"ianuarie\"";
    }

    void refusesUnreadableDateSettings() {
        QFETCH(QString, yearMax);
        QFETCH(QString, months);
        QFETCH(QString, message);
        // The picture uses month names and a two-digit year, and the message for each broken
        // setting is required to appear.
        setDateForm(c().vek(), "dd-MMM-yy", "HH:mm:ss", yearMax.toStdString(), months.toStdString());
        try {
            c().logReport(dbf::toJson(std::vector{Collection{}}));
            QFAIL("the call was not refused");
        } catch (const testdb::Error& e) {
            // The message only has to contain the expected text, not begin with it.
            QVERIFY2(QString::fromStdString(e.what()).contains(message), e.what());
        }
        // A refused call logs nothing, not even the one valid collection it was given.
        QCOMPARE(c().count("log_sameday_incasari"), 0L);
    }

    void aCollectionLoggedAgainIsUpdated_data() {
        QTest::addColumn<QString>("dataAwb");
        QTest::newRow("good date") << "15.03.2024";
        QTest::newRow("date that cannot be read") << "15.13.2024";
        QTest::newRow("no date") << "";
    }

    // Both collections are first logged with an unreadable amount. The second report then corrects
    // the amount, name and file name of the first one only. The count stays at 2, so the row was
    // updated rather than added, in each of the three AWB-date states.
    void aCollectionLoggedAgainIsUpdated() {
        QFETCH(QString, dataAwb);
        Collection first;
        first.dataAwb = dataAwb.toStdString();
        first.sumaRamburs = "abc";
        // other shares every value except its AWB. Because the table still holds two rows
        // afterwards, the second call must have left other's row in place.
        Collection other = first;
        other.awb = "OTHER";
        QCOMPARE(c().logReport(dbf::toJson(std::vector{first, other})), std::string("2"));
        Collection again = first;
        again.sumaRamburs = "150,00";
        again.numeDestinatar = "POPESCU I.";
        again.numeFisier = "corectat.xlsx";
        QCOMPARE(c().logReport(dbf::toJson(std::vector{again})), std::string("1"));
        QCOMPARE(c().count("log_sameday_incasari"), 2L);
        const testdb::Row r = row(first.awb);
        QCOMPARE(q(r[7]), QString("150.00"));
        QCOMPARE(q(r[1]), QString("POPESCU I."));
        QCOMPARE(q(r[11]), QString("corectat.xlsx"));
        // The amount's note is gone; only a date fault remains, if any.
        QVERIFY(!q(r[12]).contains("Suma ramburs"));
        // The note is cleared or rebuilt from the new values, so it is NULL only when the AWB date
        // was readable. With an unreadable or empty date, the date note remains.
        QCOMPARE(q(r[12]).isNull(), dataAwb == "15.03.2024");
    }

    // Logging the same report twice gives 6 rows and returns 6 each time. A collection is
    // identified by its AWB together with its AWB date, so the first AWB, given again on 1 April,
    // is a second row.
    void theSameReportTwiceLeavesOneRowPerCollection() {
        std::vector<Collection> report;
        for (int i = 0; i < 5; ++i) {
            Collection col;
            col.awb = "1ONBLN20000000" + std::to_string(i);
            // For i = 0 to 4 this gives 10.03.2024 to 14.03.2024.
            col.dataAwb = std::to_string(10 + i) + ".03.2024";
            report.push_back(col);
        }
        // The same AWB on another date is another collection.
        Collection sameAwbOtherDay = report[0];
        sameAwbOtherDay.dataAwb = "01.04.2024";
        report.push_back(sameAwbOtherDay);
        const std::string json = dbf::toJson(report);
        QCOMPARE(c().logReport(json), std::string("6"));
        QCOMPARE(c().logReport(json), std::string("6"));
        QCOMPARE(c().count("log_sameday_incasari"), 6L);
        QCOMPARE(c().count("log_sameday_incasari", "awb = '1ONBLN200000000'"), 2L);
    }

    // When one report holds the same collection twice, only one row is logged and the later
    // object's values win: the amount is 20, not 10.
    void aCollectionTwiceInOneReportKeepsTheLater() {
        Collection a;
        a.sumaRamburs = "10";
        Collection b = a;
        b.sumaRamburs = "20";
        QCOMPARE(c().logReport(dbf::toJson(std::vector{a, b})), std::string("1"));
        QCOMPARE(q(row(a.awb)[7]), QString("20"));
    }

    // After a receipt has been posted, logging again leaves the row's values as they are and only
    // records the differences as "old -> new". Values are compared by meaning: "100.5" equals
    // 100.50 and "2024-03-17" equals 17.03.2024, so neither yields a note. An unreadable amount
    // counts as different.
    void aCollectionWithItsReceiptKeepsItsValues_data() {
        QTest::addColumn<QString>("suma");
        QTest::addColumn<QString>("nume");
        QTest::addColumn<QString>("dataColectare");
        QTest::addColumn<QString>("expNote");  // null: err_ins_vek stays empty
        const QString prefix = "Incasarea are deja chitanta in VEK; valorile din log raman neschimbate. "
                               "Diferente in fisierul \"a doua oara.xlsx\": ";
        QTest::newRow("same values") << "100,50" << "POPESCU ION" << "17.03.2024" << QString();
        QTest::newRow("same amount written otherwise") << "100.5" << "POPESCU ION" << "2024-03-17" << QString();
        QTest::newRow("other amount") << "150" << "POPESCU ION" << "17.03.2024"
                                      << prefix + "Suma ramburs \"100.50\" -> \"150\"";
        QTest::newRow("other name and date") << "100,50" << "POPESCU IOAN" << "18.03.2024"
                                             << prefix + "Nume destinatar \"POPESCU ION\" -> \"POPESCU IOAN\"; "
                                                         "Data colectare ramburs \"17.03.2024\" -> \"18.03.2024\"";
        QTest::newRow("amount that cannot be read") << "o suta" << "POPESCU ION" << "17.03.2024"
                                                    << prefix + "Suma ramburs \"100.50\" -> \"o suta\"";
    }

    // The sequence is: log a collection, keep its data_log, post a receipt for it, then log it
    // again with changes. The row keeps its first name, amount, collection date and file name.
    // data_log does not change, and there is still exactly one Ch_INC document.
    void aCollectionWithItsReceiptKeepsItsValues() {
        QFETCH(QString, suma);
        QFETCH(QString, nume);
        QFETCH(QString, dataColectare);
        QFETCH(QString, expNote);
        Collection col;
        c().logReport(dbf::toJson(std::vector{col}));
        // data_log is read before the second call so the end of the test can show that call did
        // not touch it.
        const std::string loggedAt = *c().su().scalar("select data_log::text from log_sameday_incasari");
        c().post(std::string("ana"), col.awb, std::string("2024-03-15"));

        Collection again = col;
        again.sumaRamburs = suma.toStdString();
        again.numeDestinatar = nume.toStdString();
        again.dataColectareRamburs = dataColectare.toStdString();
        again.numeFisier = "a doua oara.xlsx";
        QCOMPARE(c().logReport(dbf::toJson(std::vector{again})), std::string("1"));
        const testdb::Row r = row(col.awb);
        QCOMPARE(q(r[1]), QString("POPESCU ION"));
        QCOMPARE(q(r[7]), QString("100.50"));
        QCOMPARE(q(r[9]), QString("2024-03-17"));
        QCOMPARE(q(r[11]), QString("Sameday martie.xlsx"));
        QCOMPARE(q(r[12]), expNote);
        QCOMPARE(*c().su().scalar("select data_log::text from log_sameday_incasari"), loggedAt);
        QCOMPARE(c().count("doc", "tip_doc = 'Ch_INC'"), 1L);
    }

    // One odd value in one object of a 1,000-object report: the report is
    // recorded, the odd value becomes a note (its column NULL when it cannot
    // be stored as it is) and the other 999 rows are as always.
    void oddValueInALargeReport_data() {
        QTest::addColumn<QString>("member");    // the member given the odd value
        QTest::addColumn<QString>("json");      // its value, as JSON text
        QTest::addColumn<QString>("column");    // the column to look at
        QTest::addColumn<QString>("expected");  // its value (null: NULL)
        QTest::addColumn<QString>("expNote");   // err_ins_vek (null: none)
        const QString N;
        const QString fits = " nu incape intr-o chitanta (cel mult 13 cifre inainte de virgula, cel putin 0,01)";
        // Notes cut long values to 60 characters followed by "...", and digits60 is that prefix
        // for an amount made only of nines.
        const QString digits60 = QString(60, '9');
        // Each kind of space is trimmed from both ends of the amount and the date without any
        // note: em space, thin space, ideographic space, line separator, no-break space and the
        // byte-order mark.
        for (const auto& [name, space] : {std::pair{"U+2003", u"\u2003"}, std::pair{"U+2009", u"\u2009"},
                                          std::pair{"U+3000", u"\u3000"}, std::pair{"U+2028", u"\u2028"},
                                          std::pair{"no-break space", u"\u00a0"}, std::pair{"U+FEFF", u"\ufeff"}}) {
            const QString sp = QString::fromUtf16(space);
            // addRow puts the space's label into the row name through %s, giving two rows for each
            // space.
            QTest::addRow("amount between %s", name) << "sumaRamburs" << "\"" + sp + "5,50" + sp + "\""
                                                    << "suma_ramburs" << "5.50" << N;
            QTest::addRow("date between %s", name) << "dataColectareRamburs" << "\"" + sp + "16.03.2024" + sp + "\""
                                                  << "data_colectare_ramburs" << "2024-03-16" << N;
        }
        // An AWB longer than 100 characters is not stored. The row is kept without an AWB, and the
        // note gives the length and the first 60 characters. An AWB of exactly 100 characters is
        // stored as given.
        QTest::newRow("AWB of 3000 characters")
            << "awb" << "\"" + QString(3000, 'A') + "\"" << "awb" << N
            << "AWB-ul are 3000 caractere, mai mult de 100; randul a fost inregistrat fara AWB: \"" + QString(60, 'A') +
                   "...\"";
        QTest::newRow("AWB of 100 characters") << "awb" << "\"" + QString(100, 'B') + "\"" << "awb"
                                               << QString(100, 'B') << N;
        // 200000 integer digits are far beyond the 13 allowed, so the column stays NULL and the
        // note shows only the first 60 digits.
        QTest::newRow("amount of 200000 digits") << "sumaRamburs" << "\"" + QString(200000, '9') + "\""
                                                 << "suma_ramburs" << N
                                                 << "Suma ramburs \"" + digits60 + "...\"" + fits;
        // The quoted value in the note is "0," followed by 58 zeros, which makes 60 characters
        // before the "...".
        QTest::newRow("amount of 20000 decimals") << "sumaRamburs" << "\"0," + QString(20000, '0') + "1\""
                                                  << "suma_ramburs" << N
                                                  << "Suma ramburs \"0," + QString(58, '0') + "...\"" + fits;
        // Exponents beyond the range of a double are reported as not fitting a receipt. They do
        // not refuse the report.
        QTest::newRow("amount 1e400") << "sumaRamburs" << "\"1e400\"" << "suma_ramburs" << N
                                      << "Suma ramburs \"1e400\"" + fits;
        QTest::newRow("amount 1e-400") << "sumaRamburs" << "\"1e-400\"" << "suma_ramburs" << N
                                       << "Suma ramburs \"1e-400\"" + fits;
        // 14 integer digits is one more than allowed. 9999999999999,99, with 13 integer digits and
        // two decimals, is the largest amount stored.
        QTest::newRow("amount of 14 digits") << "sumaRamburs" << "\"12345678901234\"" << "suma_ramburs" << N
                                             << "Suma ramburs \"12345678901234\"" + fits;
        QTest::newRow("largest amount") << "sumaRamburs" << "\"9999999999999,99\"" << "suma_ramburs"
                                        << "9999999999999.99" << N;
        // Zero and negative amounts are stored as given with a "not positive" note, unlike amounts
        // that cannot fit, which leave the column NULL.
        QTest::newRow("amount zero") << "sumaRamburs" << "\"0\"" << "suma_ramburs" << "0"
                                     << "Suma ramburs \"0\" nu este pozitiva";
        QTest::newRow("amount negative") << "sumaRamburs" << "\"-5\"" << "suma_ramburs" << "-5"
                                         << "Suma ramburs \"-5\" nu este pozitiva";
        // Three decimals are stored as written, and the note gives the receipt's rounded value:
        // 12.345 becomes 12.35.
        QTest::newRow("amount of 3 decimals") << "sumaRamburs" << "\"12,345\"" << "suma_ramburs" << "12.345"
                                              << "Suma ramburs \"12,345\" are mai mult de 2 zecimale; chitanta va "
                                                 "avea 12.35";
        QTest::newRow("\\u0000 in an address") << "adresaDestinatar" << "\"Str. A\\u0000B\"" << "adresa_destinatar"
                                               << QString::fromUtf16(u"Str. A\ufffdB")
                                               << "Adresa destinatar continea caracterul \\u0000, inlocuit cu U+FFFD";
        QTest::newRow("\\u0000 in the AWB") << "awb" << "\"\\u00001ONB\"" << "awb" << QString::fromUtf16(u"\ufffd1ONB")
                                            << "AWB continea caracterul \\u0000, inlocuit cu U+FFFD";
        QTest::newRow("the text \\u0000 (escaped backslash)") << "adresaDestinatar" << "\"a\\\\u0000\""
                                                              << "adresa_destinatar" << "a\\u0000" << N;
        // A member whose value is not a JSON string gets a "not a JSON text" note. For the AWB and
        // the amount, the value then counts as missing and a second note follows.
        QTest::newRow("object as AWB") << "awb" << "{\"nr\":\"1ONB\"}" << "awb" << N
                                       << "AWB nu este un text JSON, ci object; AWB lipsa";
        QTest::newRow("array as amount") << "sumaRamburs" << "[\"5\"]" << "suma_ramburs" << N
                                         << "Suma ramburs nu este un text JSON, ci array; Suma ramburs lipsa";
        // A null county is stored as an empty string, not NULL, with only the note about its type.
        QTest::newRow("null as county") << "judetDestinatar" << "null" << "judet_destinatar" << "" 
                                        << "Judet destinatar nu este un text JSON, ci null";
        // A string that looks like JSON is kept as plain text and never parsed.
        QTest::newRow("a string holding brackets is no object") << "adresaDestinatar" << "\"{bl. [A]}\""
                                                                << "adresa_destinatar" << "{bl. [A]}" << N;
    }

    // Builds a report of 1000 objects by hand. Object 500 carries a marker in the chosen member,
    // and the quoted marker is then swapped for raw JSON. The odd value can thus be a non-string
    // or contain escapes that toJson would not write.
    void oddValueInALargeReport() {
        QFETCH(QString, member);
        QFETCH(QString, json);
        QFETCH(QString, column);
        QFETCH(QString, expected);
        QFETCH(QString, expNote);
        std::string report = "[";
        for (int i = 1; i <= 1000; ++i) {
            Collection col;
            // Adding i to 100000000 gives nine-digit suffixes from 100000001 to 100001000, so each
            // AWB is distinct.
            col.awb = "1ONBLN" + std::to_string(100000000 + i);
            std::string object;
            if (i == 500) {
                col.numeDestinatar = "RANDUL CIUDAT";
                // The member's place holds a marker, replaced by the odd JSON value.
                const std::string marker = "@@odd@@";
                const std::string m = member.toStdString();
                if (m == "awb") col.awb = marker;
                if (m == "judetDestinatar") col.judetDestinatar = marker;
                if (m == "adresaDestinatar") col.adresaDestinatar = marker;
                if (m == "sumaRamburs") col.sumaRamburs = marker;
                if (m == "dataColectareRamburs") col.dataColectareRamburs = marker;
                object = dbf::toJson(col);
                // The length marker.size() + 2 covers the marker and its two quotes. This relies
                // on toJson writing the marker once and without escapes.
                object.replace(object.find("\"" + marker + "\""), marker.size() + 2, json.toStdString());
            } else {
                object = dbf::toJson(col);
            }
            report += (i > 1 ? "," : "") + object;
        }
        report += "]";
        try {
            // Catching the error turns a refusal into a failure that carries the server's message,
            // rather than an exception escaping the test.
            QCOMPARE(c().logReport(report), std::string("1000"));
        } catch (const testdb::Error& e) {
            QFAIL(qPrintable(QString("the report was refused: ") + e.what()));
        }
        QCOMPARE(c().count("log_sameday_incasari"), 1000L);
        // The 999 others, untouched by the odd one.
        QCOMPARE(*c().su().scalar("select count(*) || ' ' || sum(suma_ramburs) || ' ' || count(err_ins_vek) "
                                  "|| ' ' || count(distinct awb) from log_sameday_incasari "
                                  "where nume_destinatar = 'POPESCU ION' and data_awb = '2024-03-15' "
                                  "and data_colectare_ramburs = '2024-03-17'"),
                 std::string("999 100399.50 0 999"));
        // The odd row is found by its name because its AWB may be NULL or changed. The column to
        // read is inserted from the test data.
        const testdb::Row odd = c().su().exec("select " + column.toStdString() +
                                              "::text, err_ins_vek, data_awb::text from log_sameday_incasari "
                                              "where nume_destinatar = 'RANDUL CIUDAT'").at(0);
        QCOMPARE(q(odd[0]), expected);
        QCOMPARE(q(odd[1]), expNote);
        // The odd row's AWB date is still read, which shows that one bad member leaves the other
        // members alone.
        QCOMPARE(q(odd[2]), QString("2024-03-15"));
    }

    // Rows without an AWB are recorded one by one, never merged; the same
    // report taken again finds them instead of adding them again.
    void rowsWithoutAwbAreNotMerged() {
        std::vector<Collection> report;
        for (int i = 1; i <= 1000; ++i) {
            Collection col;
            // i % 250 == 0 holds for 250, 500, 750 and 1000, so four collections have no AWB.
            col.awb = i % 250 == 0 ? "" : "1ONBLN" + std::to_string(100000000 + i);
            col.numeDestinatar = "DESTINATAR " + std::to_string(i);
            report.push_back(col);
        }
        // report[249] is collection 250. Adding it again, and then twice without a date, gives
        // 1000 + 3 = 1003 rows, each logged separately.
        report.push_back(report[249]);  // the same row without AWB twice: two rows of the workbook
        Collection undated = report[249];
        undated.dataAwb = "";            // and that pair once more without a date
        report.push_back(undated);
        report.push_back(undated);
        const std::string json = dbf::toJson(report);
        QCOMPARE(c().logReport(json), std::string("1003"));
        QCOMPARE(c().count("log_sameday_incasari"), 1003L);
        // The name is compared as text, so "DESTINATAR 1000" sorts before "DESTINATAR 250". NULL
        // dates sort last in ascending order, so the undated rows of 250 come after its dated
        // ones.
        QCOMPARE(*c().su().scalar("select string_agg(nume_destinatar || ' ' || coalesce(data_awb::text, '-') || ': ' "
                                  "|| err_ins_vek, ' | ' order by nume_destinatar, data_awb) "
                                  "from log_sameday_incasari where awb is null"),
                 std::string("DESTINATAR 1000 2024-03-15: AWB lipsa | DESTINATAR 250 2024-03-15: AWB lipsa | "
                             "DESTINATAR 250 2024-03-15: AWB lipsa | DESTINATAR 250 -: AWB lipsa; Data AWB lipsa | "
                             "DESTINATAR 250 -: AWB lipsa; Data AWB lipsa | DESTINATAR 500 2024-03-15: AWB lipsa | "
                             "DESTINATAR 750 2024-03-15: AWB lipsa"));
        // Taken again, the report finds its rows without AWB instead of adding them.
        QCOMPARE(c().logReport(json), std::string("1003"));
        // The second run matches its rows without an AWB, identical pairs included, against those
        // already logged, so the count stays 1003.
        QCOMPARE(c().count("log_sameday_incasari"), 1003L);
    }

    // A collection logged without a readable AWB date (data_awb NULL, out of
    // any receipt's reach) is replaced when a later report gives it with a
    // readable one: by its AWB, or without AWB by all its other values. The
    // log then holds no undated copy. Texts that no date form reads.
    void undatedRowIsReplaced_data() {
        // Each row describes one scenario, and log is the expected final table with NULL shown as
        // "-", ordered by date with NULLs last, then by name.
        QTest::addColumn<QString>("awb");
        QTest::addColumn<QString>("unreadable");   // the first report's AWB date
        QTest::addColumn<QString>("laterName");    // nume_destinatar in the later report
        QTest::addColumn<bool>("posted");          // logged with its date and posted before
        QTest::addColumn<bool>("oneReport");       // both in one report, the undated first
        QTest::addColumn<QString>("log");          // awb data_awb nume_destinatar, " | " between rows
        const QString awb = "1ONBLN100000001", same = "POPESCU ION";
        const QString dated = awb + " 2024-03-15 " + same;
        // "31/31/2026" has no valid day or month in either order, so no picture or fixed form can
        // read it.
        QTest::newRow("31/31/2026") << awb << "31/31/2026" << same << false << false << dated;
        QTest::newRow("abc") << awb << "abc" << same << false << false << dated;
        QTest::newRow("empty") << awb << "" << same << false << false << dated;
        QTest::newRow("other values later") << awb << "31/31/2026" << "ALTUL" << false << false
                                            << awb + " 2024-03-15 ALTUL";
        // Here the dated collection was logged and posted first. The undated copy and the later
        // dated report still leave a single dated row.
        QTest::newRow("posted, then an undated copy") << awb << "31/31/2026" << same << true << false << dated;
        QTest::newRow("both in one report") << awb << "abc" << same << false << true << dated;
        // Without an AWB, a match needs every other value to be equal. With a different name, the
        // undated row stays and the dated one is added beside it.
        QTest::newRow("without AWB, the same values") << "" << "31/31/2026" << same << false << false
                                                      << "- 2024-03-15 " + same;
        QTest::newRow("without AWB, other values: another collection")
            << "" << "31/31/2026" << "ALTUL" << false << false << "- 2024-03-15 ALTUL | - - " + same;
    }

    // The later report always carries the readable default AWB date. posted and oneReport choose
    // whether a receipt exists first and whether the undated and dated versions arrive in one call
    // or two.
    void undatedRowIsReplaced() {
        QFETCH(QString, awb);
        QFETCH(QString, unreadable);
        QFETCH(QString, laterName);
        QFETCH(bool, posted);
        QFETCH(bool, oneReport);
        QFETCH(QString, log);
        Collection dated;
        dated.awb = awb.toStdString();
        Collection undated = dated;
        undated.dataAwb = unreadable.toStdString();
        Collection later = dated;
        later.numeDestinatar = laterName.toStdString();
        if (posted) {
            c().logReport(dbf::toJson(std::vector{dated}));
            c().post(std::string("ana"), dated.awb, std::string("2024-03-15"));
        }
        if (oneReport) {
            c().logReport(dbf::toJson(std::vector{undated, later}));
        } else {
            c().logReport(dbf::toJson(std::vector{undated}));
            // Between the two calls exactly one undated row exists, which shows the first report
            // did log it before it was replaced.
            QCOMPARE(c().count("log_sameday_incasari", "data_awb is null"), 1L);
            c().logReport(dbf::toJson(std::vector{later}));
        }
        QCOMPARE(q(c().su().scalar("select string_agg(coalesce(awb, '-') || ' ' || coalesce(data_awb::text, '-') "
                                   "|| ' ' || nume_destinatar, ' | ' order by data_awb nulls last, nume_destinatar) "
                                   "from log_sameday_incasari")),
                 log);
        // A receipt exists only in the posted case, so replacing an undated row neither posts a
        // receipt nor removes one.
        QCOMPARE(c().count("doc", "tip_doc = 'Ch_INC'"), posted ? 1L : 0L);
    }

    // A text beyond what the server takes in one call is refused before it
    // is read, naming its size and the limit; one at the limit is read.
    void refusesAnOversizedText() {
        // A text of exactly kLimit bytes, spaces between two brackets, is an empty array and
        // returns "0". Changing the last bracket to a space and appending "]" makes it kLimit + 1
        // = 134217729 bytes, which is refused.
        constexpr size_t kLimit = 134217728;  // db/README.md
        std::string text(kLimit, ' ');
        text.front() = '[';
        text.back() = ']';
        QCOMPARE(c().logReport(text), std::string("0"));
        text.back() = ' ';
        text += "]";
        try {
            c().logReport(text);
            QFAIL("the text was accepted");
        } catch (const testdb::Error& e) {
            QCOMPARE(QString::fromUtf8(e.what()),
                     QString("Lista incasarilor are 134217729 octeti, mai mult decat 134217728 cat primeste baza de "
                             "date intr-un apel; impartiti raportul in mai multe fisiere"));
            // SQLSTATE 54000 is PostgreSQL's program-limit-exceeded code, so callers can tell this
            // refusal apart from a JSON error.
            QCOMPARE(QString::fromStdString(e.sqlstate()), QString("54000"));
        }
    }

    // A report as the program writes it is read the quick way (the text cut
    // into objects); any other the general way. Both ways give the same rows,
    // notes and counts, or the same refusal: each text below is taken as it
    // is and again after a space (which the quick way never takes). "runs":
    // how often the text as it is is read: once when the quick way takes it
    // or it is not as the program writes it, twice when the quick way gave it
    // up and it was read again the general way (which says so at DEBUG).
    void quickAndGeneralReadingAgree_data() {
        QTest::addColumn<QString>("before");  // a report logged first ("" for none)
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("runs");
        // An object as the program writes it, one of its texts replaced.
        const auto object = [](const std::string& awb, const std::string& from = "", const std::string& to = "") {
            Collection c;
            c.awb = awb;
            std::string o = dbf::toJson(c);
            if (!from.empty()) o.replace(o.find(from), from.size(), to);
            return o;
        };
        const auto arr = [](std::initializer_list<std::string> objects) {
            std::string out = "[";
            // A comma goes before every object after the first, which the code detects by out
            // having grown past its opening "[".
            for (const auto& o : objects) out += (out.size() > 1 ? "," : "") + o;
            return QString::fromStdString(out + "]");
        };
        const std::string name = "\"numeDestinatar\":\"POPESCU ION\"";
        const QString N;
        QTest::newRow("as the program writes it")
            << N << arr({object("1ONBLNA"), object("1ONBLNB"), object("1ONBLNC")}) << 1;
        QTest::newRow("escapes in a value")
            << N << arr({object("1ONBLNA", name, R"("numeDestinatar":"A \"B\" \\ C\nD \u0103\/")"), object("1ONBLNB")})
            << 1;
        // These values contain what looks like the boundary between objects, or the end of the
        // array, inside a string. The quick way still reads them in one go (runs 1).
        QTest::newRow("the cut between objects inside a value")
            << N << arr({object("1ONBLNA", name, R"("numeDestinatar":"x\"},{\"awb\":\"y")"), object("1ONBLNB")})
            << 1;
        QTest::newRow("the end of the array inside a value")
            << N << arr({object("1ONBLNA", name, R"("numeDestinatar":"x\"}]")"), object("1ONBLNB")}) << 1;
        QTest::newRow("a quote ending the last value")
            << N << arr({object("1ONBLNA"), object("1ONBLNB", "Sameday martie.xlsx", R"(x.xlsx\")")}) << 1;
        // Here the last value ends with an escaped quote followed by "}]", so the text's tail
        // reads like the end of the array. The quick way gives up and the report is read again,
        // giving runs 2 with the same result.
        QTest::newRow("the end of the array ending the last value")
            << N << arr({object("1ONBLNA"), object("1ONBLNB", "Sameday martie.xlsx", R"(x\"}])")}) << 2;
        QTest::newRow("members in another order")
            << N << arr({"{\"awb\":\"1ONBLNA\",\"numeFisier\":\"f.xlsx\",\"numarColeteLivrate\":\"1\","
                         "\"dataColectareRamburs\":\"\",\"dataAwb\":\"15.03.2024\",\"sumaRamburs\":\"5\","
                         "\"referintaClient\":\"\",\"adresaRidicare\":\"\",\"adresaDestinatar\":\"\","
                         "\"orasDestinatar\":\"\",\"judetDestinatar\":\"\",\"numeDestinatar\":\"N\"}"})
            << 1;
        QTest::newRow("a member more") << N << arr({object("1ONBLNA", name, name + R"(,"extra":[1])")}) << 1;
        QTest::newRow("a number, a null and an object")
            << N << arr({object("1ONBLNA", name, R"("numeDestinatar":5)"),
                         object("1ONBLNB", name, R"("numeDestinatar":null)"),
                         object("1ONBLNC", name, R"("numeDestinatar":{"a":"b"})")})
            << 1;
        QTest::newRow("\\u0000 in a value") << N << arr({object("1ONBLNA", name, R"("numeDestinatar":"a\u0000b")")})
                                           << 1;
        {
            Collection blank;
            blank.awb = blank.numeDestinatar = blank.judetDestinatar = blank.orasDestinatar = "";
            blank.adresaDestinatar = blank.adresaRidicare = blank.referintaClient = blank.sumaRamburs = "";
            blank.dataAwb = blank.dataColectareRamburs = blank.numarColeteLivrate = "";
            QTest::newRow("a blank object last") << N << arr({object("1ONBLNA"), dbf::toJson(blank)}) << 1;
        }
        QTest::newRow("white space after the array") << N << arr({object("1ONBLNA")}) + "\n \t\r" << 1;
        QTest::newRow("white space inside") << N << arr({object("1ONBLNA", "\"awb\":\"", "\"awb\": \"")}) << 1;
        QTest::newRow("an AWB on two dates")
            << N << arr({object("1ONBLNA"), object("1ONBLNA", "15.03.2024", "16.03.2024")}) << 1;
        // A collection given twice in one report is read a second time the general way, as is one
        // logged before and given twice.
        QTest::newRow("a collection twice") << N << arr({object("1ONBLNA"), object("1ONBLNB"), object("1ONBLNA")})
                                            << 2;
        QTest::newRow("a collection logged, twice unchanged")
            << arr({object("1ONBLNA")}) << arr({object("1ONBLNA"), object("1ONBLNA")}) << 2;
        QTest::newRow("a collection logged, twice, changed the second time")
            << arr({object("1ONBLNA")}) << arr({object("1ONBLNA"), object("1ONBLNA", "100,50", "7")}) << 2;
        // Refused, whichever way.
        QTest::newRow("text after the array") << N << arr({object("1ONBLNA")}) + "x" << 2;
        QTest::newRow("two arrays joined as if one")
            << N << arr({object("1ONBLNA")}) + "\"},{\"awb\":\"" + arr({object("1ONBLNB")}).mid(9) << 2;
        QTest::newRow("no closing bracket") << N << arr({object("1ONBLNA")}).chopped(1) << 2;
        // A raw line feed inside a JSON string is invalid JSON, so both readings refuse it.
        QTest::newRow("a line feed inside a value") << N << arr({object("1ONBLNA", "POPESCU ION", "A\nB")}) << 2;
        QTest::newRow("an element not an object") << N << arr({object("1ONBLNA"), "5"}) << 2;
        QTest::newRow("a member missing") << N << arr({object("1ONBLNA"), "{\"awb\":\"1ONBLNB\"}"}) << 2;
    }

    // Each call to take resets the log, optionally logs before, and then runs the function on a
    // superuser connection inside a transaction. After a refusal it rolls back and begins a new
    // transaction so the log can still be read. The outcome holds the counts or the refusal, the
    // table without data_log, and the number of readings.
    void quickAndGeneralReadingAgree() {
        QFETCH(QString, before);
        QFETCH(QString, text);
        QFETCH(int, runs);
        struct Outcome {
            QString result;  // the function's counts, or the refusal
            QString rows;    // the log without data_log
            int runs = 1;    // readings of the report
        };
        const auto take = [&](const std::string& report) {
            c().reset();
            if (!before.isNull()) c().logReport(before.toStdString());
            Outcome o;
            testdb::Connection su = c().db().superuser();
            // o.runs starts at 1, and each DEBUG notice saying the report is read again adds one.
            // The general way never sends such a notice.
            PQsetNoticeReceiver(
                su.native(),
                [](void* counter, const PGresult* res) {
                    const char* message = PQresultErrorField(res, PG_DIAG_MESSAGE_PRIMARY);
                    if (message && std::string_view(message).starts_with("o_sameday_log_ins: raportul se citeste din nou"))
                        ++*static_cast<int*>(counter);
                },
                &o.runs);
            // Lowering client_min_messages to debug1 lets the function's DEBUG message reach the
            // client as a notice.
            su.exec("set client_min_messages = debug1");
            su.exec("begin");
            try {
                const testdb::Row r = su.exec("select * from o_sameday_log_ins($1)", {report}).at(0);
                // The first seven result columns are joined with spaces, so every count the
                // function returns must match.
                for (size_t i = 0; i < 7; ++i) o.result += q(r[i]) + ' ';
            } catch (const testdb::Error& e) {
                o.result = QString("refused: ") + e.what();
                su.exec("rollback");
                su.exec("begin");
            }
            o.rows = q(su.scalar(
                "select string_agg(concat_ws('|', awb, nume_destinatar, judet_destinatar, oras_destinatar, "
                "adresa_destinatar, adresa_ridicare, referinta_client, suma_ramburs, data_awb, "
                "data_colectare_ramburs, numar_colete_livrate, nume_fisier, err_ins_vek), ' / ' "
                "order by awb, data_awb, nume_destinatar) from log_sameday_incasari"));
            su.exec("commit");
            return o;
        };
        const Outcome asItIs = take(text.toStdString());
        // A leading space keeps the quick way from ever taking the text, so this reading always
        // goes the general way.
        const Outcome general = take(" " + text.toStdString());
        QCOMPARE(asItIs.result, general.result);
        QCOMPARE(asItIs.rows, general.rows);
        if (asItIs.result.startsWith("refused")) return;
        QVERIFY(!asItIs.rows.isEmpty());
        QCOMPARE(general.runs, 1);
        QCOMPARE(asItIs.runs, runs);
    }

    // The helpers of the logging statement stay part of it: no query runs
    // per collection (a helper the planner stopped inlining would run as a
    // query of its own for every value). Counted with auto_explain, which
    // reports every query the call runs, for 50 collections new and then
    // the same 50 again, read either way.
    void noQueryPerCollection_data() {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("picture");   // and the dates written by it
        QTest::addColumn<QString>("date");
        QTest::newRow("quick way") << "" << "" << "15.03.2024";
        QTest::newRow("general way") << " " << "" << "15.03.2024";
        QTest::newRow("by a picture") << "" << "M/d/yyyy" << "3/15/2024";
        QTest::newRow("by a picture, with a time") << "" << "M/d/yyyy" << "3/15/2024 2:05:09 PM";
        QTest::newRow("by month names") << "" << "dd-MMM-yy" << "15-Mar-24";
    }

    void noQueryPerCollection() {
        QFETCH(QString, prefix);
        QFETCH(QString, picture);
        QFETCH(QString, date);
        std::vector<Collection> report;
        for (int i = 0; i < 50; ++i) {
            Collection col;
            col.awb = "1ONBLN" + std::to_string(300000000 + i);
            col.dataAwb = date.toStdString();
            // Odd collections get an empty collection date, so both a read date and an absent date
            // are covered.
            col.dataColectareRamburs = i % 2 ? "" : date.toStdString();
            report.push_back(col);
        }
        const std::string json = prefix.toStdString() + dbf::toJson(report);
        testdb::Connection su = c().db().superuser();
        // The settings go on the superuser connection because that is the session the function
        // runs in here.
        setDateForm(su, picture.toStdString(), "h:mm:ss tt", "2049", "");
        int queries = 0;
        PQsetNoticeReceiver(
            su.native(),
            [](void* counter, const PGresult* res) {
                const char* message = PQresultErrorField(res, PG_DIAG_MESSAGE_PRIMARY);
                if (message && std::string_view(message).starts_with("duration:")) ++*static_cast<int*>(counter);
            },
            &queries);
        // auto_explain reports every statement it plans, each at notice level, with a message
        // starting "duration:". Nested statements include those run inside the function, so the
        // notice count is the number of queries.
        su.exec("load 'auto_explain'");
        su.exec("set auto_explain.log_min_duration = 0; set auto_explain.log_nested_statements = on; "
                "set auto_explain.log_level = notice");
        // The first take logs 50 new rows and the second finds the same 50. The count is reset
        // before each take, and each must stay between 2 and 14, far below one query per
        // collection.
        for (int take = 1; take <= 2; ++take) {
            queries = 0;
            QCOMPARE(*su.scalar("select randuri from o_sameday_log_ins($1)", {json}), std::string("50"));
            QVERIFY2(queries > 1 && queries < 15, qPrintable(QString("take %1: %2 queries").arg(take).arg(queries)));
        }
        // Every one of the 50 rows has 15 March 2024 and no note, whichever picture and way the
        // take used.
        QCOMPARE(c().count("log_sameday_incasari", "data_awb = '2024-03-15' and err_ins_vek is null"), 50L);
    }

    void parameterSentAsText() {
        // The parameter typed text (OID 25) resolves as well as an untyped one.
        Collection col;
        const std::string json = dbf::toJson(std::vector{col});
        // libpq is called directly so the parameter can be declared with type OID 25, which the
        // helpers do not do.
        const char* values[] = {json.c_str()};
        const unsigned int types[] = {25};
        PGresult* res = PQexecParams(c().vek().native(), "select * from o_sameday_log_ins($1)", 1, types,
                                     values, nullptr, nullptr, 0);
        const auto status = PQresultStatus(res);
        // The message is copied before PQclear frees the result that owns it, and the result is
        // freed before the assertion so a failure does not leak it.
        const std::string error = PQresultErrorMessage(res);
        PQclear(res);
        QVERIFY2(status == PGRES_TUPLES_OK, error.c_str());
        QCOMPARE(c().count("log_sameday_incasari"), 1L);
    }
};

// QTEST_GUILESS_MAIN generates main without a GUI application. The moc include is needed because a
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestSamedayLog)
#include "tst_sameday_log.moc"
