// The record of every take-over in the collections window, on the offscreen
// platform over a company database of its own: the status line after the
// confirmation box (a first and a repeated take-over), the window "Istoric
// preluari" (newest first, regional texts, a failed read that leaves the
// collections window working), and where the new button and line sit beside
// the design's controls, the counts line and "Export Excel", also when the
// window is resized.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

#include "collections/history/u_fIstoricPreluari.h"
#include "grid/data_grid.h"
#include "regional/regional.h"
#include "support/hostile_text.h"
#include "ui/boxes.h"
#include "window_fixture.h"

using coltest::Fixture;
using coltest::insertLog;

namespace {

const QString kWorkbooks = QStringLiteral(COLLECTIONS_WORKBOOKS);
const QString kOk = QStringLiteral("I: Fisierul Excel a fost preluat.");
const QString kGoodCounts = QStringLiteral(
    "Preluare: 3 randuri - 3 noi, 0 actualizate, 0 neschimbate, 0 pastrate (deja importate), 0 cu nota; "
    "total 1.344,49");

int scaledFor(const QWidget& w, int designPixels) { return qRound(designPixels * w.logicalDpiX() / 96.0); }

QRect scaledRect(const QWidget& w, QRect r) {
    return QRect(scaledFor(w, r.x()), scaledFor(w, r.y()), scaledFor(w, r.width()), scaledFor(w, r.height()));
}

// A control's place in its window's coordinates.
QRect inWindow(const QWidget* c) { return QRect(c->mapTo(c->window(), QPoint(0, 0)), c->size()); }

}  // namespace

class TestCollectionsHistory : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void statusLineAfterTheBox();
    void statusLineEmptiedByAFailedTakeOver();
    void statusLineShowsTextAsText_data() { hostile::addTexts(); }
    void statusLineShowsTextAsText();
    void historyNewestFirst();
    void historyReadAgainAtEachOpening();
    void historyTotalCountsEachFileOnce();
    void escapeClosesHistory();
    void historyShowsTextAsText_data() { hostile::addTexts(); }
    void historyShowsTextAsText();
    void takeBackFromTheHistory();
    void historyFailure_data();
    void historyFailure();
    void placesBesideTheDesign_data();
    void placesBesideTheDesign();

private:
    TfImportIncasariSameday& window() { return *f_->window; }
    void searched() { f_->searchWithOneCollection(); }
    void takeOver(const QString& path) { f_->takeOver(path); }
    // The history's texts of a column, row by row.
    QStringList historyColumn(const char* field);

    std::unique_ptr<Fixture> f_;
};

void TestCollectionsHistory::initTestCase() { f_ = std::make_unique<Fixture>("colhistory"); }

void TestCollectionsHistory::init() {
    f_->su.exec("truncate log_sameday_incasari, log_sameday_preluari, log_sameday_preluari_jurnal;");
    f_->begin();
    f_->dm.glUser = QStringLiteral("ana");
}

void TestCollectionsHistory::cleanup() { f_->end(); }

void TestCollectionsHistory::cleanupTestCase() { f_.reset(); }

QStringList TestCollectionsHistory::historyColumn(const char* field) {
    QStringList out;
    if (!window().fIstoricPreluari) return out;
    const grid::DataGrid& g = *window().fIstoricPreluari->cxGridIstoric;
    const int c = g.columnIndex(QLatin1String(field));
    for (int r = 0; r < g.viewRowCount(); ++r) out << g.cellText(r, c);
    return out;
}

// ---------------------------------------------------------------------------
// The status line

