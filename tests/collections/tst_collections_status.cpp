// The state of each collection: the rule table without widgets, then the
// column "stare", the row marks and the line of counts in the collections
// window over a company database of its own (real widgets offscreen).
#include <QAbstractScrollArea>
#include <QHelpEvent>
#include <QToolButton>
#include <QToolTip>

#include "collections/rules/collection_status.h"
#include "collections/status/collection_status_view.h"
#include "window_fixture.h"

using namespace coltest;
using collections::CollectionFacts;
using collections::CollectionState;
using collections::CollectionStatus;

Q_DECLARE_METATYPE(CollectionFacts)
Q_DECLARE_METATYPE(CollectionState)

namespace {

CollectionFacts facts(bool receipt, bool invoice, std::optional<double> amount, std::optional<double> received,
                      bool note) {
    return {receipt, invoice, amount, received, note};
}

// The colours down the row indicators (x = 2, clear of the focus arrow):
// each row's fill, with a y in its middle, top to bottom.
std::vector<std::pair<QColor, int>> indicatorRuns(QWidget* viewport) {
    const QImage img = viewport->grab().toImage();
    std::vector<std::pair<QColor, int>> runs;
    int y = 0;
    while (y < img.height()) {
        const QRgb c = img.pixel(2, y);
        int end = y;
        while (end < img.height() && img.pixel(2, end) == c) ++end;
        if (end - y >= 4) runs.emplace_back(QColor(c), (y + end) / 2);   // a fill, not a border line
        y = end;
    }
    return runs;
}

}  // namespace

class TestCollectionsStatus : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { f_ = std::make_unique<Fixture>("colstat"); }
    void init();
    void cleanup() { f_->end(); }
    void cleanupTestCase() { f_.reset(); }

    void statusTable_data();
    void statusTable();
    void rowsInTheWindow_data();
    void rowsInTheWindow();
    void countsLineFollowsFilters();
    void sortsAndGroupsByState();

private:
    grid::DataGrid& grid() { return *f_->window->cxGrid1; }
    collections::StatusSummary* summary() {
        return grid().findChild<collections::StatusSummary*>(QStringLiteral("statusSummary"));
    }
    int viewRowOf(const QString& awb);
    QStringList shownAwbs();

    std::unique_ptr<Fixture> f_;
};

// Seven collections of 2024-03-05: one of each state, and three with a note.
void TestCollectionsStatus::init() {
    f_->clearLog();
    auto& su = f_->su;
    const std::string day = "2024-03-05";
    struct Row {
        const char* awb;
        const char* judet;
        double suma;
        std::optional<double> receipt;   // val_mon of the receipt; nullopt: none
        bool invoice;
        const char* note;
    };
    const Row rows[] = {
        {"S1", "Cluj", 10, std::nullopt, false, nullptr},
        {"S2", "Cluj", 20, 20, true, nullptr},
        {"S3", "Alba", 30, 30, false, ""},   // an empty note is no note
        {"S4", "Alba", 40, 39.99, true, nullptr},
        {"S5", "Cluj", 50, std::nullopt, false, "Data invalida: 31.02.2024"},
        {"S6", "Alba", 60, 60, true, "Suma citita din text"},
        {"S7", "Iasi", 70, 70.01, false, "Judet necunoscut"},
    };
    for (const Row& r : rows) {
        insertLog(su, {r.awb, day, r.judet, r.suma});
        if (r.receipt) insertDoc(su, day, "Ch_INC", r.awb, *r.receipt);
        if (r.invoice) insertDoc(su, day, "Fact_CL", std::string("F") + r.awb, r.suma);
        if (r.invoice) insertAllocation(su, day, r.awb, day, "Fact_CL", std::string("F") + r.awb, day);
        if (r.note) su.exec("update log_sameday_incasari set err_ins_vek = $1 where awb = $2", {r.note, r.awb});
    }
    auto& w = f_->begin();
    w.show();
    w.cxDateEditDataIncep->setDate(QDate(2024, 3, 1));
    QTest::mouseClick(w.ButtonCauta, Qt::LeftButton);
    QCOMPARE(w.dsLogSamedayIncasari.recordCount(), size_t{7});
}

