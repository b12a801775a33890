// Taking a take-over back: o_sameday_preluare_anulare, called as the account
// vek, gives the log exactly what it held before the take-over (every column
// of every row), or refuses and changes nothing; the record stays, marked.
#include <QRegularExpression>
#include <QTest>

#include "collections_fixture.h"

using dbf::Collection;
using dbf::q;

namespace {

using Report = std::vector<Collection>;

Collection collection(const std::string& awb, const std::string& amount = "100,50") {
    Collection c;
    c.awb = awb;
    c.sumaRamburs = amount;
    return c;
}

Collection withFile(Collection c, const std::string& file) {
    c.numeFisier = file;
    return c;
}

// A refusal with its times (dd.mm.yyyy hh:mm:ss, in the session's zone) as <ora>.
QString withoutTimes(const std::string& message) {
    static const QRegularExpression time(R"(\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d)");
    return QString::fromStdString(message).replace(time, "<ora>");
}

}  // namespace

Q_DECLARE_METATYPE(Report)

class TestSamedayTakeBack : public QObject {
    Q_OBJECT

    std::unique_ptr<dbf::Company> company_;
    dbf::Company& c() { return *company_; }

    // The file the take-overs record (the program's session setting).
    void setFile(const std::string& file) {
        c().vek().exec("select set_config('wparvolen.fisier', $1, false)", {file});
    }

    void post(const QStringList& awbs) {
        for (const QString& awb : awbs) c().post(std::string("ana"), awb.toStdString(), std::string("2024-03-15"));
    }

private slots:
    void initTestCase() { company_ = std::make_unique<dbf::Company>("samedaytakeback"); }
    void cleanupTestCase() { company_.reset(); }
    void init() { c().reset(); }

    // "before" taken over and "postedBefore" posted; then "report", the
    // take-over taken back "times" times, after "postedAfter" were posted and
    // "later" was taken over (and taken back first when "laterTakenBack").
    // "older": the take-over as a release without the journal left it.
    // The last take-back returns "result" ("sterse restaurate") or refuses
    // with "refusal". Taken back, the log is what it was before "report";
    // refused, what it was before the take-back.
    void takeBack_data() {
        QTest::addColumn<Report>("before");
        QTest::addColumn<QStringList>("postedBefore");
        QTest::addColumn<Report>("report");
        QTest::addColumn<QStringList>("postedAfter");
        QTest::addColumn<Report>("later");
        QTest::addColumn<bool>("laterTakenBack");
        QTest::addColumn<bool>("older");
        QTest::addColumn<int>("times");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("refusal");

        const Collection a = collection("1ONBLNA"), b = collection("1ONBLNB"), cc = collection("1ONBLNC");
        Collection undated = collection("1ONBLNU");
        undated.dataAwb = "15.13.2024";
        Collection noAwb = collection("");
        noAwb.numeDestinatar = "FARA AWB";
        Collection noAwbUndated = noAwb;
        noAwbUndated.dataAwb = "";
        const std::string file = "Sameday din nou.xlsx";

        QTest::newRow("created rows") << Report{} << QStringList{} << Report{a, b, noAwb, undated} << QStringList{}
                                      << Report{} << false << false << 1 << "4 0" << QString();
        // A and the undated row updated, B the same, C new.
        QTest::newRow("updated rows")
            << Report{a, b, undated} << QStringList{} << Report{collection("1ONBLNA", "7"), b,
                                                                withFile(undated, file), cc}
            << QStringList{} << Report{} << false << false << 1 << "1 2" << QString();
        // The undated rows replaced by their dated ones come back.
        QTest::newRow("undated rows replaced by dated ones")
            << Report{undated, noAwbUndated} << QStringList{} << Report{collection("1ONBLNU"), noAwb}
            << QStringList{} << Report{} << false << false << 1 << "2 2" << QString();
        // C had its receipt: the take-over only noted it; its note goes.
        QTest::newRow("posted before, only noted")
            << Report{cc} << QStringList{"1ONBLNC"} << Report{collection("1ONBLNC", "999")} << QStringList{}
            << Report{} << false << false << 1 << "0 1" << QString();
        QTest::newRow("posted since")
            << Report{a} << QStringList{} << Report{collection("1ONBLNA", "7"), b, cc}
            << QStringList{"1ONBLNC", "1ONBLNA"} << Report{} << false << false << 1 << QString()
            << "Preluarea nu poate fi anulata: incasarile AWB 1ONBLNA, 1ONBLNC au chitanta in VEK facuta dupa "
               "preluare";
        QTest::newRow("changed by a later take-over")
            << Report{} << QStringList{} << Report{a, b, noAwbUndated} << QStringList{}
            << Report{collection("1ONBLNB", "7"), a, noAwb} << false << false << 1
            << QString()
            << "Preluarea nu poate fi anulata: incasarile AWB 1ONBLNB, fara AWB au fost schimbate dupa ea de "
               "preluarea fisierului \"Sameday corectat.xlsx\" din <ora>; anulati intai preluarea aceea";
        QTest::newRow("the later take-over taken back first")
            << Report{} << QStringList{} << Report{a, b} << QStringList{}
            << Report{collection("1ONBLNB", "7"), cc} << true << false << 1 << "2 0" << QString();
        QTest::newRow("taken back twice")
            << Report{} << QStringList{} << Report{a} << QStringList{} << Report{} << false << false << 2 << QString()
            << "Preluarea fisierului \"Sameday martie.xlsx\" din <ora> a fost anulata deja, de ana la <ora>";
        QTest::newRow("a take-over of an older release")
            << Report{a} << QStringList{} << Report{collection("1ONBLNA", "7")} << QStringList{} << Report{} << false
            << true << 1 << QString()
            << "Preluarea fisierului \"Sameday martie.xlsx\" din <ora> a fost facuta de o versiune mai veche a "
               "programului, care nu pastra ce trebuie pentru anulare; nu poate fi anulata";
    }