void TestCollectionsHistory::statusLineAfterTheBox() {
    searched();
    // What the line said while the box was up.
    QStringList atBox;
    ui::MessagePresenter recording = ui::setMessagePresenter({});
    ui::setMessagePresenter([&](const ui::MessageBox& b) {
        atBox << window().takeoverStatus();
        recording(b);
    });
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("good.xlsx"));
    QVERIFY(QFile::copy(kWorkbooks + QStringLiteral("/good.xlsx"), path));

    takeOver(path);
    QCOMPARE(f_->screen->texts(), QStringList({kOk}));
    QCOMPARE(window().takeoverStatus(), kGoodCounts);
    QCOMPARE(window().LabelPreluare->text(), kGoodCounts);
    QVERIFY(window().LabelPreluare->isVisible());

    // The same file again, by another user: the line names the first.
    f_->dm.glUser = QStringLiteral("dan");
    takeOver(path);
    ui::setMessagePresenter(std::move(recording));
    QCOMPARE(f_->screen->texts(), QStringList({kOk, kOk}));
    QCOMPARE(atBox, QStringList({QString(), QString()}));
    const testdb::Rows first = f_->su.exec(
        "select to_char(data_preluare at time zone 'UTC', 'DD.MM.YYYY HH24:MI:SS') from log_sameday_preluari "
        "order by id limit 1");
    const QString expected =
        QStringLiteral("Preluare: 3 randuri - 0 noi, 0 actualizate, 3 neschimbate, 0 pastrate (deja importate), "
                       "0 cu nota; total 1.344,49. Acelasi fisier a fost preluat si pe %1 de ana.")
            .arg(QString::fromStdString(*first[0][0]));
    QCOMPARE(window().takeoverStatus(), expected);
    QCOMPARE(window().LabelPreluare->toolTip(), expected);
    QCOMPARE(f_->su.exec("select utilizator from log_sameday_preluari order by id"),
             testdb::Rows({{"ana"}, {"dan"}}));
}

// The line speaks of the last take-over recorded: a workbook refused at its
// header leaves no line from an earlier file.
void TestCollectionsHistory::statusLineEmptiedByAFailedTakeOver() {
    searched();
    takeOver(kWorkbooks + QStringLiteral("/good.xlsx"));
    QCOMPARE(window().takeoverStatus(), kGoodCounts);
    takeOver(kWorkbooks + QStringLiteral("/bad_header_a.xlsx"));
    QCOMPARE(f_->screen->texts().size(), 2);
    QVERIFY(f_->screen->texts().last().startsWith(QStringLiteral("E: Err - ")));
    QCOMPARE(window().takeoverStatus(), QString());
    QCOMPARE(window().LabelPreluare->text(), QString());
}

// ---------------------------------------------------------------------------
// The history

// The line names users and files: as text, in its label and in its tooltip.
void TestCollectionsHistory::statusLineShowsTextAsText() {
    QFETCH(QString, text);
    QFETCH(QString, shown);
    window().show();
    window().setTakeoverStatus(QStringLiteral("Preluat de ") + text);
    QCOMPARE(window().LabelPreluare->textFormat(), Qt::PlainText);
    QCOMPARE(window().LabelPreluare->text(), QStringLiteral("Preluat de ") + shown);
    QCOMPARE(hostile::renderedByQt(window().LabelPreluare->toolTip()), QStringLiteral("Preluat de ") + shown);
}

void TestCollectionsHistory::historyNewestFirst() {
    // Two records of one moment (the later one first), one older, and a
    // take-over now. Times are kept in UTC and shown in the session's time
    // zone (the test cluster's Europe/Bucharest: +2 in winter, +3 in summer).
    f_->su.exec("insert into log_sameday_preluari (data_preluare, utilizator, nume_fisier, sha256, randuri, noi, "
                "actualizate, neschimbate, pastrate_postate, cu_nota, suma_ramburs) values "
                "('2024-01-02 03:04:05', 'ion', 'vechi.xlsx', null, 2, 2, 0, 0, 0, 1, 1234.5), "
                "('2025-06-07 08:09:10', 'ana', 'a.xlsx', null, 1, 0, 1, 0, 0, 0, 10), "
                "('2025-06-07 08:09:10', 'dan', 'b.xlsx', null, 1, 0, 0, 0, 1, 0, 0.1)");
    searched();
    takeOver(kWorkbooks + QStringLiteral("/good.xlsx"));
    QTest::mouseClick(window().ButtonIstoricPreluari, Qt::LeftButton);
    QCOMPARE(f_->screen->texts(), QStringList({kOk}));

    TfIstoricPreluari* h = window().fIstoricPreluari;
    QVERIFY(h != nullptr);
    QVERIFY(h->isVisible());
    QVERIFY(h->isWindow());
    QCOMPARE(h->parentWidget(), static_cast<QWidget*>(&window()));
    QCOMPARE(h->windowTitle(), QStringLiteral("Istoric preluari"));
    QVERIFY(!window().busy());

    const grid::DataGrid& g = *h->cxGridIstoric;
    QStringList captions;
    for (int c : g.visualOrder()) captions << g.columnHeader(c);
    QCOMPARE(captions, QStringList({"Data preluarii", "Utilizator", "Fisier", "Randuri", "Noi", "Actualizate",
                                    "Neschimbate", "Pastrate (deja importate)", "Cu nota", "Suma ramburs",
                                    "Anulata la", "Anulata de", "SHA-256 fisier"}));
    const QString now = QString::fromStdString(*f_->su.scalar(
        "select to_char(max(data_preluare) at time zone 'UTC', 'DD.MM.YYYY HH24:MI:SS') from log_sameday_preluari"));
    QCOMPARE(historyColumn("data_preluare"),
             QStringList({now, "07.06.2025 11:09:10", "07.06.2025 11:09:10", "02.01.2024 05:04:05"}));
    QCOMPARE(historyColumn("utilizator"), QStringList({"ana", "dan", "ana", "ion"}));
    QCOMPARE(historyColumn("nume_fisier"), QStringList({"good.xlsx", "b.xlsx", "a.xlsx", "vechi.xlsx"}));
    QCOMPARE(historyColumn("randuri"), QStringList({"3", "1", "1", "2"}));
    QCOMPARE(historyColumn("pastrate_postate"), QStringList({"0", "1", "0", "0"}));
    QCOMPARE(historyColumn("suma_ramburs"), QStringList({"1.344,49", "0,10", "10,00", "1.234,50"}));
    QCOMPARE(historyColumn("sha256").first().size(), 64);
    QCOMPARE(historyColumn("sha256").last(), QString());
}

