// The take-over of a courier workbook through the collections window, on the
// offscreen platform, over a company database cloned from the reference
// template. In the clone, o_sameday_log_ins is wrapped by a function that
// first keeps the text it was given (test_upload_calls), so the tests see
// exactly what reached the database and how often.
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTableView>
#include <QtTest>

#include "collections/report/collections_upload.h"
#include "collections/status/collection_status_view.h"
#include "collections/trial/u_fIncercarePreluare.h"
#include "grid/data_grid.h"
#include "log_ins_stand_in.h"
#include "regional/windows_picture.h"
#include "spreadsheet/spreadsheet_view.h"
#include "ui/boxes.h"
#include "window_fixture.h"
#include "regional/regional.h"
#include "xlsx/workbook.h"

#include <QTableWidget>
#include <QToolButton>

using coltest::Fixture;
using coltest::insertLog;

namespace {

const QString kWorkbooks = QStringLiteral(COLLECTIONS_WORKBOOKS);

QString workbook(const char* name) { return kWorkbooks + QLatin1Char('/') + QLatin1String(name); }

// A workstation's regional settings by its Windows pictures (a decimal point,
// English month names unless given).
regional::Settings workstation(const QString& shortDate, const QString& longTime,
                               const QStringList& abbreviatedMonths = {}) {
    regional::Settings s = testsupport::romanianSettings();
    s.decimalSeparator = ".";
    s.shortDateFormat = regional::formatFromWindowsPicture(shortDate.toStdString());
    s.longTimeFormat = regional::formatFromWindowsPicture(longTime.toStdString());
    for (qsizetype i = 0; i < abbreviatedMonths.size() && i < 12; ++i)
        s.abbreviatedMonthNames[static_cast<size_t>(i)] = abbreviatedMonths[i].toStdString();
    return s;
}

const std::string kWrapper =
    coltest::logInsStandIn("begin "
                           "insert into test_upload_calls (body) values (pjsonincasramburs); "
                           "return query select * from o_sameday_log_ins_real(pjsonincasramburs); "
                           "end") +
    "; grant execute on function o_sameday_log_ins(text) to vek;";

const QString kOk = QStringLiteral("I: Fisierul Excel a fost preluat.");

}  // namespace

class TestCollectionsTakeover : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void goodReport();
    void headerOnlySendsEmptyArray();
    void datesInTheWorkstationsForm_data();
    void datesInTheWorkstationsForm();
    void demoReportUnderUsSettings();
    void headerFailure_data();
    void headerFailure();
    void databaseError_data();
    void databaseError();
    void refreshFailureAfterTheCall();
    void queryNotOpen();
    void dialogCancelled();
    void extension_data();
    void extension();
    void unreadableWorkbook();
    void oneSheetWorkbook();
    void fileNameOfAPathInAFolder();
    void sameFileTwice();
    void panelAcrossFailureThenSuccess();
    void inchideAndClear();
    void noInputWhileBusy();
    void unreadableDatesWarnAndStayInSight();
    void trialThroughTheButton();

private:
    TfImportIncasariSameday& window() { return *f_->window; }
    // Opens the log from 2024-01-01 with one collection already in it.
    void searched();
    void takeOver(const QString& path) { f_->takeOver(path); }
    std::vector<std::string> uploads();
    long long logRows() { return f_->scalarInt("select count(*) from log_sameday_incasari"); }

    std::unique_ptr<Fixture> f_;
};

void TestCollectionsTakeover::initTestCase() {
    f_ = std::make_unique<Fixture>("coltakeover");
    f_->su.exec("create table test_upload_calls (n serial primary key, body text);"
                "grant usage on schema public to vek;"
                "alter function o_sameday_log_ins(text) rename to o_sameday_log_ins_real;");
    f_->su.exec(kWrapper);
}

void TestCollectionsTakeover::init() {
    f_->su.exec(kWrapper);
    f_->su.exec("truncate test_upload_calls; truncate log_sameday_incasari;");
    f_->begin();
}

void TestCollectionsTakeover::cleanup() { f_->end(); }

void TestCollectionsTakeover::cleanupTestCase() { f_.reset(); }

void TestCollectionsTakeover::searched() {
    f_->searchWithOneCollection();
    if (QTest::currentTestFailed()) return;
    QCOMPARE(window().cxGrid1->viewRowCount(), 1);
}

std::vector<std::string> TestCollectionsTakeover::uploads() {
    std::vector<std::string> out;
    for (const testdb::Row& r : f_->su.exec("select body from test_upload_calls order by n")) out.push_back(*r[0]);
    return out;
}

