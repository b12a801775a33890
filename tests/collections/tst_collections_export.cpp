// "Export Excel": the rows the grid shows, written through libxlsxwriter and
// read back with the program's own reader, compared cell by cell with the
// grid; the save dialog answered through its seam; a folder that cannot be
// written. Real widgets offscreen over a company database of its own.
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <clocale>

#ifndef _WIN32
#include <csignal>
#include <sys/resource.h>
#endif

#include "collections/export/grid_export.h"
#include "ui/file_dialogs.h"
#include "window_fixture.h"
#include "xlsx/workbook.h"

using namespace coltest;

class TestCollectionsExport : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { f_ = std::make_unique<Fixture>("colexp"); }
    void init();
    void cleanup();
    void cleanupTestCase() { f_.reset(); }

    void readsBackAsTheGridShows_data();
    void readsBackAsTheGridShows();
    void numbersIgnoreTheProcessLocale();
    void windowRunsWhileWriting();
    void cancelledDialogWritesNothing();
    void saveDialogOpensInDocuments();
    void buttonFollowsTheRightEdge_data();
    void buttonFollowsTheRightEdge();
    void unwritableFolderIsReported();
    void failedExportKeepsWhatWasThere_data();
    void failedExportKeepsWhatWasThere();
    void replacesAnExistingFile();
    void longAddressIsCutAndSaid();

private:
    grid::DataGrid& grid() { return *f_->window->cxGrid1; }
    QPushButton* exportButton() { return f_->window->findChild<QPushButton*>(QStringLiteral("ButtonExportExcel")); }
    QString expectedText(long record, int column);

    std::unique_ptr<Fixture> f_;
    std::unique_ptr<QTemporaryDir> dir_;
    std::optional<QString> saveAnswer_;
    int saveDialogs_ = 0;
    ui::SaveFileChooser previousSave_;
};

// Six collections over two days, receipts for three, an invoice for one.
void TestCollectionsExport::init() {
    f_->clearLog();
    dir_ = std::make_unique<QTemporaryDir>();
    saveDialogs_ = 0;
    previousSave_ = ui::setSaveFileChooser([this](QWidget*, const QString& proposed) {
        ++saveDialogs_;
        QTest::qVerify(proposed == QStringLiteral("incasari_sameday.xlsx"), "proposed", "", __FILE__, __LINE__);
        return saveAnswer_;
    });
    auto& su = f_->su;
    insertLog(su, {"E1", "2024-03-05", "Cluj", 10.5, "Ana Pop"});
    insertLog(su, {"E2", "2024-03-05", "Alba", 1234.56, "Ion Dan"});
    insertLog(su, {"E3", "2024-03-06", "Cluj", 0.1, "Șerban Ţuţea"});
    insertLog(su, {"E4", "2024-03-06", "Iasi", 99.99, "Maria"});
    insertLog(su, {"E5", "2024-03-06", "Cluj", 20, "Dan"});
    insertLog(su, {"E6", "2024-03-07", "Alba", 7, "Ilie"});
    insertDoc(su, "2024-03-05", "Ch_INC", "E1", 10.5);
    insertDoc(su, "2024-03-06", "Ch_INC", "E3", 0.2);
    insertDoc(su, "2024-03-07", "Ch_INC", "E6", 7);
    insertDoc(su, "2024-03-07", "Fact_CL", "F6", 7);
    insertAllocation(su, "2024-03-07", "E6", "2024-03-07", "Fact_CL", "F6", "2024-03-08");
    su.exec("update log_sameday_incasari set err_ins_vek = 'Valoare ilizibila' where awb = 'E4'");
    auto& w = f_->begin();
    w.show();
    w.cxDateEditDataIncep->setDate(QDate(2024, 3, 1));
    QTest::mouseClick(w.ButtonCauta, Qt::LeftButton);
    QCOMPARE(w.dsLogSamedayIncasari.recordCount(), size_t{6});
}