// A user and a file name as the record keeps them, in the history's cells.
void TestCollectionsHistory::historyShowsTextAsText() {
    QFETCH(QString, text);
    QFETCH(QString, shown);
    f_->su.exec("insert into log_sameday_preluari (data_preluare, utilizator, nume_fisier, randuri, noi, "
                "actualizate, neschimbate, pastrate_postate, cu_nota, suma_ramburs) "
                "values (now(), $1, $1, 1, 1, 0, 0, 0, 0, 10)",
                {text.toStdString()});
    QTest::mouseClick(window().ButtonIstoricPreluari, Qt::LeftButton);
    QCOMPARE(f_->screen->texts(), QStringList());
    QCOMPARE(historyColumn("utilizator"), QStringList({shown}));
    QCOMPARE(historyColumn("nume_fisier"), QStringList({shown}));
}

void TestCollectionsHistory::historyReadAgainAtEachOpening() {
    searched();
    takeOver(kWorkbooks + QStringLiteral("/good.xlsx"));
    QTest::mouseClick(window().ButtonIstoricPreluari, Qt::LeftButton);
    QCOMPARE(historyColumn("nume_fisier"), QStringList({"good.xlsx"}));
    // Closed, a take-over, opened again: the new record is on top.
    window().fIstoricPreluari->close();
    QVERIFY(!window().fIstoricPreluari->isVisible());
    takeOver(kWorkbooks + QStringLiteral("/other.xlsx"));
    QTest::mouseClick(window().ButtonIstoricPreluari, Qt::LeftButton);
    QVERIFY(window().fIstoricPreluari->isVisible());
    QCOMPARE(historyColumn("nume_fisier"), QStringList({"other.xlsx", "good.xlsx"}));
    // "Inchide" hides it.
    QTest::mouseClick(window().fIstoricPreluari->ButtonInchide, Qt::LeftButton);
    QVERIFY(!window().fIstoricPreluari->isVisible());
    QCOMPARE(f_->screen->texts(), QStringList({kOk, kOk}));
}

