// The record of every take-over: o_sameday_log_ins, called as the account
// vek, returns the counts of the report and writes them to
// log_sameday_preluari in the same transaction as the log rows, with the
// user, file and SHA-256 that the session settings give.
#include <QTest>

#include "collections_fixture.h"

using dbf::Collection;
using dbf::q;

namespace {

// The result row, in the function's order of columns.
const char* const kCall = "select randuri, noi, actualizate, neschimbate, pastrate_postate, cu_nota, suma_ramburs, "
                          "preluat_anterior_la, preluat_anterior_de from o_sameday_log_ins($1)";

// The session settings as the program sets them, in one statement.
void setTakeOver(testdb::Connection& con, const testdb::Value& user, const testdb::Value& file,
                 const testdb::Value& sha256) {
    con.exec("select set_config('wparvolen.utilizator', $1, false), set_config('wparvolen.fisier', $2, false), "
             "set_config('wparvolen.sha256', $3, false)",
             {user, file, sha256});
}

// A collection of 15.03.2024 with its own AWB and amount.
Collection collection(const std::string& awb, const std::string& amount = "100,50") {
    Collection c;
    c.awb = awb;
    c.sumaRamburs = amount;
    return c;
}

// 1ONBLNU, whose AWB date cannot be read.
Collection undatedCollection() {
    Collection c = collection("1ONBLNU");
    c.dataAwb = "15.13.2024";
    return c;
}

// A collection without AWB, told apart by its consignee.
Collection withoutAwb(const std::string& consignee) {
    Collection c = collection("");
    c.numeDestinatar = consignee;
    return c;
}

Collection blankRow() {
    Collection b;
    b.awb = b.numeDestinatar = b.judetDestinatar = b.orasDestinatar = b.adresaDestinatar = "";
    b.adresaRidicare = b.referintaClient = b.sumaRamburs = b.dataAwb = b.dataColectareRamburs = "";
    b.numarColeteLivrate = "";
    return b;
}

using Report = std::vector<Collection>;

}  // namespace

Q_DECLARE_METATYPE(Report)

class TestSamedayRecord : public QObject {
    Q_OBJECT

    std::unique_ptr<dbf::Company> company_;
    dbf::Company& c() { return *company_; }

    // The first seven columns of the result, joined by spaces.
    static QString counts(const testdb::Row& r) {
        QStringList out;
        for (size_t i = 0; i < 7; ++i) out << q(r[i]);
        return out.join(' ');
    }

    long records() { return c().count("log_sameday_preluari"); }

private slots:
    void initTestCase() { company_ = std::make_unique<dbf::Company>("samedayrecord"); }
    void cleanupTestCase() { company_.reset(); }
    void init() { c().reset(); }

