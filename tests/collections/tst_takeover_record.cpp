// The record of a take-over, without widgets: what collections::Takeover
// sets in the session reaches log_sameday_preluari (the user, the file's
// name, the SHA-256 of the file's bytes as the server computes it), and the
// status line it shows after the confirmation box, for a first take-over, a
// repeated one and a report with every kind of row.
#include "rules_fixture.h"

#include "log_ins_stand_in.h"

#include "collections/rules/takeover.h"
#include "collections/rules/takeover_record.h"
#include "error/error.h"
#include "xlsx/workbook.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <optional>

namespace {

const QString kWorkbooks = QStringLiteral(COLLECTIONS_WORKBOOKS);

}  // namespace

class TestTakeoverRecord : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        f_ = std::make_unique<rulestest::Fixture>("takeoverrecord");
        f_->su.exec("grant usage on schema public to vek;");
    }
    void init() {
        f_->su.exec("truncate log_sameday_incasari, log_sameday_preluari; delete from doc_fin; delete from doc;");
        f_->search(std::chrono::year{2024} / 1 / 1);
    }
    void cleanupTestCase() { f_.reset(); }

    void settingsReachTheRecord_data();
    void settingsReachTheRecord();
    void sameFileAgain_data();
    void sameFileAgain();
    void everyKindOfRow();
    void noRecordNoStatus();
    void aTryShowsWhatItWouldDo_data();
    void aTryShowsWhatItWouldDo();
    void callPlannedGenericallyAndSessionRestored_data();
    void callPlannedGenericallyAndSessionRestored();

private:
    // One take-over of path by user; the status line it left.
    std::string takeOver(const QString& path, const std::string& user);
    // good.xlsx taken over from path by ana, then its 103 posted; the file
    // gone, for another to take its place.
    void goodTakenOverThen103Posted(const QString& path);
    // The SHA-256 of the file's bytes, as PostgreSQL's sha256() computes it.
    std::string serverSha256(const QString& path);

    std::unique_ptr<rulestest::Fixture> f_;
    std::string warning_;   // the last take-over's warning box ("" when none)
};

std::string TestTakeoverRecord::takeOver(const QString& path, const std::string& user) {
    rulestest::RecordingScreen screen;
    screen.answer = path.toStdString();
    collections::Takeover(f_->log, f_->logIns, screen, user).run();
    // The designed box, or the warning when rows were noted; one of them.
    warning_ = screen.warned.empty() ? std::string() : screen.warned.front();
    const bool confirmed = screen.warned.empty() ? screen.informed == std::vector<std::string>{collections::kTakenOver}
                                                 : screen.informed.empty() && screen.warned.size() == 1;
    if (!confirmed || screen.statusNoted == screen.warned.empty()) return "(no confirmation box)";
    // The line is emptied when the previous workbook goes, and set after the box.
    if (!screen.statusAtBox.empty()) return "(status line at the box: " + screen.statusAtBox + ")";
    return screen.status;
}

void TestTakeoverRecord::goodTakenOverThen103Posted(const QString& path) {
    QVERIFY(QFile::copy(kWorkbooks + QStringLiteral("/good.xlsx"), path));
    takeOver(path, "ana");
    f_->su.exec("insert into doc (data_doc, tip_doc, nr_doc, val_mon, moneda, partener) "
                "values ('2024-03-16', 'Ch_INC', 'ONB240000000103', 10, 'RON', 'Ion Rus')");
    QVERIFY(QFile::remove(path));
}

std::string TestTakeoverRecord::serverSha256(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return "(unreadable)";
    const testdb::Value v =
        f_->su.scalar("select encode(sha256(decode($1, 'hex')), 'hex')", {file.readAll().toHex().toStdString()});
    return v.value_or("(null)");
}