// ---------------------------------------------------------------------------

void TestCollectionsTakeover::goodReport() {
    searched();
    const QString path = workbook("good.xlsx");
    takeOver(path);
    QCOMPARE(f_->screen->texts(), QStringList({kOk}));
    QCOMPARE(f_->screen->dialogs, 1);

    // One call, with exactly what the report library makes of the sheet.
    const auto sent = uploads();
    QCOMPARE(sent.size(), size_t{1});
    const auto book = xlsx::Workbook::load(path.toStdString());
    QCOMPARE(sent[0], report::collectionsUpload(book->sheet(1), path.toStdString(), testsupport::romanianSettings()));
    QVERIFY(sent[0].find("\"dataAwb\":\"15.03.2024\"") != std::string::npos);
    QVERIFY(sent[0].find("\"sumaRamburs\":\"1234,5\"") != std::string::npos);

    // What the log holds now.
    const testdb::Rows rows = f_->su.exec(
        "select awb, nume_destinatar, judet_destinatar, adresa_destinatar, suma_ramburs::text, data_awb::text, "
        "data_colectare_ramburs::text, numar_colete_livrate, nume_fisier, err_ins_vek "
        "from log_sameday_incasari where awb like '1ONB24%' order by awb");
    const testdb::Rows expected = {
        {"1ONB240000000101", "Ana Pop", "ALBA", "Str. Unirii 1", "1234.5", "2024-03-15", "2024-03-18", "1",
         "good.xlsx", std::nullopt},
        {"1ONB240000000102", "Ștefan Țăran", "Cluj", "Str. Lungă 5\nbl. A", "99.99", "2024-03-16", "2024-03-19",
         "2", "good.xlsx", std::nullopt},
        {"1ONB240000000103", "Ion \"Nelu\" Rus", "Bihor", "Piata Unirii\\3", "10", "2024-03-16", "2024-03-20", "1",
         "good.xlsx", std::nullopt},
    };
    QCOMPARE(rows.size(), expected.size());
    for (size_t i = 0; i < rows.size(); ++i) QVERIFY2(rows[i] == expected[i], rows[i][0]->c_str());

    // The grid was refreshed; the panel stays hidden; the sheet is shown.
    QCOMPARE(window().cxGrid1->viewRowCount(), 4);
    QCOMPARE(window().dsLogSamedayIncasari.recordCount(), size_t{4});
    QVERIFY(!window().Panel1->isVisible());
    QVERIFY(window().dxSpreadSheet1->workbook() != nullptr);
    QCOMPARE(window().dxSpreadSheet1->activeSheet(), size_t{1});
    QCOMPARE(window().dxSpreadSheet1->activeSheetPtr()->name(), std::string("Incasari"));
}

void TestCollectionsTakeover::headerOnlySendsEmptyArray() {
    searched();
    takeOver(workbook("header_only.xlsx"));
    QCOMPARE(f_->screen->texts(), QStringList({kOk}));
    QCOMPARE(uploads(), std::vector<std::string>({"[]"}));
    QCOMPARE(logRows(), 1LL);
    QCOMPARE(window().cxGrid1->viewRowCount(), 1);
    QVERIFY(!window().Panel1->isVisible());
}

// dates.xlsx taken over under the short date of each kind of workstation:
// the cells travel in that form and every date is recorded.
void TestCollectionsTakeover::datesInTheWorkstationsForm_data() {
    QTest::addColumn<QString>("shortDate");
    QTest::addColumn<QString>("longTime");
    QTest::addColumn<QStringList>("months");   // abbreviated month names; none: English
    QTest::addColumn<QString>("firstDate");    // how the first AWB date travels
    const QStringList romanian = {"ian", "feb", "mar", "apr", "mai", "iun",
                                  "iul", "aug", "sep", "oct", "noi", "dec"};
    QTest::newRow("ro-RO") << "dd.MM.yyyy" << "HH:mm:ss" << QStringList() << "05.03.2024";
    QTest::newRow("en-US") << "M/d/yyyy" << "h:mm:ss tt" << QStringList() << "3/5/2024";
    QTest::newRow("en-GB") << "dd/MM/yyyy" << "HH:mm:ss" << QStringList() << "05/03/2024";
    QTest::newRow("de-DE") << "dd.MM.yyyy" << "HH:mm:ss" << QStringList() << "05.03.2024";
    QTest::newRow("fr-FR") << "dd/MM/yyyy" << "HH:mm:ss" << QStringList() << "05/03/2024";
    QTest::newRow("hu-HU") << "yyyy. MM. dd." << "H:mm:ss" << QStringList() << "2024. 03. 05.";
    QTest::newRow("bg-BG") << QString::fromUtf8("d.M.yyyy '\u0433.'") << QString::fromUtf8("H:mm:ss '\u0447.'")
                           << QStringList() << QString::fromUtf8("5.3.2024 \u0433.");
    QTest::newRow("nl-NL") << "d-M-yyyy" << "H:mm:ss" << QStringList() << "5-3-2024";
    QTest::newRow("ISO") << "yyyy-MM-dd" << "HH:mm:ss" << QStringList() << "2024-03-05";
    QTest::newRow("dd-MMM-yy, Romanian names") << "dd-MMM-yy" << "HH:mm:ss" << romanian << "05-mar-24";
    QTest::newRow("d/M/yy") << "d/M/yy" << "H:mm" << QStringList() << "5/3/24";
}