    // A log prepared by the report "before", the AWBs of "posted" posted,
    // then the report "between" taken over (when it holds any), then "report"
    // taken over "times" times: the counts of its last take-over, returned
    // and recorded.
    void counts_data() {
        QTest::addColumn<Report>("before");
        QTest::addColumn<QStringList>("posted");
        QTest::addColumn<Report>("between");
        QTest::addColumn<Report>("report");
        QTest::addColumn<int>("times");
        // randuri noi actualizate neschimbate pastrate_postate cu_nota suma_ramburs
        QTest::addColumn<QString>("expected");

        const Collection a = collection("1ONBLNA"), b = collection("1ONBLNB"), cc = collection("1ONBLNC"),
                         d = collection("1ONBLND"), e = collection("1ONBLNE");
        const Collection undated = undatedCollection();
        const Collection noAwb1 = withoutAwb("FARA AWB 1"), noAwb2 = withoutAwb("FARA AWB 2");

        QTest::newRow("all new, one noted") << Report{} << QStringList{} << Report{}
                                            << Report{collection("N1", "10"), collection("N2", "x")} << 1
                                            << "2 2 0 0 0 1 10";
        // N1, N2 new (N2's amount unreadable: a note, counted 0); A changed;
        // B the same; C posted and changed: kept; D posted, the same; E twice
        // in the report (the note of the repeat changes its row); a blank row
        // passed over.
        QTest::newRow("new, updated, unchanged, posted and changed, noted")
            << Report{a, b, cc, d, e} << QStringList{"1ONBLNC", "1ONBLND"} << Report{}
            << Report{collection("N1", "10"), collection("N2", "x"), collection("1ONBLNA", "150"), b,
                      collection("1ONBLNC", "999"), d, e, blankRow(), e}
            << 1 << "7 2 2 2 1 2 1460.50";
        QTest::newRow("the same report again")
            << Report{a, b, undated, noAwb1, noAwb2} << QStringList{} << Report{}
            << Report{a, b, undated, noAwb1, noAwb2} << 1
            << "5 0 0 5 0 3 502.50";
        QTest::newRow("undated and without AWB, changed")
            << Report{undated, noAwb1} << QStringList{} << Report{}
            << Report{[&] { Collection n = undated; n.sumaRamburs = "7"; return n; }(),
                      [&] { Collection n = noAwb1; n.sumaRamburs = "7"; return n; }()}
            << 1 << "2 1 1 0 0 2 14";
        // The undated row goes; the dated one counts as new.
        QTest::newRow("undated, then with its date") << Report{undated} << QStringList{} << Report{}
                                                     << Report{collection("1ONBLNU")} << 1 << "1 1 0 0 0 0 100.50";
        QTest::newRow("posted, changed, taken over twice") << Report{cc} << QStringList{"1ONBLNC"} << Report{}
                                                           << Report{collection("1ONBLNC", "999")} << 2
                                                           << "1 0 0 0 1 0 999";
        QTest::newRow("posted, taken over with its values")
            << Report{cc} << QStringList{"1ONBLNC"} << Report{} << Report{cc} << 1 << "1 0 0 1 0 0 100.50";
        // Its note from the changed report stays; its values are the same.
        QTest::newRow("posted, changed, then taken over with its values")
            << Report{cc} << QStringList{"1ONBLNC"} << Report{collection("1ONBLNC", "999")} << Report{cc} << 1
            << "1 0 0 1 0 0 100.50";
        QTest::newRow("empty report") << Report{a} << QStringList{} << Report{} << Report{} << 1
                                      << "0 0 0 0 0 0 0";
        QTest::newRow("only blank rows") << Report{} << QStringList{} << Report{} << Report{blankRow(), blankRow()}
                                         << 1
                                         << "0 0 0 0 0 0 0";
        // The largest amounts a receipt holds: the sum still fits the record.
        Report largest;
        for (int i = 0; i < 200; ++i) largest.push_back(collection("1ONBLNL" + std::to_string(i), "9999999999999,99"));
        QTest::newRow("200 of the largest amount") << Report{} << QStringList{} << Report{} << largest << 1
                                                   << "200 200 0 0 0 0 1999999999999998.00";
    }

    void counts() {
        QFETCH(Report, before);
        QFETCH(QStringList, posted);
        QFETCH(Report, between);
        QFETCH(Report, report);
        QFETCH(int, times);
        QFETCH(QString, expected);
        if (!before.empty()) c().logReport(dbf::toJson(before));
        for (const QString& awb : posted) c().post(std::string("ana"), awb.toStdString(), std::string("2024-03-15"));
        if (!between.empty()) c().logReport(dbf::toJson(between));

        testdb::Rows result;
        for (int i = 0; i < times; ++i) result = c().vek().exec(kCall, {dbf::toJson(report)});
        QCOMPARE(result.size(), size_t{1});
        QCOMPARE(counts(result[0]), expected);
        const QStringList n = expected.split(' ');
        QCOMPARE(n[1].toInt() + n[2].toInt() + n[3].toInt() + n[4].toInt(), n[0].toInt());

        // Recorded as returned, one record per call.
        QCOMPARE(records(), static_cast<long>(times + (before.empty() ? 0 : 1) + (between.empty() ? 0 : 1)));
        const testdb::Row rec = c().su().exec(
            "select randuri, noi, actualizate, neschimbate, pastrate_postate, cu_nota, suma_ramburs = $1::numeric "
            "from log_sameday_preluari order by id desc limit 1",
            {dbf::v(n[6])}).at(0);
        QStringList got;
        for (size_t i = 0; i < 6; ++i) got << q(rec[i]);
        QCOMPARE(got.join(' '), QStringList(n.mid(0, 6)).join(' '));
        QCOMPARE(q(rec[6]), QString("t"));
        // The posted collection keeps its receipt's values.
        if (posted.contains("1ONBLNC")) {
            QCOMPARE(*c().su().scalar("select suma_ramburs::text from log_sameday_incasari where awb = '1ONBLNC'"),
                     std::string("100.50"));
        }
    }