void TestCollectionsExport::cleanup() {
    ui::setSaveFileChooser(std::move(previousSave_));
    f_->end();
    dir_.reset();
}

// What a reader of the workbook reads for a grid cell: the grid's text, but
// for a date-time, which reads as the short date and the long time.
QString TestCollectionsExport::expectedText(long record, int column) {
    const db::Query& q = *grid().query();
    const int fi = q.fieldIndex(grid().columnField(column).toStdString());
    if (fi >= 0 && q.column(static_cast<size_t>(fi)).kind() == db::FieldKind::DateTime) {
        const db::Column& c = q.column(static_cast<size_t>(fi));
        if (c.isNull(static_cast<size_t>(record))) return {};
        using namespace std::chrono;
        const sys_time<microseconds> t{microseconds{c.dateTime(static_cast<size_t>(record))}};
        const auto day = floor<days>(t);
        const hh_mm_ss hms{floor<seconds>(t - day)};
        return QString::fromStdString(regional::formatDateTime(
            year_month_day{day}, static_cast<int>(hms.hours().count()), static_cast<int>(hms.minutes().count()),
            static_cast<int>(hms.seconds().count()), regional::current()));
    }
    return grid().recordText(record, column);
}

void TestCollectionsExport::readsBackAsTheGridShows_data() {
    QTest::addColumn<QString>("filterField");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("sortField");
    QTest::addColumn<QString>("groupField");
    QTest::addColumn<bool>("moveStare");   // "stare" dragged to the front
    QTest::addColumn<QStringList>("awbs");
    const auto awbs = [](const char* s) { return QString::fromLatin1(s).split(QLatin1Char(' ')); };
    QTest::newRow("as loaded") << "" << "" << "" << "" << false << awbs("E1 E2 E3 E4 E5 E6");
    QTest::newRow("filtered, sorted by amount") << "judet_destinatar" << "cluj" << "suma_ramburs" << "" << false
                                                << awbs("E3 E1 E5");
    QTest::newRow("by state, stare first") << "stare" << "de importat" << "" << "" << true
                                           << awbs("E2 E4 E5");
    QTest::newRow("grouped by county") << "" << "" << "awb" << "judet_destinatar" << false
                                       << awbs("E2 E6 E1 E3 E5 E4");
}

void TestCollectionsExport::readsBackAsTheGridShows() {
    QFETCH(QString, filterField);
    QFETCH(QString, filter);
    QFETCH(QString, sortField);
    QFETCH(QString, groupField);
    QFETCH(bool, moveStare);
    QFETCH(QStringList, awbs);
    auto& g = grid();
    if (!filterField.isEmpty()) g.setColumnFilter(filterField, filter);
    if (!sortField.isEmpty()) g.sortByColumn(g.columnIndex(sortField), Qt::AscendingOrder);
    if (!groupField.isEmpty()) g.groupByColumn(g.columnIndex(groupField));   // groups stay collapsed
    if (moveStare) g.moveColumn(g.columnIndex(QStringLiteral("stare")), 0);

    const QString path = dir_->filePath(QStringLiteral("export.xlsx"));
    saveAnswer_ = path;
    QTest::mouseClick(exportButton(), Qt::LeftButton);
    QCOMPARE(saveDialogs_, 1);
    QCOMPARE(f_->screen->texts(), QStringList());
    // The status line says how many rows went into which file.
    QCOMPARE(f_->window->takeoverStatus(), QStringLiteral("Export Excel: %1 randuri scrise in %2")
                                               .arg(awbs.size())
                                               .arg(QDir::toNativeSeparators(path)));

    const auto wb = xlsx::Workbook::load(path.toStdString());
    QCOMPARE(wb->sheetCount(), size_t{1});
    const xlsx::Sheet& sh = wb->sheet(0);
    const regional::Settings rs = regional::current();
    const QList<int> order = g.visualOrder();
    QCOMPARE(sh.lastColumn(), order.size() - 1);
    QCOMPARE(sh.lastRow(), awbs.size() + 1);   // the header, the rows, the total
    auto cell = [&](int r, int c) { return QString::fromStdString(sh.text(r, c, rs)); };
    for (int c = 0; c < order.size(); ++c) QCOMPARE(cell(0, c), g.columnHeader(order[c]));
    const int awbAt = static_cast<int>(order.indexOf(g.columnIndex(QStringLiteral("awb"))));
    const std::vector<uint32_t>& records = g.filteredRecords();
    QCOMPARE(records.size(), static_cast<size_t>(awbs.size()));
    for (int r = 0; r < awbs.size(); ++r) {
        QCOMPARE(cell(r + 1, awbAt), awbs[r]);
        for (int c = 0; c < order.size(); ++c) QCOMPARE(cell(r + 1, c), expectedText(records[r], order[c]));
    }
    // The total row: the sums of the amount columns, as the footer has them.
    const int total = static_cast<int>(awbs.size()) + 1;
    QCOMPARE(cell(total, 0), QStringLiteral("Total"));
    for (const char* field : {"suma_ramburs", "val_mon_ch"}) {
        const int column = g.columnIndex(QString::fromLatin1(field));
        QCOMPARE(cell(total, static_cast<int>(order.indexOf(column))),
                 QString::fromStdString(regional::formatGeneralNumber(g.footerSum(column), rs)));
    }
}

