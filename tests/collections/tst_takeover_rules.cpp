// The rules of the take-over without widgets: collections::Takeover against a
// company database of its own, the screen a recorder of what the take-over
// asks of it, in order. The window tests keep what only the window shows.
#include "rules_fixture.h"

#include "log_ins_stand_in.h"

#include "collections/report/collections_upload.h"
#include "collections/rules/takeover.h"
#include "error/error.h"
#include "xlsx/workbook.h"

#include <optional>
#include <vector>

#include <libpq-fe.h>

namespace {

const QString kWorkbooks = QStringLiteral(COLLECTIONS_WORKBOOKS);

// A pass-through wrapper, so that a test can put a failing one in its place.
const std::string kWrapper =
    coltest::logInsStandIn("begin return query select * from o_sameday_log_ins_real(pjsonincasramburs); end") +
    "; grant execute on function o_sameday_log_ins(text) to vek;";

// Records, in order, what the take-over asks of the window.
class RecordingScreen : public collections::TakeoverScreen {
public:
    std::optional<std::string> chooseFile() override {
        trace << QStringLiteral("dialog");
        return answer;
    }
    void clearWorkbook() override {
        trace << QStringLiteral("clear");
        workbook.reset();
    }
    const xlsx::Workbook& showWorkbook(std::unique_ptr<xlsx::Workbook> loaded) override {
        trace << QStringLiteral("workbook");
        workbook = std::move(loaded);
        return *workbook;
    }
    const xlsx::Sheet& showSheet(size_t index) override {
        trace << QStringLiteral("sheet %1").arg(index);
        return workbook->sheet(index);
    }
    void showInspection() override { trace << QStringLiteral("inspection"); }
    void inform(const std::string& text) override { trace << QStringLiteral("inform ") + QString::fromStdString(text); }
    void warn(const std::string& text) override { trace << QStringLiteral("warn ") + QString::fromStdString(text); }
    void showStatus(const std::string& text, bool noted) override {
        trace << (noted ? QStringLiteral("noted status ") : QStringLiteral("status ")) + QString::fromStdString(text);
    }
    void busy(bool on) override {
        depth += on ? 1 : -1;
        trace << (on ? QStringLiteral("busy") : QStringLiteral("idle"));
    }
    void showTrial(const collections::TakeoverTrial& trial) override {
        trace << QStringLiteral("trial %1 randuri").arg(trial.record.randuri);
    }

    std::optional<std::string> answer;
    QStringList trace;
    std::unique_ptr<xlsx::Workbook> workbook;
    int depth = 0;
};

}  // namespace

class TestTakeoverRules : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        f_ = std::make_unique<rulestest::Fixture>("takeoverrules");
        f_->su.exec("grant usage on schema public to vek;"
                    "alter function o_sameday_log_ins(text) rename to o_sameday_log_ins_real;");
    }
    void init() {
        f_->su.exec(kWrapper);
        f_->su.exec("truncate log_sameday_incasari;"
                    "insert into log_sameday_incasari (data_log, awb, data_awb) "
                    "values ('2024-03-20 07:08:09', '1ONB230000000001', '2024-02-01')");
        f_->log.close();
    }
    void cleanupTestCase() { f_.reset(); }

    void steps_data();
    void steps();
    void contextOfADatabaseError();
    void trialSteps_data();
    void trialSteps();

private:
    std::unique_ptr<rulestest::Fixture> f_;
};