int TestCollectionsStatus::viewRowOf(const QString& awb) {
    const int c = grid().columnIndex(QStringLiteral("awb"));
    for (int r = 0; r < grid().viewRowCount(); ++r)
        if (!grid().isGroupRow(r) && grid().cellText(r, c) == awb) return r;
    return -1;
}

QStringList TestCollectionsStatus::shownAwbs() {
    QStringList out;
    const int c = grid().columnIndex(QStringLiteral("awb"));
    for (uint32_t r : grid().filteredRecords()) out << grid().recordText(r, c);
    return out;
}

void TestCollectionsStatus::statusTable_data() {
    QTest::addColumn<CollectionFacts>("facts");
    QTest::addColumn<CollectionState>("state");
    QTest::addColumn<bool>("noted");
    QTest::addColumn<QString>("text");
    QTest::addColumn<uint>("color");
    using S = CollectionState;
    // facts: receipt, invoice, suma_ramburs, val_mon_ch, note
    QTest::newRow("no receipt") << facts(false, false, 10, std::nullopt, false) << S::NotPosted << false
                                << "De importat" << 0xF0B400u;
    QTest::newRow("no receipt, amount NULL") << facts(false, false, std::nullopt, std::nullopt, false)
                                             << S::NotPosted << false << "De importat" << 0xF0B400u;
    QTest::newRow("on invoice") << facts(true, true, 10, 10, false) << S::OnInvoice << false
                                << "Importata pe factura" << 0x2E9E45u;
    QTest::newRow("without invoice") << facts(true, false, 10, 10, false) << S::WithoutInvoice << false
                                     << "Importata fara factura" << 0x2F7FD8u;
    QTest::newRow("amount differs, on invoice") << facts(true, true, 40, 39.99, false) << S::AmountDiffers
                                                << false << "Suma diferita" << 0x9A3CC8u;
    QTest::newRow("amount differs, no invoice") << facts(true, false, 70, 70.01, false) << S::AmountDiffers
                                                << false << "Suma diferita" << 0x9A3CC8u;
    QTest::newRow("same to the cent") << facts(true, true, 0.1 + 0.2, 0.3, false) << S::OnInvoice << false
                                      << "Importata pe factura" << 0x2E9E45u;
    QTest::newRow("receipt amount NULL") << facts(true, true, 10, std::nullopt, false) << S::AmountDiffers
                                         << false << "Suma diferita" << 0x9A3CC8u;
    QTest::newRow("logged amount NULL") << facts(true, false, std::nullopt, 5, false) << S::AmountDiffers
                                        << false << "Suma diferita" << 0x9A3CC8u;
    QTest::newRow("both amounts NULL") << facts(true, false, std::nullopt, std::nullopt, false)
                                       << S::WithoutInvoice << false << "Importata fara factura" << 0x2F7FD8u;
    // Two at once: the note's colour, both in the text.
    QTest::newRow("note, no receipt") << facts(false, false, 10, std::nullopt, true) << S::NotPosted << true
                                      << "De importat, cu nota" << 0xD02828u;
    QTest::newRow("note, on invoice") << facts(true, true, 10, 10, true) << S::OnInvoice << true
                                      << "Importata pe factura, cu nota" << 0xD02828u;
    QTest::newRow("note, without invoice") << facts(true, false, 10, 10, true) << S::WithoutInvoice << true
                                           << "Importata fara factura, cu nota" << 0xD02828u;
    QTest::newRow("note, amount differs") << facts(true, true, 10, 11, true) << S::AmountDiffers << true
                                          << "Suma diferita, cu nota" << 0xD02828u;
}