// The same file taken over twice and another once: the total counts each
// file once, and follows the grid's filter.
void TestCollectionsHistory::historyTotalCountsEachFileOnce() {
    searched();
    takeOver(kWorkbooks + QStringLiteral("/good.xlsx"));
    takeOver(kWorkbooks + QStringLiteral("/good.xlsx"));
    takeOver(kWorkbooks + QStringLiteral("/other.xlsx"));
    f_->su.exec("insert into log_sameday_preluari (data_preluare, utilizator, nume_fisier, sha256, randuri, noi, "
                "actualizate, neschimbate, pastrate_postate, cu_nota, suma_ramburs) values "
                "('2024-01-02 03:04:05', 'ion', 'vechi.xlsx', null, 2, 2, 0, 0, 0, 0, 1000)");
    QTest::mouseClick(window().ButtonIstoricPreluari, Qt::LeftButton);
    TfIstoricPreluari* h = window().fIstoricPreluari;
    const testdb::Rows once = f_->su.exec(
        "select count(*), sum(randuri), sum(suma_ramburs) from (select distinct on (coalesce(sha256, id::text)) "
        "randuri, suma_ramburs from log_sameday_preluari) as f");
    QCOMPARE(*once[0][0], std::string("3"));
    const QString expected = QStringLiteral("Fisiere diferite: 3 (din 4 preluari) - randuri: %1, total %2; fiecare "
                                            "fisier socotit o data")
                                 .arg(QString::fromStdString(*once[0][1]),
                                      QString::fromStdString(regional::formatDecimal(*once[0][2], 2,
                                                                                     regional::current())));
    QCOMPARE(h->LabelTotal->text(), expected);
    QVERIFY(h->LabelTotal->isVisible());
    QCOMPARE(h->cxGridIstoric->footerText(h->cxGridIstoric->columnIndex(QStringLiteral("suma_ramburs"))), QString());
    // Only the file shown counts.
    h->cxGridIstoric->setColumnFilter(QStringLiteral("nume_fisier"), QStringLiteral("good"));
    QCOMPARE(h->LabelTotal->text(), QStringLiteral("Fisiere diferite: 1 (din 2 preluari) - randuri: 3, total 1.344,49; "
                                                   "fiecare fisier socotit o data"));
}

// Esc closes the history, as it closes a dialog; in a filter being typed it
// first clears the filter.
void TestCollectionsHistory::escapeClosesHistory() {
    searched();
    takeOver(kWorkbooks + QStringLiteral("/good.xlsx"));
    QTest::mouseClick(window().ButtonIstoricPreluari, Qt::LeftButton);
    TfIstoricPreluari* h = window().fIstoricPreluari;
    QVERIFY(h->isVisible());
    auto* filter = h->cxGridIstoric->findChild<QLineEdit*>();
    QVERIFY(filter != nullptr);
    filter->setFocus();
    QTest::keyClicks(filter, QStringLiteral("zzz"));
    QTest::keyClick(filter, Qt::Key_Escape);
    QVERIFY(h->isVisible());
    QCOMPARE(filter->text(), QString());
    QTest::keyClick(filter, Qt::Key_Escape);
    QVERIFY(!h->isVisible());
    // Opened again: Esc on the grid closes it.
    QTest::mouseClick(window().ButtonIstoricPreluari, Qt::LeftButton);
    QVERIFY(h->isVisible());
    h->cxGridIstoric->setFocus();
    QWidget* focused = h->focusWidget() != nullptr ? h->focusWidget() : h->cxGridIstoric;
    QTest::keyClick(focused, Qt::Key_Escape);
    QVERIFY(!h->isVisible());
    QCOMPARE(f_->screen->texts(), QStringList({kOk}));
}

// "Anuleaza preluarea": a question naming the file and its time; "Nu"
// changes nothing; "Da" takes the take-over back, reads the log and the
// history again and says how many rows went. Again: the server's refusal, as
// a warning.
void TestCollectionsHistory::takeBackFromTheHistory() {
    searched();
    takeOver(kWorkbooks + QStringLiteral("/good.xlsx"));
    QCOMPARE(window().cxGrid1->viewRowCount(), 4);
    QTest::mouseClick(window().ButtonIstoricPreluari, Qt::LeftButton);
    TfIstoricPreluari* h = window().fIstoricPreluari;
    QCOMPARE(h->ButtonAnuleazaPreluarea->text(), QStringLiteral("Anuleaza preluarea"));
    const QString when = historyColumn("data_preluare").first();
    const QString question =
        QStringLiteral("Q: Anulati preluarea fisierului \"good.xlsx\" din %1? Randurile adaugate de ea se sterg din "
                       "log, iar cele schimbate de ea primesc inapoi valorile de dinainte. Preluarea ramane in "
                       "istoric, marcata ca anulata.")
            .arg(when);

    QTest::mouseClick(h->ButtonAnuleazaPreluarea, Qt::LeftButton);
    QCOMPARE(f_->screen->texts(), QStringList({kOk, question}));
    QCOMPARE(*f_->su.scalar("select count(*) from log_sameday_incasari"), std::string("4"));

    f_->screen->yes = true;
    QTest::mouseClick(h->ButtonAnuleazaPreluarea, Qt::LeftButton);
    QCOMPARE(f_->screen->texts().mid(2),
             QStringList({question, QStringLiteral("I: Preluarea a fost anulata: 3 randuri sterse din log, 0 randuri "
                                                   "readuse la valorile de dinainte.")}));
    QCOMPARE(window().cxGrid1->viewRowCount(), 1);
    QCOMPARE(historyColumn("utilizator_anulare"), QStringList({"ana"}));
    const QString at = QString::fromStdString(*f_->su.scalar(
        "select to_char(data_anulare at time zone 'UTC', 'DD.MM.YYYY HH24:MI:SS') from log_sameday_preluari"));
    QCOMPARE(historyColumn("data_anulare"), QStringList({at}));
    // A take-over taken back leaves no file in the total.
    QCOMPARE(h->LabelTotal->text(), QStringLiteral("Fisiere diferite: 0 (din 1 preluari) - randuri: 0, total 0,00; "
                                                   "fiecare fisier socotit o data"));

    QTest::mouseClick(h->ButtonAnuleazaPreluarea, Qt::LeftButton);
    QCOMPARE(f_->screen->texts().mid(4),
             QStringList({question, QStringLiteral("W: Preluarea fisierului \"good.xlsx\" din %1 a fost anulata "
                                                   "deja, de ana la %2").arg(when, at)}));
    QVERIFY(!window().busy());
    QVERIFY(QApplication::overrideCursor() == nullptr);
}