void TestTakeoverRules::steps_data() {
    QTest::addColumn<bool>("searched");
    QTest::addColumn<QString>("file");        // in the test workbooks; "-": the dialog cancelled
    QTest::addColumn<QString>("breakIt");     // SQL run before the take-over
    QTest::addColumn<QString>("message");     // "": no failure; "*": the reader's own message
    QTest::addColumn<QStringList>("trace");
    QTest::addColumn<int>("logRows");         // rows the refreshed log query holds afterwards

    const QStringList loaded{"dialog", "clear", "status ", "busy", "workbook", "sheet 1", "idle"};
    const QStringList uploaded = loaded + QStringList{"busy", "idle"};
    // After the box, the record's counts in the status line.
    const auto done = [&uploaded](const char* status) {
        return uploaded + QStringList{"busy", "idle", "inform Fisierul Excel a fost preluat.",
                                      QStringLiteral("status ") + QLatin1String(status)};
    };
    const QStringList refused = uploaded + QStringList{"inspection"};

    QTest::newRow("log not searched") << false << "good.xlsx" << "" << "Apasati butonul \"Cauta\"" << QStringList{}
                                      << 0;
    QTest::newRow("dialog cancelled") << true << "-" << "" << "Nu s-a ales nici un fisier..."
                                      << QStringList{"dialog"} << 1;
    QTest::newRow("not .xlsx") << true << "good.xls" << "" << "Extensia fisier trebuie sa fie \"xlsx\""
                               << QStringList{"dialog"} << 1;
    QTest::newRow("not a workbook") << true << "not_a_workbook.xlsx" << "" << "*"
                                    << QStringList{"dialog", "clear", "status ", "busy", "idle"} << 1;
    QTest::newRow("one sheet only") << true << "one_sheet.xlsx" << ""
                                    << QString::fromLatin1(report::noSecondSheetMessage.data(),
                                                           report::noSecondSheetMessage.size())
                                    << QStringList{"dialog", "clear", "status ", "busy", "workbook", "idle"} << 1;
    QTest::newRow("header of column A") << true << "bad_header_a.xlsx" << ""
                                        << "Err -  Coloana A din fisier trebuie sa se numeasca \"AWB\"" << refused
                                        << 1;
    QTest::newRow("good report")
        << true << "good.xlsx" << "" << ""
        << done("Preluare: 3 randuri - 3 noi, 0 actualizate, 0 neschimbate, 0 pastrate (deja importate), "
                "0 cu nota; total 1.344,49")
        << 1 + 3;
    QTest::newRow("header only")
        << true << "header_only.xlsx" << "" << ""
        << done("Preluare: 0 randuri - 0 noi, 0 actualizate, 0 neschimbate, 0 pastrate (deja importate), "
                "0 cu nota; total 0,00")
        << 1;
    QTest::newRow("the function raises")
        << true << "good.xlsx"
        << QString::fromStdString(coltest::logInsStandIn(
               "begin raise exception 'Raportul nu a putut fi inregistrat: %', 'cod 7'; end"))
        << "Err - Raportul nu a putut fi inregistrat: cod 7" << refused << 1;
    QTest::newRow("no right to run it") << true << "good.xlsx"
                                        << "revoke execute on function o_sameday_log_ins(text) from vek, public"
                                        << "Err - permission denied for function o_sameday_log_ins" << refused << 1;
}

void TestTakeoverRules::steps() {
    QFETCH(bool, searched);
    QFETCH(QString, file);
    QFETCH(QString, breakIt);
    QFETCH(QString, message);
    QFETCH(QStringList, trace);
    QFETCH(int, logRows);

    if (searched) f_->search(std::chrono::year{2024} / 1 / 1);
    if (!breakIt.isEmpty()) f_->su.exec(breakIt.toStdString());
    RecordingScreen screen;
    if (file != QLatin1String("-")) screen.answer = (kWorkbooks + '/' + file).toStdString();

    QString raised;
    try {
        collections::Takeover(f_->log, f_->logIns, screen, "ana").run();
    } catch (const wpv::Error& e) {
        raised = QString::fromStdString(e.what());
        QVERIFY(!raised.isEmpty());
    }
    if (message == QLatin1String("*")) {
        QVERIFY2(!raised.isEmpty() && !raised.startsWith(QLatin1String("Err - ")), qPrintable(raised));
    } else {
        QCOMPARE(raised, message);
    }
    QCOMPARE(screen.trace, trace);
    QCOMPARE(screen.depth, 0);
    QCOMPARE(f_->log.active(), searched);
    if (searched) QCOMPARE(static_cast<int>(f_->log.recordCount()), logRows);
    // Whatever happened, the upload text is not kept after the take-over.
    QVERIFY(f_->logIns.paramByName(collections::LogInsCall::report.name).isNull());
    // Whatever happened, the database holds what the log query shows.
    QCOMPARE(f_->scalarInt("select count(*) from log_sameday_incasari"), static_cast<long long>(searched ? logRows : 1));
}

// A database error keeps, beside the message shown, what the server said of
// it: SQLSTATE and detail.
void TestTakeoverRules::contextOfADatabaseError() {
    f_->search(std::chrono::year{2024} / 1 / 1);
    f_->su.exec(coltest::logInsStandIn(
        "begin raise exception 'Raport refuzat' using errcode = 'VK001', detail = 'randul 7', hint = 'vezi AWB'; "
        "end"));
    RecordingScreen screen;
    screen.answer = (kWorkbooks + "/good.xlsx").toStdString();
    try {
        collections::Takeover(f_->log, f_->logIns, screen, "ana").run();
        QFAIL("the take-over went through a failing function");
    } catch (const wpv::Error& e) {
        QCOMPARE(std::string(e.what()), std::string("Err - Raport refuzat"));
        QCOMPARE(e.context().sqlstate, std::string("VK001"));
        QCOMPARE(e.context().detail, std::string("randul 7"));
        QCOMPARE(e.context().hint, std::string("vezi AWB"));
    }
    QCOMPARE(screen.trace.last(), QStringLiteral("inspection"));
}