void TestTakeoverRecord::settingsReachTheRecord_data() {
    QTest::addColumn<QString>("file");       // a test workbook
    QTest::addColumn<QString>("saveAs");     // the name it is taken over under, in a folder of its own
    QTest::addColumn<QString>("user");       // glUser; "" is recorded as NULL
    QTest::newRow("good report") << "good.xlsx" << "good.xlsx" << "ana";
    QTest::newRow("header only, a name with spaces and Romanian letters")
        << "header_only.xlsx" << "Încasări iunie 2024.XLSX" << "Ștefan";
    QTest::newRow("no user") << "other.xlsx" << "other.xlsx" << "";
}

void TestTakeoverRecord::settingsReachTheRecord() {
    QFETCH(QString, file);
    QFETCH(QString, saveAs);
    QFETCH(QString, user);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("Rapoarte")));
    const QString path = dir.filePath(QStringLiteral("Rapoarte/") + saveAs);
    QVERIFY(QFile::copy(kWorkbooks + QLatin1Char('/') + file, path));

    const std::string status = takeOver(path, user.toStdString());
    QVERIFY2(status.rfind("Preluare: ", 0) == 0, status.c_str());

    const testdb::Rows records =
        f_->su.exec("select utilizator, nume_fisier, sha256 from log_sameday_preluari");
    QCOMPARE(records.size(), size_t{1});
    const testdb::Value expectedUser = user.isEmpty() ? testdb::Value{} : testdb::Value{user.toStdString()};
    QCOMPARE(records[0][0], expectedUser);
    QCOMPARE(records[0][1], testdb::Value{saveAs.toStdString()});
    const std::string sha = serverSha256(path);
    QCOMPARE(sha.size(), size_t{64});
    QCOMPARE(records[0][2], testdb::Value{sha});
    QCOMPARE(collections::fileSha256(path.toStdString()), sha);
}

void TestTakeoverRecord::sameFileAgain_data() {
    QTest::addColumn<QString>("again");   // the name of the second take-over's file: the same bytes
    QTest::addColumn<QString>("counts");  // the second status line's counts
    QTest::newRow("the same file")
        << "good.xlsx"
        << "Preluare: 3 randuri - 0 noi, 0 actualizate, 3 neschimbate, 0 pastrate (deja importate), 0 cu nota; "
           "total 1.344,49";
    // The rows carry the file's name, so they change; the file is the same.
    QTest::newRow("a copy under another name")
        << "copie.xlsx"
        << "Preluare: 3 randuri - 0 noi, 3 actualizate, 0 neschimbate, 0 pastrate (deja importate), 0 cu nota; "
           "total 1.344,49";
}

void TestTakeoverRecord::sameFileAgain() {
    QFETCH(QString, again);
    QFETCH(QString, counts);
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("good.xlsx"));
    QVERIFY(QFile::copy(kWorkbooks + QStringLiteral("/good.xlsx"), first));
    const QString second = dir.filePath(again);
    if (second != first) QVERIFY(QFile::copy(first, second));

    QCOMPARE(takeOver(first, "ana"),
             std::string("Preluare: 3 randuri - 3 noi, 0 actualizate, 0 neschimbate, 0 pastrate (deja importate), "
                         "0 cu nota; total 1.344,49"));
    const std::string status = takeOver(second, "dan");

    // Recorded twice; the second line names the first take-over's time (kept
    // in UTC, shown in the session's time zone), in the regional form, and
    // its user.
    const testdb::Rows records = f_->su.exec(
        "select utilizator, to_char(data_preluare at time zone 'UTC', 'DD.MM.YYYY HH24:MI:SS') "
        "from log_sameday_preluari order by id");
    QCOMPARE(records.size(), size_t{2});
    QCOMPARE(records[1][0], testdb::Value{"dan"});
    QCOMPARE(status, counts.toStdString() + ". Acelasi fisier a fost preluat si pe " + *records[0][1] + " de ana.");
}