void TestCollectionsHistory::historyFailure_data() {
    QTest::addColumn<QString>("breakIt");   // SQL as the superuser; "port": conVek to a port nobody serves
    QTest::addColumn<QString>("repair");
    QTest::addColumn<QString>("reason");    // after the lead sentence; "...": at least this, then more
    QTest::newRow("read refused") << "revoke select on log_sameday_preluari from vek"
                                  << "grant select on log_sameday_preluari to vek"
                                  << "permission denied for table log_sameday_preluari.";
    QTest::newRow("server gone") << "port" << "port"
                                 << QLatin1String(kServerUnreachable) + QStringLiteral(" (connection to server...");
}

void TestCollectionsHistory::historyFailure() {
    QFETCH(QString, breakIt);
    QFETCH(QString, repair);
    QFETCH(QString, reason);
    searched();
    QTest::mouseClick(window().ButtonIstoricPreluari, Qt::LeftButton);
    QVERIFY(window().fIstoricPreluari->isVisible());
    const int port = f_->dm.conVek.port();

    if (breakIt == QLatin1String("port"))
        f_->dm.conVek.setPort(1);
    else
        f_->su.exec(breakIt.toStdString());
    QTest::mouseClick(window().ButtonIstoricPreluari, Qt::LeftButton);
    if (repair == QLatin1String("port"))
        f_->dm.conVek.setPort(port);
    else
        f_->su.exec(repair.toStdString());

    QCOMPARE(f_->screen->boxes.size(), size_t{1});
    const QString text = f_->screen->texts().first();
    const QString lead = QStringLiteral("E: ") + QLatin1String(kHistoryUnreadable);
    QVERIFY2(text.startsWith(lead), qPrintable(text));
    if (reason.endsWith(QLatin1String("..."))) {
        QVERIFY2(text.mid(lead.size()).startsWith(reason.chopped(3)), qPrintable(text));
        QVERIFY2(text.endsWith(QLatin1Char(')')) && !text.contains(QLatin1Char('\n')), qPrintable(text));
    } else {
        QCOMPARE(text.mid(lead.size()), reason);
    }
    // No stale list stays up; the collections window takes input again.
    QVERIFY(!window().fIstoricPreluari->isVisible());
    QVERIFY(!window().fIstoricPreluari->dsLogSamedayPreluari.active());
    QVERIFY(!window().busy());
    QVERIFY(QApplication::overrideCursor() == nullptr);

    // And it works: a search, a take-over, the history.
    insertLog(f_->su, {"1ONB230000000002", "2024-02-02", "Cluj", 6});
    QTest::mouseClick(window().ButtonCauta, Qt::LeftButton);
    QCOMPARE(window().cxGrid1->viewRowCount(), 2);
    takeOver(kWorkbooks + QStringLiteral("/good.xlsx"));
    QCOMPARE(window().takeoverStatus(), kGoodCounts);
    QTest::mouseClick(window().ButtonIstoricPreluari, Qt::LeftButton);
    QVERIFY(window().fIstoricPreluari->isVisible());
    QCOMPARE(historyColumn("nume_fisier"), QStringList({"good.xlsx"}));
    QCOMPARE(f_->screen->boxes.size(), size_t{2});
}