void TestCollectionsTakeover::datesInTheWorkstationsForm() {
    QFETCH(QString, shortDate);
    QFETCH(QString, longTime);
    QFETCH(QStringList, months);
    QFETCH(QString, firstDate);
    regional::setOverride(workstation(shortDate, longTime, months));
    searched();
    takeOver(workbook("dates.xlsx"));
    QCOMPARE(f_->screen->texts(), QStringList({kOk}));
    const auto sent = uploads();
    QCOMPARE(sent.size(), size_t{1});
    const std::string travels = "\"dataAwb\":\"" + firstDate.toStdString() + "\"";
    QVERIFY2(sent[0].find(travels) != std::string::npos, sent[0].c_str());

    const testdb::Rows rows = f_->su.exec(
        "select awb, data_awb::text, data_colectare_ramburs::text, err_ins_vek from log_sameday_incasari "
        "where awb like '1ONB2400000005%' order by awb");
    const testdb::Rows expected = {
        {"1ONB240000000501", "2024-03-05", "2024-03-07", std::nullopt},
        {"1ONB240000000502", "2024-11-20", "2024-12-01", std::nullopt},
        {"1ONB240000000503", "2024-12-09", "2025-01-02", std::nullopt},
    };
    QCOMPARE(rows.size(), expected.size());
    for (size_t i = 0; i < rows.size(); ++i)
        QVERIFY2(rows[i] == expected[i], qPrintable(QString::fromStdString(*rows[i][0] + " " + rows[i][1].value_or("NULL") +
                                                                           " " + rows[i][3].value_or(""))));
}

// The demo report taken over on a workstation with English (United States)
// settings records every collection with its dates, as under Romanian ones.
void TestCollectionsTakeover::demoReportUnderUsSettings() {
    const auto logged = [this] {
        return f_->su.exec("select awb, data_awb::text, data_colectare_ramburs::text, suma_ramburs::text, "
                           "err_ins_vek is null from log_sameday_incasari where nume_fisier = "
                           "'sameday-incasari-demo.xlsx' order by awb");
    };
    searched();
    takeOver(QStringLiteral(DEMO_WORKBOOK));
    const testdb::Rows romanian = logged();
    f_->su.exec("truncate log_sameday_incasari");
    regional::setOverride(workstation("M/d/yyyy", "h:mm:ss tt"));
    takeOver(QStringLiteral(DEMO_WORKBOOK));
    // The same box under both settings: the one noted row ("ieri") makes it
    // the warning, never one that counts unreadable AWB dates.
    const QStringList boxes = f_->screen->texts();
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes[1], boxes[0]);
    QVERIFY2(boxes[0].startsWith(QStringLiteral("W: ")) && boxes[0].contains(QStringLiteral(" 1 din 22 ")),
             qPrintable(boxes[0]));
    QVERIFY(uploads().back().find("/20") != std::string::npos);   // the dates travel as month/day/year

    QCOMPARE(f_->scalarInt("select count(*) from log_sameday_incasari where data_awb is null"), 0LL);
    QCOMPARE(romanian.size(), size_t{22});
    QCOMPARE(logged(), romanian);
    // Only the row whose collection date reads "ieri" carries a note.
    QCOMPARE(f_->scalarInt("select count(*) from log_sameday_incasari where err_ins_vek is not null"), 1LL);
}

void TestCollectionsTakeover::headerFailure_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("column");   // the header cell pointed at on the panel
    QTest::newRow("A: AWB and a space")
        << "bad_header_a.xlsx" << "Err -  Coloana A din fisier trebuie sa se numeasca \"AWB\"" << 0;
    QTest::newRow("B and C wrong: B reported")
        << "bad_header_b.xlsx" << "Err -  Coloana B din fisier trebuie sa se numeasca \"Nume destinatar\"" << 1;
    QTest::newRow("I: Data AWB") << "bad_header_i.xlsx"
                                 << "Err -  Coloana I din fisier trebuie sa se numeasca \"Data\"" << 8;
}