// A workstation whose C library writes "10,5": the workbook still holds numbers.
void TestCollectionsExport::numbersIgnoreTheProcessLocale() {
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    if (!std::setlocale(LC_NUMERIC, "ro_RO.UTF-8") && !std::setlocale(LC_NUMERIC, "ro_RO.utf8"))
        QSKIP("the machine has no ro_RO locale");
    const QString path = dir_->filePath(QStringLiteral("ro.xlsx"));
    saveAnswer_ = path;
    QTest::mouseClick(exportButton(), Qt::LeftButton);
    std::setlocale(LC_NUMERIC, previous.c_str());
    QCOMPARE(f_->screen->texts(), QStringList());
    const auto wb = xlsx::Workbook::load(path.toStdString());
    const int column = static_cast<int>(grid().visualOrder().indexOf(grid().columnIndex(QStringLiteral("suma_ramburs"))));
    QCOMPARE(QString::fromStdString(wb->sheet(0).text(1, column, regional::current())), QStringLiteral("10,5"));
}

// Many rows: the file is written beside the window, which meanwhile keeps
// running its events (timers fire, it repaints), shows how far the writing
// has come and takes no input (a second click on the button is dropped).
void TestCollectionsExport::windowRunsWhileWriting() {
    f_->su.exec("insert into log_sameday_incasari (data_log, awb, nume_destinatar, judet_destinatar, "
                "oras_destinatar, adresa_destinatar, adresa_ridicare, referinta_client, suma_ramburs, data_awb, "
                "data_colectare_ramburs, numar_colete_livrate, nume_fisier) "
                "select '2024-03-20 07:08:09', 'M' || g, 'Nume ' || g, 'Cluj', 'Oras', 'Adresa', 'Depozit', "
                "'REF', g % 1000 + 0.25, date '2024-03-08', date '2024-03-09', '1', 'raport.xlsx' "
                "from generate_series(1, 20000) g");
    auto& w = *f_->window;
    QTest::mouseClick(w.ButtonCauta, Qt::LeftButton);
    QCOMPARE(grid().filteredRecordCount(), 20006);
    const QString path = dir_->filePath(QStringLiteral("many.xlsx"));
    saveAnswer_ = path;

    QStringList seen;   // the progress line, each time the timer fired
    QTimer watch;
    watch.setInterval(0);
    connect(&watch, &QTimer::timeout, this, [&] {
        seen << (w.LabelProgres->isVisible() ? w.LabelProgres->text() : QStringLiteral("(hidden)"));
        if (seen.size() == 1) QTest::mouseClick(exportButton(), Qt::LeftButton);
    });
    watch.start();
    QTest::mouseClick(exportButton(), Qt::LeftButton);
    watch.stop();

    QVERIFY(!seen.isEmpty());
    QVERIFY2(seen.front().startsWith(QStringLiteral("Export Excel: ")) &&
                 seen.front().contains(QStringLiteral("20006")),
             qPrintable(seen.front()));
    QCOMPARE(saveDialogs_, 1);
    QVERIFY(!w.LabelProgres->isVisible());
    QCOMPARE(f_->screen->texts(), QStringList());
    const auto wb = xlsx::Workbook::load(path.toStdString());
    QCOMPARE(wb->sheet(0).lastRow(), 20006 + 1);
}