// ---------------------------------------------------------------------------
// Places

void TestCollectionsHistory::placesBesideTheDesign_data() {
    QTest::addColumn<QSize>("size");   // at 96 dpi; empty: as designed
    QTest::addColumn<bool>("panel1");
    QTest::newRow("as designed") << QSize() << false;
    QTest::newRow("as designed, inspection panel shown") << QSize() << true;
    QTest::newRow("larger") << QSize(1600, 900) << false;
    QTest::newRow("narrower and lower, inspection panel shown") << QSize(900, 560) << true;
}

void TestCollectionsHistory::placesBesideTheDesign() {
    QFETCH(QSize, size);
    QFETCH(bool, panel1);
    auto& w = window();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QString longest =
        QStringLiteral("Preluare: 1.234 randuri - 1.000 noi, 200 actualizate, 30 neschimbate, 4 pastrate (deja "
                       "importate), 12 cu nota; total 123.456,78. Acelasi fisier a fost preluat si pe 12.12.2026 "
                       "09:15:02 de ana.");
    w.setTakeoverStatus(longest);
    if (size.isValid()) w.resize(scaledFor(w, size.width()), scaledFor(w, size.height()));
    w.Panel1->setVisible(panel1);
    QTRY_COMPARE(w.Panel1->isVisible(), panel1);
    QCoreApplication::processEvents();

    // The button right of the take-over button, where it was put.
    QCOMPARE(w.ButtonIstoricPreluari->parentWidget(), static_cast<QWidget*>(w.Panel2));
    QCOMPARE(w.ButtonIstoricPreluari->geometry(), scaledRect(w, QRect(637, 8, 105, 25)));
    QCOMPARE(w.ButtonIstoricPreluari->text(), QStringLiteral("Istoric preluari"));

    // The line: in the gap under the grid, across its width, tall enough for
    // a line of text, inside Panel2.
    const QRect line = inWindow(w.LabelPreluare);
    const QRect grid = inWindow(w.cxGrid1);
    QCOMPARE(line.left(), grid.left());
    QCOMPARE(line.width(), grid.width());
    QCOMPARE(line.top(), grid.bottom() + 1);
    QVERIFY(inWindow(w.Panel2).contains(line));
    QVERIFY2(line.height() >= w.LabelPreluare->fontMetrics().height(),
             qPrintable(QStringLiteral("%1 < %2").arg(line.height()).arg(w.LabelPreluare->fontMetrics().height())));
    // A line too long for it is cut, whole in its tooltip.
    QVERIFY(w.LabelPreluare->fontMetrics().horizontalAdvance(w.LabelPreluare->text()) <= line.width());
    QCOMPARE(w.LabelPreluare->toolTip(), longest);
    QCOMPARE(w.takeoverStatus(), longest);

    // Neither overlaps any other control: the design's, the posting run's,
    // "Export Excel", the grid with its counts line, the inspection panel.
    auto* exportButton = w.findChild<QWidget*>(QStringLiteral("ButtonExportExcel"));
    auto* counts = w.findChild<QWidget*>(QStringLiteral("statusSummary"));
    QVERIFY(exportButton && counts);
    QVERIFY(grid.contains(inWindow(counts)));
    const QList<QWidget*> others = {w.Label3, w.ButtonAlegeFisier, w.GroupBox1, w.ButtonImportaIncasarea,
                                    w.ButtonImportaToateIncasarile, w.ButtonOpreste, w.LabelProgres,
                                    exportButton, w.cxGrid1, w.Panel1};
    for (QWidget* mine : {static_cast<QWidget*>(w.ButtonIstoricPreluari), static_cast<QWidget*>(w.LabelPreluare)})
        for (QWidget* other : others) {
            if (other == w.Panel1 && !panel1) continue;
            QVERIFY2(!inWindow(mine).intersects(inWindow(other)),
                     qPrintable(mine->objectName() + QStringLiteral(" overlaps ") + other->objectName()));
        }
}

QTEST_MAIN(TestCollectionsHistory)
#include "tst_collections_history.moc"