    // The kinds of the report's notes, "kind: collections" one a line, the
    // most frequent first (ties in the order of the list); NULL without a
    // note. A collection with two notes counts under both kinds.
    void kindsOfNote_data() {
        QTest::addColumn<Report>("report");
        QTest::addColumn<QString>("kinds");
        auto with = [](const std::string& awb, auto change) {
            Collection c = collection(awb);
            change(c);
            return c;
        };
        const Collection badDate = with("D1", [](Collection& c) { c.dataAwb = "31/31/2026"; });
        const Collection noDate = with("D2", [](Collection& c) { c.dataAwb = ""; });
        const Collection badAmountAndDate = with("D3", [](Collection& c) {
            c.dataAwb = "abc";
            c.sumaRamburs = "x";
        });
        QTest::newRow("no note") << Report{collection("A")} << QString();
        QTest::newRow("most frequent first")
            << Report{noDate, badDate, badAmountAndDate, collection("A")}
            << "data AWB care nu se poate citi: 2\ndata AWB lipsa: 1\nsuma ramburs care nu este un numar: 1";
        QTest::newRow("every other kind")
            << Report{with("", [](Collection&) {}), with(std::string(101, 'L'), [](Collection&) {}),
                      with("S1", [](Collection& c) { c.sumaRamburs = ""; }),
                      with("S2", [](Collection& c) { c.sumaRamburs = "1E20"; }),
                      with("S3", [](Collection& c) { c.sumaRamburs = "-5"; }),
                      with("S4", [](Collection& c) { c.sumaRamburs = "1,234"; }),
                      with("C1", [](Collection& c) { c.dataColectareRamburs = "31/31/2026"; }),
                      collection("R"), collection("R")}
            << "data colectare ramburs care nu se poate citi: 1\nAWB lipsa: 1\n"
               "AWB mai lung de 100 de caractere: 1\nAWB repetat in raport: 1\nsuma ramburs lipsa: 1\n"
               "suma ramburs care nu incape intr-o chitanta: 1\nsuma ramburs care nu este pozitiva: 1\n"
               "suma ramburs cu mai mult de 2 zecimale: 1";
    }

    void kindsOfNote() {
        QFETCH(Report, report);
        QFETCH(QString, kinds);
        QCOMPARE(q(c().vek().scalar("select tipuri_nota from o_sameday_log_ins($1)", {dbf::toJson(report)})), kinds);
    }

    // The program's settings reach the record; taking the same file (same
    // SHA-256) over again names the earlier take-over, whoever made it.
    void theSameFileTwice() {
        const std::string sha(64, 'a'), other(64, 'b');
        const std::string json = dbf::toJson(Report{collection("1ONBLN1"), collection("1ONBLN2")});
        testdb::Connection ana = c().db().vek();
        testdb::Connection dan = c().db().vek();

        setTakeOver(ana, std::string("ana"), std::string("Sameday martie.xlsx"), sha);
        const testdb::Row first = ana.exec(kCall, {json}).at(0);
        QVERIFY(!first[7] && !first[8]);
        setTakeOver(dan, std::string("dan"), std::string("copie.xlsx"), sha);
        const testdb::Row second = dan.exec(kCall, {json}).at(0);
        setTakeOver(ana, std::string("ana"), std::string("alt fisier.xlsx"), other);
        const testdb::Row third = ana.exec(kCall, {json}).at(0);
        setTakeOver(ana, std::string("ana"), std::string("Sameday martie.xlsx"), sha);
        const testdb::Row fourth = ana.exec(kCall, {json}).at(0);

        // The history as the program reads it, newest first.
        const testdb::Rows history = c().vek().exec(
            "SELECT (data_preluare AT TIME ZONE 'UTC')::timestamp AS data_preluare, utilizator, nume_fisier, randuri, noi, "
            "actualizate, neschimbate, pastrate_postate, cu_nota, suma_ramburs, sha256 FROM log_sameday_preluari "
            "ORDER BY id DESC");
        QCOMPARE(history.size(), size_t{4});
        auto line = [](const testdb::Row& r) {
            return QStringList{q(r[1]), q(r[2]), q(r[3]), q(r[4]), q(r[6]), q(r[9]), q(r[10]).left(4)}.join(' ');
        };
        QCOMPARE(line(history[0]), QString("ana Sameday martie.xlsx 2 0 2 201.00 aaaa"));
        QCOMPARE(line(history[1]), QString("ana alt fisier.xlsx 2 0 2 201.00 bbbb"));
        QCOMPARE(line(history[2]), QString("dan copie.xlsx 2 0 2 201.00 aaaa"));
        QCOMPARE(line(history[3]), QString("ana Sameday martie.xlsx 2 2 0 201.00 aaaa"));

        // The second names the first; the fourth the second (the latest
        // earlier one of that file), not the third (another file).
        QCOMPARE(q(second[7]), q(history[3][0]));
        QCOMPARE(q(second[8]), QString("ana"));
        QVERIFY(!third[7] && !third[8]);
        QCOMPARE(q(fourth[7]), q(history[2][0]));
        QCOMPARE(q(fourth[8]), QString("dan"));
    }