void TestCollectionsStatus::statusTable() {
    QFETCH(CollectionFacts, facts);
    QFETCH(CollectionState, state);
    QFETCH(bool, noted);
    QFETCH(QString, text);
    QFETCH(uint, color);
    const CollectionStatus s = collections::collectionStatus(facts);
    QCOMPARE(s.state, state);
    QCOMPARE(s.noted, noted);
    QCOMPARE(QString::fromStdString(collections::statusText(s)), text);
    QCOMPARE(collections::statusColor(s), color);
    // No state's text holds another's: a filter on one keeps that state only.
    for (CollectionState other : collections::kCollectionStates)
        if (other != state)
            QVERIFY(!text.contains(QString::fromUtf8(collections::stateText(other).data()), Qt::CaseInsensitive));
}

void TestCollectionsStatus::rowsInTheWindow_data() {
    QTest::addColumn<QString>("awb");
    QTest::addColumn<QString>("stare");
    QTest::addColumn<QColor>("indicator");
    QTest::addColumn<QString>("tip");
    QTest::newRow("S1") << "S1" << "De importat" << QColor(0xF0B400) << "";
    QTest::newRow("S2") << "S2" << "Importata pe factura" << QColor(0x2E9E45) << "";
    QTest::newRow("S3") << "S3" << "Importata fara factura" << QColor(0x2F7FD8) << "";
    QTest::newRow("S4") << "S4" << "Suma diferita" << QColor(0x9A3CC8) << "";
    QTest::newRow("S5") << "S5" << "De importat, cu nota" << QColor(0xD02828) << "Data invalida: 31.02.2024";
    QTest::newRow("S6") << "S6" << "Importata pe factura, cu nota" << QColor(0xD02828) << "Suma citita din text";
    QTest::newRow("S7") << "S7" << "Suma diferita, cu nota" << QColor(0xD02828) << "Judet necunoscut";
}

void TestCollectionsStatus::rowsInTheWindow() {
    QFETCH(QString, awb);
    QFETCH(QString, stare);
    QFETCH(QColor, indicator);
    QFETCH(QString, tip);
    auto& g = grid();
    const int stareCol = g.columnIndex(QStringLiteral("stare"));
    QCOMPARE(stareCol, 23);   // after the designed columns
    const int row = viewRowOf(awb);
    QVERIFY(row >= 0);
    QCOMPARE(g.cellText(row, stareCol), stare);
    QCOMPARE(g.rowMark(row).indicator, indicator);
    QCOMPARE(g.rowMark(row).toolTip, tip);
    // Painted: the row's indicator has the colour; the note shows as the
    // tooltip over the row's cells.
    auto* area = g.findChild<QAbstractScrollArea*>(QStringLiteral("gridArea"));
    QVERIFY(area);
    const auto runs = indicatorRuns(area->viewport());
    QVERIFY(row < static_cast<int>(runs.size()));
    QCOMPARE(runs[static_cast<size_t>(row)].first, indicator);
    QToolTip::hideText();
    const QPoint at(300, runs[static_cast<size_t>(row)].second);
    QHelpEvent help(QEvent::ToolTip, at, area->viewport()->mapToGlobal(at));
    QApplication::sendEvent(area->viewport(), &help);
    if (tip.isEmpty())
        QVERIFY(!QToolTip::isVisible());
    else
        QCOMPARE(QToolTip::text(), tip);
}

// The entries' texts, " | " between them.
static QString countsText(collections::StatusSummary* s) {
    QStringList out;
    for (size_t i = 0; i < collections::StatusSummary::kEntries; ++i) out << s->entry(i)->text();
    return out.join(QStringLiteral(" | "));
}

static QString checkedEntries(collections::StatusSummary* s) {
    QString out;
    for (size_t i = 0; i < collections::StatusSummary::kEntries; ++i)
        if (s->entry(i)->isChecked()) out += QString::number(i);
    return out;
}