    void takeBack() {
        QFETCH(Report, before);
        QFETCH(QStringList, postedBefore);
        QFETCH(Report, report);
        QFETCH(QStringList, postedAfter);
        QFETCH(Report, later);
        QFETCH(bool, laterTakenBack);
        QFETCH(bool, older);
        QFETCH(int, times);
        QFETCH(QString, result);
        QFETCH(QString, refusal);
        setFile("Sameday martie.xlsx");
        if (!before.empty()) c().logReport(dbf::toJson(before));
        post(postedBefore);
        const std::string logBefore = c().logState();
        c().logReport(dbf::toJson(report));
        const long id = c().lastRecord();
        if (older) {
            c().su().exec("delete from log_sameday_preluari_jurnal; update log_sameday_preluari set cu_jurnal = false");
        }
        post(postedAfter);
        if (!later.empty()) {
            setFile("Sameday corectat.xlsx");
            c().logReport(dbf::toJson(later));
            if (laterTakenBack) QCOMPARE(QString::fromStdString(c().takeBack(c().lastRecord())), QString("1 1"));
        }
        for (int i = 1; i < times; ++i) c().takeBack(id);
        const std::string logNow = c().logState();

        std::string got, error;
        try {
            got = c().takeBack(id);
        } catch (const testdb::Error& e) {
            error = e.what();
        }
        QCOMPARE(withoutTimes(error), refusal);
        QCOMPARE(QString::fromStdString(got), result);
        QCOMPARE(c().logState(), refusal.isEmpty() || times > 1 ? logBefore : logNow);
        // The record stays, marked when taken back (by whom and when).
        QCOMPARE(q(c().su().scalar("select utilizator_anulare || ' ' || (data_anulare is not null) "
                                   "from log_sameday_preluari where id = $1",
                                   {std::to_string(id)})),
                 refusal.isEmpty() || times > 1 ? QString("ana true") : QString());
    }
};

QTEST_GUILESS_MAIN(TestSamedayTakeBack)
#include "tst_sameday_takeback.moc"