    // Without the settings (or with them empty) the take-over works and the
    // record leaves them NULL; a SHA-256 in capitals is recorded in small
    // letters.
    void settings_data() {
        QTest::addColumn<bool>("set");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("sha256");
        QTest::addColumn<QString>("expected");  // utilizator|nume_fisier|sha256, "-" for NULL
        const QString N;
        QTest::newRow("none set") << false << N << N << N << "-|-|-";
        QTest::newRow("all empty") << true << "" << "" << "" << "-|-|-";
        QTest::newRow("user and file only") << true << "ana" << "a.xlsx" << "" << "ana|a.xlsx|-";
        QTest::newRow("SHA-256 in capitals") << true << "ana" << "a.xlsx" << QString(64, 'F')
                                             << "ana|a.xlsx|" + QString(64, 'f');
    }

    void settings() {
        QFETCH(bool, set);
        QFETCH(QString, user);
        QFETCH(QString, file);
        QFETCH(QString, sha256);
        QFETCH(QString, expected);
        testdb::Connection vek = c().db().vek();
        if (set) setTakeOver(vek, dbf::v(user), dbf::v(file), dbf::v(sha256));
        const testdb::Row r = vek.exec(kCall, {dbf::toJson(Report{collection("1ONBLN1")})}).at(0);
        QCOMPARE(counts(r), QString("1 1 0 0 0 0 100.50"));
        QCOMPARE(*c().su().scalar("select concat_ws('|', coalesce(utilizator, '-'), coalesce(nume_fisier, '-'), "
                                  "coalesce(sha256, '-')) from log_sameday_preluari"),
                 expected.toStdString());
        QCOMPARE(c().count("log_sameday_incasari"), 1L);
    }