void TestCollectionsExport::cancelledDialogWritesNothing() {
    saveAnswer_.reset();
    QTest::mouseClick(exportButton(), Qt::LeftButton);
    QCOMPARE(saveDialogs_, 1);
    QCOMPARE(f_->screen->texts(), QStringList());
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files), QStringList());
}

void TestCollectionsExport::buttonFollowsTheRightEdge_data() {
    QTest::addColumn<int>("width");   // of the window, at 96 dpi
    QTest::newRow("as designed") << 1234;
    QTest::newRow("wider") << 1500;
    QTest::newRow("narrower") << 1000;
}

// The button sits against the grid's right edge, 8 pixels in from the
// window's, and stays there as the window is resized; its row and size stay.
void TestCollectionsExport::buttonFollowsTheRightEdge() {
    QFETCH(int, width);
    auto& w = *f_->window;
    const auto scaled = [&w](int designPixels) { return qRound(designPixels * w.logicalDpiX() / 96.0); };
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.resize(scaled(width), scaled(711));
    QPushButton* b = exportButton();
    QTRY_COMPARE(b->geometry().right() + 1, w.Panel2->width() - scaled(8));
    QCOMPARE(b->geometry().right(), w.cxGrid1->geometry().right());
    QCOMPARE(b->y(), scaled(46));
    QCOMPARE(b->size(), QSize(scaled(95), scaled(25)));
    QVERIFY(b->isVisible());
}

// The real save dialog: in the user's documents folder, not where the
// program runs (the courier's reports); the name proposed.
void TestCollectionsExport::saveDialogOpensInDocuments() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QVERIFY(QDir().mkpath(documents));
    QVERIFY(QDir::currentPath() != QDir(documents).absolutePath());
    const ui::SaveFileChooser seam = ui::setSaveFileChooser({});
    QString folder;
    QString name;
    QTimer::singleShot(0, [&] {
        QTRY_VERIFY(qobject_cast<QFileDialog*>(QApplication::activeModalWidget()) != nullptr);
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        folder = d->directory().absolutePath();
        if (auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) name = edit->text();
        d->reject();
    });
    QTest::mouseClick(exportButton(), Qt::LeftButton);
    ui::setSaveFileChooser(seam);
    QCOMPARE(folder, QDir(documents).absolutePath());
    QCOMPARE(name, QStringLiteral("incasari_sameday.xlsx"));
    QCOMPARE(f_->window->takeoverStatus(), QString());
    QCOMPARE(f_->screen->texts(), QStringList());
}

void TestCollectionsExport::unwritableFolderIsReported() {
    const QString path = dir_->filePath(QStringLiteral("missing/export.xlsx"));
    saveAnswer_ = path;
    QTest::mouseClick(exportButton(), Qt::LeftButton);
    QCOMPARE(f_->screen->texts().size(), 1);
    const QString text = f_->screen->texts().front();
    QVERIFY2(text.startsWith(QStringLiteral("E: Fisierul Excel \"") + path + QStringLiteral("\" nu a putut fi")),
             qPrintable(text));
    QVERIFY(!QFile::exists(path));
}