// A report with a row as it was, one changed, one posted and changed, and a
// new one whose date cannot be read: each count, in the singular.
void TestTakeoverRecord::everyKindOfRow() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("good.xlsx"));
    goodTakenOverThen103Posted(path);
    QVERIFY(QFile::copy(kWorkbooks + QStringLiteral("/mixed.xlsx"), path));

    QCOMPARE(takeOver(path, "ana"),
             std::string("Preluare: 4 randuri - 1 nou, 1 actualizat, 1 neschimbat, 1 pastrat (deja importat), "
                         "1 cu nota; total 1.365,75"));
    QCOMPARE(warning_, std::string("Fisierul Excel a fost preluat, dar 1 din 4 randuri are nota:\n"
                                   "- data AWB care nu se poate citi: 1\n"
                                   "Randurile fara data AWB nu pot fi importate in VEK: corectati data in fisier si "
                                   "preluati-l din nou, iar randurile se inlocuiesc.\n"
                                   "Randurile cu nota se vad cu un clic pe \"Cu nota\", deasupra listei, sau pe "
                                   "linia preluarii, sub ea."));
    QCOMPARE(f_->su.exec("select randuri, noi, actualizate, neschimbate, pastrate_postate, cu_nota, "
                         "suma_ramburs::text from log_sameday_preluari order by id desc limit 1"),
             testdb::Rows({{"4", "1", "1", "1", "1", "1", "1365.75"}}));
}

// A database whose logging function leaves no result row: the take-over is
// confirmed as ever, and the status line stays empty.
void TestTakeoverRecord::noRecordNoStatus() {
    f_->su.exec("alter function o_sameday_log_ins(text) rename to o_sameday_log_ins_real;");
    f_->su.exec(coltest::logInsStandIn("begin perform o_sameday_log_ins_real(pjsonincasramburs); return; end") +
                "; grant execute on function o_sameday_log_ins(text) to vek;");
    const std::string status = takeOver(kWorkbooks + QStringLiteral("/good.xlsx"), "ana");
    f_->su.exec("drop function o_sameday_log_ins(text);"
                "alter function o_sameday_log_ins_real(text) rename to o_sameday_log_ins;");
    QCOMPARE(status, std::string());
    QCOMPARE(f_->log.recordCount(), size_t{3});
}

// A try after a take-over of good.xlsx (103 posted since): what it shows,
// the same twice, with nothing recorded, the status line and the boxes left
// alone; then the take-over itself counts as the try said.
void TestTakeoverRecord::aTryShowsWhatItWouldDo_data() {
    QTest::addColumn<QString>("file");   // tried as good.xlsx
    QTest::addColumn<QString>("counts");
    QTest::addColumn<QString>("earlier");
    QTest::addColumn<QStringList>("noted");
    QTest::newRow("the same file again")
        << "good.xlsx"
        << "3 randuri - 0 noi, 0 actualizate, 3 neschimbate, 0 pastrate (deja importate), 0 cu nota; total 1.344,49"
        << "Acelasi fisier a fost preluat si pe %1 de ana.\nNiciun rand nu ar avea nota." << QStringList{};
    QTest::newRow("a changed report")
        << "mixed.xlsx"
        << "4 randuri - 1 nou, 1 actualizat, 1 neschimbat, 1 pastrat (deja importat), 1 cu nota; total 1.365,75"
        << "Fisierul nu a mai fost preluat.\nRandurile care ar avea nota (1):"
        << QStringList{"5|1ONB240000000104||20,25|Data AWB \"31.02.2024\" nu este o data (dd.MM.yyyy)"};
}