    // A call that fails records nothing: no log row and no record, and the
    // earlier record stays alone.
    void aFailingCallLeavesNoRecord_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sha256");
        QTest::addColumn<QString>("message");
        const QString good = QString::fromStdString(dbf::toJson(collection("1ONBLN9")));
        const QString sha(64, 'c');
        QTest::newRow("invalid JSON") << "[{\"awb\":" << sha << "Lista incasarilor nu este un text JSON valid:";
        QTest::newRow("not an array") << "{}" << sha << "Lista incasarilor trebuie sa fie un sir JSON de obiecte";
        QTest::newRow("an element not an object") << "[" + good + ",5]" << sha
                                                  << "Elementul 2 din lista incasarilor nu este un obiect JSON";
        QTest::newRow("a member missing") << "[{\"awb\":\"1\"}]" << sha
                                          << "Elementul 1 din lista incasarilor nu are membrul";
        QTest::newRow("SHA-256 not one") << "[" + good + "]" << "abc"
                                         << "Setarea wparvolen.sha256 trebuie sa fie amprenta SHA-256 a fisierului "
                                            "(64 de cifre hexazecimale), nu \"abc\"";
    }

    void aFailingCallLeavesNoRecord() {
        QFETCH(QString, text);
        QFETCH(QString, sha256);
        QFETCH(QString, message);
        testdb::Connection vek = c().db().vek();
        setTakeOver(vek, std::string("ana"), std::string("a.xlsx"), std::string(64, 'c'));
        vek.exec(kCall, {dbf::toJson(Report{collection("1ONBLN1")})});
        setTakeOver(vek, std::string("ana"), std::string("a.xlsx"), sha256.toStdString());
        try {
            vek.exec(kCall, {text.toStdString()});
            QFAIL("the call went through");
        } catch (const testdb::Error& e) {
            QVERIFY2(QString::fromUtf8(e.what()).startsWith(message), e.what());
        }
        QCOMPARE(records(), 1L);
        QCOMPARE(c().count("log_sameday_incasari"), 1L);
        // The session goes on: the next call names the one that was recorded.
        setTakeOver(vek, std::string("dan"), std::string("a.xlsx"), std::string(64, 'c'));
        QCOMPARE(q(vek.exec(kCall, {dbf::toJson(Report{collection("1ONBLN1")})}).at(0)[8]), QString("ana"));
        QCOMPARE(records(), 2L);
    }

    // The record keeps the server's clock in UTC and its order by the
    // sequence, whatever the sessions' time zones and transactions: a
    // workstation far ahead in its time zone (a), one whose transaction began
    // before another's take-over and recorded after it (b): the next
    // take-over of the file names b, and the history shows b, a, then the
    // first, each at the moment it was recorded.
    void recordedInUtcAndInOrder() {
        const std::string sha(64, 'd');
        const std::string json = dbf::toJson(Report{collection("1ONBLN1")});
        testdb::Connection first = c().db().vek();
        testdb::Connection ahead = c().db().vek();
        testdb::Connection late = c().db().vek();
        setTakeOver(first, std::string("ana"), std::string("f.xlsx"), sha);
        setTakeOver(ahead, std::string("kiri"), std::string("f.xlsx"), sha);
        setTakeOver(late, std::string("dan"), std::string("f.xlsx"), sha);
        ahead.exec("set timezone = 'Pacific/Kiritimati'");
        late.exec("begin");
        late.exec("select now()");   // its transaction starts before the others' take-overs
        first.exec(kCall, {json});
        ahead.exec(kCall, {json});
        late.exec(kCall, {json});
        late.exec("commit");
        setTakeOver(first, std::string("ana"), std::string("f.xlsx"), sha);
        const testdb::Row next = first.exec(kCall, {json}).at(0);
        QCOMPARE(q(next[8]), QString("dan"));
        // Every time within a minute of the server's UTC clock, in the order
        // of the records.
        QCOMPARE(*c().su().scalar(
                     "select string_agg(utilizator || ':' || (abs(extract(epoch from (now() at time zone 'UTC') - "
                     "data_preluare)) < 60)::text || ':' || in_order::text, ' ' order by id) "
                     "from (select p.*, data_preluare >= coalesce(lag(data_preluare) over (order by id), "
                     "data_preluare) as in_order from log_sameday_preluari p) as p"),
                 std::string("ana:true:true kiri:true:true dan:true:true ana:true:true"));
        // "Before" is shown in the caller's time zone.
        QCOMPARE(q(next[7]), q(c().su().scalar("select (data_preluare at time zone 'UTC')::timestamp::text "
                                               "from log_sameday_preluari where utilizator = 'dan'")));
    }

    // A take-over rolled back with its transaction leaves no record either.
    void aRolledBackTakeOverLeavesNoRecord() {
        testdb::Connection vek = c().db().vek();
        vek.exec("begin");
        vek.exec(kCall, {dbf::toJson(Report{collection("1ONBLN1")})});
        QCOMPARE(q(vek.scalar("select count(*) from log_sameday_preluari")), QString("1"));
        vek.exec("rollback");
        QCOMPARE(records(), 0L);
        QCOMPARE(c().count("log_sameday_incasari"), 0L);
    }

    // A try (wparvolen.incercare on, local to a transaction rolled back):
    // the same result row as the take-over made right after it, the noted
    // collections left in wparvolen.incercare_note, no record written even
    // inside the transaction, and afterwards the log, the record and the
    // record's identity as they were; tried twice, the same answer.
    void aTryRecordsNothing_data() {
        QTest::addColumn<Report>("before");
        QTest::addColumn<QStringList>("posted");
        QTest::addColumn<Report>("report");
        QTest::addColumn<QString>("expected");   // the counts, then "earlier" when the file was taken over before
        QTest::addColumn<QStringList>("noted");  // obiect|awb|data_awb|suma_ramburs|nota

        const Collection undated = undatedCollection(), noAwb = withoutAwb("FARA AWB");
        Collection noAwbChanged = noAwb;
        noAwbChanged.sumaRamburs = "7";
        const QString notANumber = "2|N2|2024-03-15||Suma ramburs \"x\" nu este un numar";
        QTest::newRow("nothing logged yet")
            << Report{} << QStringList{} << Report{collection("N1", "10"), collection("N2", "x")}
            << "2 2 0 0 0 1 10" << QStringList{notANumber};
        QTest::newRow("new, updated, unchanged, posted and changed")
            << Report{collection("1ONBLNA"), collection("1ONBLNB"), collection("1ONBLNC")}
            << QStringList{"1ONBLNC"}
            << Report{collection("N1", "10"), collection("N2", "x"), collection("1ONBLNA", "150"),
                      collection("1ONBLNB"), collection("1ONBLNC", "999")}
            << "5 2 1 1 1 1 1259.50 earlier" << QStringList{notANumber};
        // The undated row would go (its date now read); the one without AWB
        // would be logged again with its new amount.
        QTest::newRow("undated and without AWB")
            << Report{undated, noAwb} << QStringList{}
            << Report{collection("1ONBLNU"), noAwbChanged} << "2 2 0 0 0 1 107.50 earlier"
            << QStringList{"2||2024-03-15|7|AWB lipsa"};
    }

    void aTryRecordsNothing() {
        QFETCH(Report, before);
        QFETCH(QStringList, posted);
        QFETCH(Report, report);
        QFETCH(QString, expected);
        QFETCH(QStringList, noted);
        const std::string sha(64, 'e');
        testdb::Connection vek = c().db().vek();
        setTakeOver(vek, std::string("ana"), std::string("Sameday martie.xlsx"), sha);
        if (!before.empty()) vek.exec(kCall, {dbf::toJson(before)});
        for (const QString& awb : posted) c().post(std::string("ana"), awb.toStdString(), std::string("2024-03-15"));

        // The log, the record and the identity's next number, as text.
        const auto state = [this] {
            return *c().su().scalar(
                "select concat_ws(E'\\n', (select string_agg(l::text, E'\\n' order by l::text) "
                "from log_sameday_incasari l), (select string_agg(p::text, E'\\n' order by p.id) "
                "from log_sameday_preluari p), (select last_value || ' ' || is_called "
                "from log_sameday_preluari_id_seq))");
        };
        const std::string json = dbf::toJson(report);
        // The result, the records seen inside the transaction, the noted collections.
        const auto tryIt = [&]() -> QStringList {
            vek.exec("begin");
            vek.exec("select set_config('wparvolen.incercare', 'on', true)");
            const testdb::Row r = vek.exec(kCall, {json}).at(0);
            QStringList answer{counts(r) + (r[7] ? " earlier" : "")};
            answer << q(vek.scalar("select count(*) from log_sameday_preluari"));
            for (const testdb::Row& n : vek.exec(
                     "select concat_ws('|', n.obiect, coalesce(n.awb, ''), coalesce(n.data_awb::text, ''), "
                     "coalesce(n.suma_ramburs::text, ''), n.nota) "
                     "from json_to_recordset(current_setting('wparvolen.incercare_note')::json) "
                     "as n(obiect int, awb text, data_awb date, suma_ramburs numeric, nota text)"))
                answer << q(n[0]);
            vek.exec("rollback");
            return answer;
        };
        const std::string was = state();
        const QStringList first = tryIt();
        QCOMPARE(state(), was);
        QCOMPARE(tryIt(), first);
        QCOMPARE(state(), was);
        QCOMPARE(first.at(1), QString::number(records()));
        QCOMPARE(first.mid(2), noted);

        // The take-over itself answers as the try did, and names the same earlier one.
        const testdb::Row made = vek.exec(kCall, {json}).at(0);
        QCOMPARE(first.first(), expected);
        QCOMPARE(counts(made) + (made[7] ? " earlier" : ""), expected);
        QCOMPARE(records(), static_cast<long>(before.empty() ? 1 : 2));
    }
};

QTEST_GUILESS_MAIN(TestSamedayRecord)
#include "tst_sameday_record.moc"