void TestCollectionsStatus::countsLineFollowsFilters() {
    auto& g = grid();
    auto* line = summary();
    QVERIFY(line);
    QVERIFY(line->isVisible());
    const QString all = QStringLiteral(
        "De importat: 2 / 60,00 | Suma diferita: 2 / 110,00 | Importata fara factura: 1 / 30,00 | "
        "Importata pe factura: 2 / 80,00 | Cu nota: 3 / 180,00");
    QCOMPARE(countsText(line), all);

    // A filter typed in the filter row narrows the counts.
    g.setColumnFilter(QStringLiteral("judet_destinatar"), QStringLiteral("alba"));
    const QString alba = QStringLiteral(
        "De importat: 0 / 0,00 | Suma diferita: 1 / 40,00 | Importata fara factura: 1 / 30,00 | "
        "Importata pe factura: 1 / 60,00 | Cu nota: 1 / 60,00");
    QCOMPARE(countsText(line), alba);

    // A click filters to the state; the counts stay, the entry is checked.
    QTest::mouseClick(line->entry(3), Qt::LeftButton);
    QCOMPARE(shownAwbs(), QStringList{QStringLiteral("S6")});
    QCOMPARE(g.columnFilter(23), QStringLiteral("Importata pe factura"));
    QCOMPARE(countsText(line), alba);
    QCOMPARE(checkedEntries(line), QStringLiteral("3"));
    // Another entry takes its place; the note is one too.
    QTest::mouseClick(line->entry(4), Qt::LeftButton);
    QCOMPARE(checkedEntries(line), QStringLiteral("4"));
    QCOMPARE(shownAwbs(), QStringList{QStringLiteral("S6")});
    g.setColumnFilter(QStringLiteral("judet_destinatar"), QString());
    QCOMPARE(shownAwbs(), (QStringList{QStringLiteral("S5"), QStringLiteral("S6"), QStringLiteral("S7")}));
    QCOMPARE(countsText(line), all);
    // A state counts its noted rows too, and its filter shows them.
    QTest::mouseClick(line->entry(0), Qt::LeftButton);
    QCOMPARE(shownAwbs(), (QStringList{QStringLiteral("S1"), QStringLiteral("S5")}));
    // The checked entry again: no filter on the state.
    QTest::mouseClick(line->entry(0), Qt::LeftButton);
    QCOMPARE(g.columnFilter(23), QString());
    QCOMPARE(checkedEntries(line), QString());
    QCOMPARE(g.filteredRecordCount(), 7);

    // The states follow the log: S1 posted, a search later.
    insertDoc(f_->su, "2024-03-05", "Ch_INC", "S1", 10);
    QTest::mouseClick(f_->window->ButtonCauta, Qt::LeftButton);
    QCOMPARE(countsText(line), QStringLiteral(
        "De importat: 1 / 50,00 | Suma diferita: 2 / 110,00 | Importata fara factura: 2 / 40,00 | "
        "Importata pe factura: 2 / 80,00 | Cu nota: 3 / 180,00"));
    QCOMPARE(g.cellText(viewRowOf(QStringLiteral("S1")), 23), QStringLiteral("Importata fara factura"));
}

void TestCollectionsStatus::sortsAndGroupsByState() {
    auto& g = grid();
    const QStringList ascending = QString::fromLatin1("S1 S5 S3 S2 S6 S4 S7").split(QLatin1Char(' '));
    g.sortByColumn(23, Qt::AscendingOrder);
    QCOMPARE(shownAwbs(), ascending);
    g.sortByColumn(23, Qt::DescendingOrder);
    QStringList descending = ascending;
    std::reverse(descending.begin(), descending.end());
    QCOMPARE(shownAwbs(), descending);
    // Grouped by state: one group per text; the filter row works inside.
    g.clearSort();
    g.groupByColumn(23);
    QCOMPARE(g.viewRowCount(), 7);
    g.setColumnFilter(23, QStringLiteral("cu nota"));
    QCOMPARE(g.viewRowCount(), 3);
    g.expandAll();
    QCOMPARE(shownAwbs(), (QStringList{QStringLiteral("S5"), QStringLiteral("S6"), QStringLiteral("S7")}));
    QCOMPARE(g.viewRowCount(), 6);
}

QTEST_MAIN(TestCollectionsStatus)
#include "tst_collections_status.moc"