void TestCollectionsTakeover::headerFailure() {
    QFETCH(QString, file);
    QFETCH(QString, message);
    searched();
    int refreshes = 0;
    window().dsLogSamedayIncasari.addListener([&](db::Query::Event e) { refreshes += e == db::Query::Event::Refreshed; });
    takeOver(kWorkbooks + QLatin1Char('/') + file);
    QCOMPARE(f_->screen->texts(), QStringList({"E: " + message}));
    QVERIFY(window().Panel1->isVisible());
    // Nothing was sent, nothing re-read; the workbook is there to look at.
    QVERIFY(uploads().empty());
    QCOMPARE(logRows(), 1LL);
    QCOMPARE(refreshes, 0);
    QVERIFY(window().dxSpreadSheet1->workbook() != nullptr);
    QCOMPARE(window().dxSpreadSheet1->activeSheet(), size_t{1});
    // The refused header cell is the current and only selected one.
    QFETCH(int, column);
    const QTableView* table = window().dxSpreadSheet1->tableView();
    const QModelIndex cell = table->model()->index(0, column);
    QCOMPARE(table->currentIndex(), cell);
    QCOMPARE(table->selectionModel()->selectedIndexes(), QModelIndexList{cell});
}

void TestCollectionsTakeover::databaseError_data() {
    QTest::addColumn<QString>("breakIt");
    QTest::addColumn<QString>("message");
    QTest::newRow("the function raises")
        << QString::fromStdString(coltest::logInsStandIn(
               "begin perform o_sameday_log_ins_real(pjsonincasramburs); "
               "raise exception 'Raportul nu a putut fi inregistrat: %', 'cod 7'; end"))
        << "Err - Raportul nu a putut fi inregistrat: cod 7.";
    QTest::newRow("no right to run it")
        << "revoke execute on function o_sameday_log_ins(text) from vek, public"
        << "Err - permission denied for function o_sameday_log_ins.";
}

void TestCollectionsTakeover::databaseError() {
    QFETCH(QString, breakIt);
    QFETCH(QString, message);
    searched();
    f_->su.exec(breakIt.toStdString());
    auto& g = *window().cxGrid1;
    g.setFocusedViewRow(0);
    int refreshes = 0;
    window().dsLogSamedayIncasari.addListener([&](db::Query::Event e) { refreshes += e == db::Query::Event::Refreshed; });
    takeOver(workbook("good.xlsx"));
    QCOMPARE(f_->screen->texts(), QStringList({"E: " + message}));
    QVERIFY(window().Panel1->isVisible());
    QVERIFY(window().dxSpreadSheet1->workbook() != nullptr);
    // The report was refused whole; the grid is as it was.
    QCOMPARE(logRows(), 1LL);
    QCOMPARE(refreshes, 0);
    QCOMPARE(g.viewRowCount(), 1);
    QCOMPARE(g.cellText(0, g.columnIndex(QStringLiteral("awb"))), QStringLiteral("1ONB230000000001"));
    QCOMPARE(g.focusedViewRow(), 0);
}

void TestCollectionsTakeover::refreshFailureAfterTheCall() {
    searched();
    // The function records the report, then the log loses a column the
    // window declares: the refresh that follows fails.
    f_->su.exec(coltest::logInsStandIn("begin "
                                       "return query select * from o_sameday_log_ins_real(pjsonincasramburs); "
                                       "alter table log_sameday_incasari rename column nume_fisier to nume_fisier_vechi; "
                                       "end"));
    takeOver(workbook("good.xlsx"));
    const long long recorded = f_->scalarInt("select count(*) from log_sameday_incasari");
    f_->su.exec("alter table log_sameday_incasari rename column nume_fisier_vechi to nume_fisier");
    QCOMPARE(f_->screen->texts(), QStringList({"E: dsLogSamedayIncasari: Field 'nume_fisier' not found."}));
    QCOMPARE(recorded, 4LL);
    QVERIFY(!window().Panel1->isVisible());
    // The refresh failed: the log query keeps what it had.
    QVERIFY(window().dsLogSamedayIncasari.active());
    QCOMPARE(window().cxGrid1->viewRowCount(), 1);
}