// The try goes the take-over's way up to the logging call, with its
// failures, but needs no search and refreshes nothing; whatever happens, its
// transaction is ended and nothing is recorded (the connection is held
// around it, so that the session outlives it).
void TestTakeoverRules::trialSteps_data() {
    QTest::addColumn<QString>("file");        // in the test workbooks; "-": the dialog cancelled
    QTest::addColumn<QString>("breakIt");     // SQL run before the try
    QTest::addColumn<QString>("message");     // "": no failure
    QTest::addColumn<QStringList>("trace");
    QTest::addColumn<bool>("identityKept");   // no number of the record's identity drawn

    const QStringList loaded{"dialog", "clear", "busy", "workbook", "sheet 1", "idle"};
    const QStringList called = loaded + QStringList{"busy", "idle"};
    QTest::newRow("good report") << "good.xlsx" << "" << "" << called + QStringList{"trial 3 randuri"} << true;
    QTest::newRow("dialog cancelled") << "-" << "" << "Nu s-a ales nici un fisier..." << QStringList{"dialog"}
                                      << true;
    QTest::newRow("header of column A") << "bad_header_a.xlsx" << ""
                                        << "Err -  Coloana A din fisier trebuie sa se numeasca \"AWB\""
                                        << called + QStringList{"inspection"} << true;
    QTest::newRow("the function raises")
        << "good.xlsx"
        << QString::fromStdString(coltest::logInsStandIn(
               "begin raise exception 'Raportul nu a putut fi inregistrat: %', 'cod 7'; end"))
        << "Err - Raportul nu a putut fi inregistrat: cod 7" << called + QStringList{"inspection"} << true;
    // An earlier release's function takes the report over and records it
    // (its identity draws a number): the rollback undoes the rest, and the
    // try is refused.
    QTest::newRow("a function that knows no try")
        << "good.xlsx"
        << QString::fromStdString(coltest::logInsStandIn(
               "begin perform set_config('wparvolen.incercare', '', true); "
               "return query select * from o_sameday_log_ins_real(pjsonincasramburs); end"))
        << QStringLiteral("Err - ") + QLatin1String(collections::kTrialUnsupported)
        << called + QStringList{"inspection"} << false;
}

void TestTakeoverRules::trialSteps() {
    QFETCH(QString, file);
    QFETCH(QString, breakIt);
    QFETCH(QString, message);
    QFETCH(QStringList, trace);
    QFETCH(bool, identityKept);

    if (!breakIt.isEmpty()) f_->su.exec(breakIt.toStdString());
    const std::string before = coltest::recordedState(f_->su, false);
    const std::string withIdentity = coltest::recordedState(f_->su);
    RecordingScreen screen;
    if (file != QLatin1String("-")) screen.answer = (kWorkbooks + '/' + file).toStdString();

    db::Connection::Use held(f_->conVek);
    QString raised;
    try {
        collections::Takeover(f_->log, f_->logIns, screen, "ana").runTrial();
    } catch (const wpv::Error& e) {
        raised = QString::fromStdString(e.what());
    }
    QCOMPARE(raised, message);
    QCOMPARE(screen.trace, trace);
    QCOMPARE(screen.depth, 0);
    QVERIFY(!f_->log.active());
    QVERIFY(f_->logIns.paramByName(collections::LogInsCall::report.name).isNull());
    // The session is out of the try's transaction and back to its settings.
    QCOMPARE(PQtransactionStatus(held.native()), PQTRANS_IDLE);
    db::StoredFunction after("after", f_->conVek, "SELECT coalesce(current_setting('wparvolen.incercare', true), '')");
    after.execute();
    QCOMPARE(after.resultValue(0, 0), std::string());
    QCOMPARE(coltest::recordedState(f_->su, false), before);
    QCOMPARE(coltest::recordedState(f_->su) == withIdentity, identityKept);
}

QTEST_MAIN(TestTakeoverRules)
#include "tst_takeover_rules.moc"