void TestCollectionsExport::failedExportKeepsWhatWasThere_data() {
    QTest::addColumn<bool>("folder");   // the target is an empty folder; else a file, the disk full
    QTest::addColumn<QString>("message");
    QTest::newRow("an empty folder as the target")
        << true << "nu a fost scris: pe acest loc se afla un folder, nu un fisier; nu s-a schimbat nimic.";
#ifndef _WIN32
    QTest::newRow("a file replaced, the disk full")
        << false << "nu a putut fi scris (folderul nu exista, nu poate fi scris sau discul este plin)";
#endif
}

// An export that fails leaves the target as it was (the file it was to
// replace, the folder given in its place) and nothing beside it.
void TestCollectionsExport::failedExportKeepsWhatWasThere() {
    QFETCH(bool, folder);
    QFETCH(QString, message);
    const QString path = dir_->filePath(QStringLiteral("export.xlsx"));
    if (folder) {
        QVERIFY(QDir().mkdir(path));
    } else {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("the old file");
    }
    saveAnswer_ = path;
#ifndef _WIN32
    // A full disk as the writer meets it: no file may grow past 4 KiB.
    rlimit previous{};
    getrlimit(RLIMIT_FSIZE, &previous);
    const auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = previous;
    small.rlim_cur = 4096;
    if (!folder) setrlimit(RLIMIT_FSIZE, &small);
#endif
    QTest::mouseClick(exportButton(), Qt::LeftButton);
#ifndef _WIN32
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousSignal);
#endif
    QCOMPARE(f_->screen->texts(), QStringList({QStringLiteral("E: Fisierul Excel \"%1\" %2").arg(path, message)}));
    if (folder) {
        QVERIFY(QFileInfo(path).isDir());
    } else {
        QFile old(path);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("the old file"));
    }
    QCOMPARE(QDir(dir_->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList({"export.xlsx"}));
}

// The save dialog asked before replacing; the export then writes the new
// workbook in the old file's place and leaves nothing else.
void TestCollectionsExport::replacesAnExistingFile() {
    const QString path = dir_->filePath(QStringLiteral("export.xlsx"));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("the old file");
    old.close();
    saveAnswer_ = path;
    QTest::mouseClick(exportButton(), Qt::LeftButton);
    QCOMPARE(f_->screen->texts(), QStringList());
    QCOMPARE(QDir(dir_->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList({"export.xlsx"}));
    QCOMPARE(xlsx::Workbook::load(path.toStdString())->sheet(0).lastRow(), 6 + 1);
}

// An address of 35,018 characters (a cell holds 32,767): written cut to the
// limit, and a box says so once the file is written.
void TestCollectionsExport::longAddressIsCutAndSaid() {
    f_->su.exec("update log_sameday_incasari set adresa_destinatar = repeat('a', 35018) where awb = 'E2'");
    QTest::mouseClick(f_->window->ButtonCauta, Qt::LeftButton);
    const QString path = dir_->filePath(QStringLiteral("lung.xlsx"));
    saveAnswer_ = path;
    QTest::mouseClick(exportButton(), Qt::LeftButton);
    auto& g = grid();
    const int column = static_cast<int>(g.visualOrder().indexOf(g.columnIndex(QStringLiteral("adresa_destinatar"))));
    QCOMPARE(f_->screen->texts(),
             QStringList({QStringLiteral("I: Fisierul Excel a fost scris, dar un text mai lung de 32767 de caractere "
                                         "(cat primeste o celula Excel) a fost taiat la aceasta lungime: randul 3, "
                                         "coloana \"%1\".")
                              .arg(g.columnHeader(g.visualOrder()[column]))}));
    const auto wb = xlsx::Workbook::load(path.toStdString());
    QCOMPARE(QString::fromStdString(wb->sheet(0).text(2, column, regional::current())),
             QString(32767, QLatin1Char('a')));
}

QTEST_MAIN(TestCollectionsExport)
#include "tst_collections_export.moc"