void TestCollectionsTakeover::queryNotOpen() {
    window().show();
    takeOver(workbook("good.xlsx"));
    QCOMPARE(f_->screen->texts(), QStringList({"E: Apasati butonul \"Cauta\""}));
    QCOMPARE(f_->screen->dialogs, 0);
    QVERIFY(uploads().empty());
    QVERIFY(!window().dsLogSamedayIncasari.active());
    QVERIFY(window().dxSpreadSheet1->workbook() == nullptr);
    QVERIFY(!window().Panel1->isVisible());
}

void TestCollectionsTakeover::dialogCancelled() {
    searched();
    takeOver(workbook("other.xlsx"));
    QCOMPARE(f_->screen->texts(), QStringList({kOk}));
    const xlsx::Workbook* before = window().dxSpreadSheet1->workbook();
    QVERIFY(before != nullptr);
    f_->screen->answer.reset();
    QTest::mouseClick(window().ButtonAlegeFisier, Qt::LeftButton);
    QCOMPARE(f_->screen->texts(), QStringList({kOk, "E: Nu s-a ales nici un fisier..."}));
    QCOMPARE(f_->screen->dialogs, 2);
    QCOMPARE(uploads().size(), size_t{1});
    QCOMPARE(window().dxSpreadSheet1->workbook(), before);
    QVERIFY(!window().Panel1->isVisible());
}

void TestCollectionsTakeover::extension_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("Incasari.XLSX") << "Incasari.XLSX" << true;
    QTest::newRow("incasari.Xlsx") << "incasari.Xlsx" << true;
    QTest::newRow("incasari.xls") << "incasari.xls" << false;
    QTest::newRow("incasari.csv") << "incasari.csv" << false;
    QTest::newRow("incasari.xlsx.bak") << "incasari.xlsx.bak" << false;
    QTest::newRow("no full stop") << "incasari" << false;
    QTest::newRow("full stop only in the folder") << "arhiva.xlsx/incasari" << false;
    QTest::newRow("ends in a full stop") << "incasari.xlsx." << false;
}

void TestCollectionsTakeover::extension() {
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    searched();
    // The spreadsheet holds a workbook before.
    takeOver(workbook("other.xlsx"));
    QCOMPARE(f_->screen->texts(), QStringList({kOk}));
    const xlsx::Workbook* before = window().dxSpreadSheet1->workbook();

    // The same good workbook under the name of the row.
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QVERIFY(QFile::copy(workbook("good.xlsx"), path));
    takeOver(path);
    if (accepted) {
        QCOMPARE(f_->screen->texts(), QStringList({kOk, kOk}));
        QCOMPARE(uploads().size(), size_t{2});
        QCOMPARE(logRows(), 1LL + 2 + 3);
        QCOMPARE(window().dxSpreadSheet1->activeSheetPtr()->name(), std::string("Incasari"));
        QCOMPARE(window().dxSpreadSheet1->workbook()->sheet(0).name(), std::string("Sumar"));
    } else {
        QCOMPARE(f_->screen->texts(), QStringList({kOk, "E: Extensia fisier trebuie sa fie \"xlsx\""}));
        QCOMPARE(uploads().size(), size_t{1});
        QCOMPARE(window().dxSpreadSheet1->workbook(), before);
        QCOMPARE(window().dxSpreadSheet1->workbook()->sheet(0).name(), std::string("Rezumat aprilie"));
        QCOMPARE(window().dxSpreadSheet1->activeSheet(), size_t{1});
        QVERIFY(!window().Panel1->isVisible());
    }
}

void TestCollectionsTakeover::unreadableWorkbook() {
    searched();
    takeOver(workbook("other.xlsx"));
    window().Panel1->show();
    std::string readerMessage;
    try {
        xlsx::Workbook::load(workbook("not_a_workbook.xlsx").toStdString());
    } catch (const xlsx::LoadError& e) {
        readerMessage = e.what();
    }
    QVERIFY(!readerMessage.empty());
    takeOver(workbook("not_a_workbook.xlsx"));
    QCOMPARE(f_->screen->texts(), QStringList({kOk, "E: " + ui::withFullStop(QString::fromStdString(readerMessage))}));
    QVERIFY(!f_->screen->texts().last().contains(QStringLiteral("Err - ")));
    // The previous workbook is gone; the panel is as it was; nothing sent.
    QVERIFY(window().dxSpreadSheet1->workbook() == nullptr);
    QVERIFY(window().Panel1->isVisible());
    QCOMPARE(uploads().size(), size_t{1});

    // A missing file: the reader's message too, and the program goes on.
    window().Panel1->hide();
    takeOver(kWorkbooks + QStringLiteral("/no such file.xlsx"));
    QCOMPARE(f_->screen->boxes.size(), size_t{3});
    QVERIFY(!f_->screen->texts().last().contains(QStringLiteral("Err - ")));
    QVERIFY(!window().Panel1->isVisible());
    takeOver(workbook("good.xlsx"));
    QCOMPARE(f_->screen->texts().last(), kOk);
}