void TestTakeoverRecord::aTryShowsWhatItWouldDo() {
    QFETCH(QString, file);
    QFETCH(QString, counts);
    QFETCH(QString, earlier);
    QFETCH(QStringList, noted);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("good.xlsx"));
    goodTakenOverThen103Posted(path);
    QVERIFY(QFile::copy(kWorkbooks + QLatin1Char('/') + file, path));
    const std::string before = coltest::recordedState(f_->su);

    rulestest::RecordingScreen screen;
    screen.answer = path.toStdString();
    collections::Takeover(f_->log, f_->logIns, screen, "dan").runTrial();
    collections::Takeover(f_->log, f_->logIns, screen, "dan").runTrial();
    QCOMPARE(coltest::recordedState(f_->su), before);
    QCOMPARE(screen.trials.size(), size_t{2});
    QVERIFY(screen.informed.empty() && screen.warned.empty());
    QCOMPARE(screen.status, std::string("(the line of an earlier take-over)"));

    const auto shown = [](const collections::TakeoverTrial& t) {
        QStringList out{QString::fromStdString(collections::trialSummaryText(t, testsupport::romanianSettings()))};
        for (const collections::NotedRow& n : t.noted)
            out << QStringLiteral("%1|%2|%3|%4|%5")
                       .arg(n.sheetRow)
                       .arg(QString::fromStdString(n.awb), QString::fromStdString(n.dataAwb),
                            QString::fromStdString(n.suma), QString::fromStdString(n.nota));
        return out;
    };
    const QStringList first = shown(screen.trials[0]);
    QCOMPARE(shown(screen.trials[1]), first);
    const QString when = QString::fromStdString(*f_->su.scalar(
        "select to_char(data_preluare at time zone 'UTC', 'DD.MM.YYYY HH24:MI:SS') from log_sameday_preluari"));
    QCOMPARE(first.first(), QStringLiteral("Incercare: fisierul \"good.xlsx\" nu a fost preluat; nimic nu s-a "
                                           "inregistrat.\nPreluarea lui ar da: ") +
                                counts + QStringLiteral(".\n") + earlier.arg(when));
    QCOMPARE(first.mid(1), noted);

    QCOMPARE(takeOver(path, "dan").substr(0, 10 + static_cast<size_t>(counts.toUtf8().size())),
             "Preluare: " + counts.toStdString());
}

// The call is planned without its parameter's value (force_generic_plan, set
// with the record's settings), and the session is back to its own planning
// afterwards, whether the call recorded the report or was refused: the
// connection is held around the take-over, so the session outlives it.
void TestTakeoverRecord::callPlannedGenericallyAndSessionRestored_data() {
    QTest::addColumn<bool>("refused");
    QTest::newRow("recorded") << false;
    QTest::newRow("refused") << true;
}

void TestTakeoverRecord::callPlannedGenericallyAndSessionRestored() {
    QFETCH(bool, refused);
    f_->su.exec("create table plans_seen (mode text); grant insert on plans_seen to public;");
    f_->su.exec("alter function o_sameday_log_ins(text) rename to o_sameday_log_ins_real;");
    f_->su.exec(coltest::logInsStandIn(std::string("begin insert into plans_seen values "
                                                   "(current_setting('plan_cache_mode')); ") +
                                       (refused ? "raise exception 'Refuzat'; " : "") +
                                       "return query select * from o_sameday_log_ins_real(pjsonincasramburs); end") +
                "; grant execute on function o_sameday_log_ins(text) to vek;");
    std::string outcome;
    std::string sessionAfter;
    {
        db::Connection::Use held(f_->conVek);
        try {
            outcome = takeOver(kWorkbooks + QStringLiteral("/good.xlsx"), "ana");
        } catch (const wpv::Error& e) {
            outcome = e.what();
        }
        db::StoredFunction show("show", f_->conVek, "SELECT current_setting('plan_cache_mode')");
        show.execute();
        sessionAfter = show.resultValue(0, 0);
    }
    const testdb::Value seen = f_->su.scalar("select string_agg(mode, ',') from plans_seen");
    f_->su.exec("drop function o_sameday_log_ins(text);"
                "alter function o_sameday_log_ins_real(text) rename to o_sameday_log_ins; drop table plans_seen;");
    if (refused) {
        QVERIFY2(outcome.find("Refuzat") != std::string::npos, outcome.c_str());
        QCOMPARE(seen, testdb::Value{});  // the refusal undid the stand-in's row
    } else {
        QVERIFY2(outcome.rfind("Preluare: ", 0) == 0, outcome.c_str());
        QCOMPARE(seen, testdb::Value{"force_generic_plan"});
    }
    QCOMPARE(sessionAfter, std::string("auto"));
}

QTEST_MAIN(TestTakeoverRecord)
#include "tst_takeover_record.moc"