void TestCollectionsTakeover::oneSheetWorkbook() {
    searched();
    takeOver(workbook("one_sheet.xlsx"));
    QCOMPARE(f_->screen->texts(), QStringList({"E: " + QString::fromUtf8(report::noSecondSheetMessage.data(),
                                                                      static_cast<int>(report::noSecondSheetMessage.size()))}));
    QVERIFY(!window().Panel1->isVisible());
    QVERIFY(uploads().empty());
    // The workbook got past its loading: it stays in the spreadsheet.
    QVERIFY(window().dxSpreadSheet1->workbook() != nullptr);
    QCOMPARE(window().dxSpreadSheet1->workbook()->sheetCount(), size_t{1});
}

void TestCollectionsTakeover::fileNameOfAPathInAFolder() {
    searched();
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("Rapoarte")));
    const QString path = dir.filePath(QStringLiteral("Rapoarte/Sameday iunie.xlsx"));
    QVERIFY(QFile::copy(workbook("good.xlsx"), path));
    takeOver(path);
    QCOMPARE(f_->screen->texts(), QStringList({kOk}));
    const auto sent = uploads();
    QCOMPARE(sent.size(), size_t{1});
    size_t members = 0;
    for (size_t at = 0; (at = sent[0].find("\"numeFisier\":\"Sameday iunie.xlsx\"", at)) != std::string::npos; ++at)
        ++members;
    QCOMPARE(members, size_t{3});
    QVERIFY(sent[0].find("Rapoarte") == std::string::npos);
    QCOMPARE(f_->su.exec("select distinct nume_fisier from log_sameday_incasari where awb like '1ONB24%'"),
             testdb::Rows({{"Sameday iunie.xlsx"}}));
}

void TestCollectionsTakeover::sameFileTwice() {
    searched();
    takeOver(workbook("good.xlsx"));
    takeOver(workbook("good.xlsx"));
    QCOMPARE(f_->screen->texts(), QStringList({kOk, kOk}));
    const auto sent = uploads();
    QCOMPARE(sent.size(), size_t{2});
    QCOMPARE(sent[0], sent[1]);
    // The database keeps one row per collection.
    QCOMPARE(logRows(), 4LL);
    QCOMPARE(window().cxGrid1->viewRowCount(), 4);
}

void TestCollectionsTakeover::panelAcrossFailureThenSuccess() {
    searched();
    takeOver(workbook("bad_header_b.xlsx"));
    QVERIFY(window().Panel1->isVisible());
    QCOMPARE(window().dxSpreadSheet1->workbook()->sheet(1).text(0, 1, testsupport::romanianSettings()),
             std::string("Nume"));

    // A success afterwards leaves the panel visible, with the new workbook.
    takeOver(workbook("other.xlsx"));
    QCOMPARE(f_->screen->texts().last(), kOk);
    QVERIFY(window().Panel1->isVisible());
    QCOMPARE(window().dxSpreadSheet1->workbook()->sheet(0).name(), std::string("Rezumat aprilie"));
    QCOMPARE(window().dxSpreadSheet1->activeSheet(), size_t{1});
    QCOMPARE(window().cxGrid1->viewRowCount(), 3);

    // And a later success with the panel closed keeps it closed.
    QTest::mouseClick(window().ButtonInchide, Qt::LeftButton);
    takeOver(workbook("good.xlsx"));
    QCOMPARE(f_->screen->texts().last(), kOk);
    QVERIFY(!window().Panel1->isVisible());
}

void TestCollectionsTakeover::inchideAndClear() {
    searched();
    takeOver(workbook("bad_header_a.xlsx"));
    QVERIFY(window().Panel1->isVisible());
    const xlsx::Workbook* loaded = window().dxSpreadSheet1->workbook();
    QVERIFY(loaded != nullptr);

    // "Inchide" hides the panel; the workbook stays.
    QTest::mouseClick(window().ButtonInchide, Qt::LeftButton);
    QVERIFY(!window().Panel1->isVisible());
    QCOMPARE(window().dxSpreadSheet1->workbook(), loaded);

    // "Clear" empties the spreadsheet and leaves the panel as it is.
    window().Panel1->show();
    QTest::mouseClick(window().Button1, Qt::LeftButton);
    QVERIFY(window().dxSpreadSheet1->workbook() == nullptr);
    QVERIFY(window().dxSpreadSheet1->activeSheetPtr() == nullptr);
    QVERIFY(window().Panel1->isVisible());
    QCOMPARE(f_->screen->boxes.size(), size_t{1});
}

void TestCollectionsTakeover::noInputWhileBusy() {
    searched();
    int clears = 0;
    connect(window().Button1, &QPushButton::clicked, this, [&] { ++clears; });
    bool busyAtRefresh = false;
    bool waitCursorAtRefresh = false;
    window().dsLogSamedayIncasari.addListener([&](db::Query::Event e) {
        if (e != db::Query::Event::Refreshed) return;
        busyAtRefresh = window().busy();
        waitCursorAtRefresh =
            QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
    });
    // The user clicks "Clear" once the file is chosen, while the workbook
    // loads: the click is not acted on, then or later.
    window().Panel1->show();
    f_->screen->onDialog = [this] { coltest::postClick(window().Button1); };
    takeOver(workbook("good.xlsx"));
    QCOMPARE(f_->screen->texts(), QStringList({kOk}));
    QVERIFY(busyAtRefresh);
    QVERIFY(waitCursorAtRefresh);
    QCoreApplication::processEvents();
    QCOMPARE(clears, 0);
    QVERIFY(window().dxSpreadSheet1->workbook() != nullptr);
    QVERIFY(!window().busy());
    QVERIFY(QApplication::overrideCursor() == nullptr);

    // After the take-over the button works.
    coltest::postClick(window().Button1);
    QCoreApplication::processEvents();
    QCOMPARE(clears, 1);
    QVERIFY(window().dxSpreadSheet1->workbook() == nullptr);
}

// A workstation whose short date is month/day/year takes over a report whose
// AWB dates no date form reads ("31/31/2026", "abc", an empty cell): the box
// is a warning that says so; the rows are in the grid whatever the start
// date, counted under "Cu nota", one click away from the counts line and
// from the status line. The same report with its dates, taken over later,
// replaces them: no undated row is left, and the designed box is back.
void TestCollectionsTakeover::unreadableDatesWarnAndStayInSight() {
    searched();
    regional::Settings enUs;
    enUs.decimalSeparator = ".";
    enUs.digitGroupSeparator = ",";
    enUs.shortDateFormat = "%m/%d/%Y";
    regional::setOverride(enUs);
    takeOver(workbook("dates_unreadable.xlsx"));
    QCOMPARE(f_->screen->texts(),
             QStringList({"W: Fisierul Excel a fost preluat, dar 3 din 3 randuri au nota:\n"
                          "- data AWB care nu se poate citi: 2\n"
                          "- data AWB lipsa: 1\n"
                          "Randurile fara data AWB nu pot fi importate in VEK: corectati data in fisier si "
                          "preluati-l din nou, iar randurile se inlocuiesc.\n"
                          "Randurile cu nota se vad cu un clic pe \"Cu nota\", deasupra listei, sau pe linia "
                          "preluarii, sub ea."}));
    QCOMPARE(f_->scalarInt("select count(*) from log_sameday_incasari where data_awb is null"), 3LL);

    // In the grid, after the dated row; counted under "Cu nota".
    auto& g = *window().cxGrid1;
    const int awbColumn = g.columnIndex(QStringLiteral("awb"));
    auto shown = [&] {
        QStringList out;
        for (uint32_t r : g.filteredRecords()) out << g.recordText(r, awbColumn);
        return out;
    };
    const QStringList undated = {"1ONB240000000501", "1ONB240000000502", "1ONB240000000503"};
    QCOMPARE(shown(), QStringList{"1ONB230000000001"} + undated);
    auto* counts = g.findChild<collections::StatusSummary*>(QStringLiteral("statusSummary"));
    QVERIFY(counts);
    QToolButton* noted = counts->entry(collections::StatusSummary::kNotedEntry);
    QCOMPARE(noted->text(), QStringLiteral("Cu nota: 3 / 60.75"));
    regional::setOverride(testsupport::romanianSettings());

    // One click on "Cu nota", or on the status line: the noted rows.
    QTest::mouseClick(noted, Qt::LeftButton);
    QCOMPARE(shown(), undated);
    QTest::mouseClick(noted, Qt::LeftButton);
    QCOMPARE(shown().size(), qsizetype{4});
    QVERIFY(window().takeoverNoted());
    QTest::mouseClick(window().LabelPreluare, Qt::LeftButton);
    QCOMPARE(shown(), undated);
    QVERIFY(noted->isChecked());

    // The report with its dates: the undated rows are replaced.
    takeOver(workbook("dates_read.xlsx"));
    QCOMPARE(f_->screen->texts().last(), kOk);
    QCOMPARE(f_->screen->texts().size(), qsizetype{2});
    QCOMPARE(f_->su.exec("select awb, data_awb::text from log_sameday_incasari where awb like '1ONB2400000005%' "
                         "order by awb"),
             testdb::Rows({{"1ONB240000000501", "2024-03-15"},
                           {"1ONB240000000502", "2024-03-16"},
                           {"1ONB240000000503", "2024-03-17"}}));
    QCOMPARE(f_->scalarInt("select count(*) from log_sameday_incasari where data_awb is null"), 0LL);
    QCOMPARE(noted->text(), QStringLiteral("Cu nota: 0 / 0,00"));
    QCOMPARE(shown(), QStringList{});
    // No note this time: the status line leads nowhere.
    QTest::mouseClick(noted, Qt::LeftButton);
    QVERIFY(!window().takeoverNoted());
    QTest::mouseClick(window().LabelPreluare, Qt::LeftButton);
    QCOMPARE(shown(), QStringList{"1ONB230000000001"} + undated);
}

// "Incercare preluare..." beside the take-over's buttons: a try of a changed
// report after a take-over shows, in a window of its own and as text, what
// the take-over would do, and changes nothing: not the database, not the
// grid, not the status line; no box. Esc closes the window.
void TestCollectionsTakeover::trialThroughTheButton() {
    searched();
    takeOver(workbook("good.xlsx"));
    QCOMPARE(f_->screen->texts(), QStringList({kOk}));
    const QString status = window().takeoverStatus();
    QTemporaryDir dir;
    // A file name that markup would change; Windows allows no "<" in one,
    // so there it carries an entity, which markup would show as "&".
#ifdef _WIN32
    const QString name = QStringLiteral("&amp;mixed.xlsx");
#else
    const QString name = QStringLiteral("<b>mixed.xlsx");
#endif
    const QString path = dir.filePath(name);
    QVERIFY(QFile::copy(workbook("mixed.xlsx"), path));
    const std::string before = coltest::recordedState(f_->su);

    QPushButton* button = window().ButtonIncercarePreluare;
    const int dpi = window().logicalDpiX();
    const auto scaled = [dpi](int px) { return qRound(px * dpi / 96.0); };
    QCOMPARE(button->parentWidget(), static_cast<QWidget*>(window().Panel2));
    QCOMPARE(button->geometry(), QRect(scaled(750), scaled(8), scaled(135), scaled(25)));
    QCOMPARE(button->text(), QStringLiteral("Incercare preluare..."));
    QVERIFY(button->fontMetrics().horizontalAdvance(button->text()) + scaled(12) <= button->width());
    f_->screen->answer = path;
    QTest::mouseClick(button, Qt::LeftButton);

    TfIncercarePreluare* shown = window().fIncercarePreluare;
    QVERIFY(shown && shown->isVisible());
    QCOMPARE(shown->LabelRezumat->textFormat(), Qt::PlainText);
    QCOMPARE(shown->LabelRezumat->text(),
             QStringLiteral("Incercare: fisierul \"") + name +
                 QStringLiteral("\" nu a fost preluat; nimic nu s-a inregistrat.\n"
                            "Preluarea lui ar da: 4 randuri - 1 nou, 3 actualizate, 0 neschimbate, 0 pastrate (deja "
                            "importate), 1 cu nota; total 1.365,75.\nFisierul nu a mai fost preluat.\n"
                            "Randurile care ar avea nota (1):"));
    QCOMPARE(shown->TabelNote->rowCount(), 1);
    QStringList cells;
    for (int c = 0; c < shown->TabelNote->columnCount(); ++c) cells << shown->TabelNote->item(0, c)->text();
    QCOMPARE(cells, QStringList({"5", "1ONB240000000104", "", "20,25",
                                 "Data AWB \"31.02.2024\" nu este o data (dd.MM.yyyy)"}));

    QCOMPARE(coltest::recordedState(f_->su), before);
    QCOMPARE(f_->screen->texts(), QStringList({kOk}));
    QCOMPARE(window().takeoverStatus(), status);
    QCOMPARE(window().cxGrid1->viewRowCount(), 4);
    QCOMPARE(f_->screen->dialogs, 2);
    QTest::keyClick(shown, Qt::Key_Escape);
    QVERIFY(!shown->isVisible());
}

QTEST_MAIN(TestCollectionsTakeover)
#include "tst_collections_takeover.moc"
