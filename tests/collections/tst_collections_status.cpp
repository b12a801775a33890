// The state of each collection: the rule table without widgets, then the
// column "stare", the row marks and the line of counts in the collections
// window over a company database of its own (real widgets offscreen).
#include <QAbstractScrollArea>
#include <QHelpEvent>
#include <QToolButton>
#include <QToolTip>

#include "collections/rules/collection_status.h"
#include "collections/status/collection_status_view.h"
#include "support/hostile_text.h"
#include "window_fixture.h"

using namespace coltest;
using collections::CollectionFacts;
using collections::CollectionState;
using collections::CollectionStatus;

// These declarations let QTest::addColumn and QFETCH carry the rule types in the data tables.
Q_DECLARE_METATYPE(CollectionFacts)
Q_DECLARE_METATYPE(CollectionState)

namespace {

// Amounts of two decimals, allocated whole when there is an invoice.
CollectionFacts facts(bool receipt, bool invoice, std::optional<double> amount, std::optional<double> received,
                      bool note) {
    // roundedAmount starts equal to the amount and allocated equals the receipt's amount only with
    // an invoice; the receipt-owner rows compare receiptAwb against the "AWB1" set here.
    CollectionFacts f;
    f.hasReceipt = receipt;
    f.hasInvoice = invoice;
    f.amount = amount;
    f.receiptAmount = received;
    f.hasNote = note;
    f.awb = "AWB1";
    f.roundedAmount = amount;
    if (invoice) f.allocated = received;
    return f;
}

// The same facts changed by one function.
template <class Change>
CollectionFacts with(CollectionFacts f, Change change) {
    // f is taken by value, so the base facts passed in are left unchanged.
    change(f);
    return f;
}

// The colours down the row indicators (x = 2, clear of the focus arrow):
// each row's fill, with a y in its middle, top to bottom.
std::vector<std::pair<QColor, int>> indicatorRuns(QWidget* viewport) {
    // The test scans the column x = 2 of the grabbed viewport top to bottom and groups equal
    // pixels into runs; a run from y = 20 up to end = 42 yields its colour and y = 31. Runs
    // shorter than 4 pixels are dropped, and the callers index the runs by view row.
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
    // The rows come from hostile::addTexts; the test reads their columns "text" and "shown".
    void noteAndCellsShowTextAsText_data() { hostile::addTexts(); }
    void noteAndCellsShowTextAsText();
    void statesThatNeverLie();

private:
    grid::DataGrid& grid() { return *f_->window->cxGrid1; }
    // Looked up by object name, so it is null if the grid has no such child;
    // countsLineFollowsFilters checks for that.
    collections::StatusSummary* summary() {
        return grid().findChild<collections::StatusSummary*>(QStringLiteral("statusSummary"));
    }
    int viewRowOf(const QString& awb);
    QStringList shownAwbs();

    std::unique_ptr<Fixture> f_;
};

// Seven collections of 2024-03-05: one of each state, and three with a note.
void TestCollectionsStatus::init() {
    // Empties the log before the seven rows go in; each test then starts from this same set of
    // seven rows and one search.
    f_->clearLog();
    auto& su = f_->su;
    const std::string day = "2024-03-05";
    struct Row {
        const char* awb;
        const char* judet;
        double suma;
        // The receipt's amount can differ from suma: S4's 39.99 against 40 and S7's 70.01 against
        // 70 give Suma diferita.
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
        // An invoice is made with the collection's amount, "F" before the AWB as its number, and
        // is allocated to the receipt, as the on-invoice states need.
        if (r.invoice) insertDoc(su, day, "Fact_CL", std::string("F") + r.awb, r.suma);
        if (r.invoice) insertAllocation(su, day, r.awb, day, "Fact_CL", std::string("F") + r.awb, day);
        // Only a non-null note is written, so S3's empty string is still stored, and the expected
        // states show that it counts as no note.
        if (r.note) su.exec("update log_sameday_incasari set err_ins_vek = $1 where awb = $2", {r.note, r.awb});
    }
    auto& w = f_->begin();
    w.show();
    // The rows are of 2024-03-05, so a search from 2024-03-01 shows all seven.
    w.cxDateEditDataIncep->setDate(QDate(2024, 3, 1));
    QTest::mouseClick(w.ButtonCauta, Qt::LeftButton);
    QCOMPARE(w.dsLogSamedayIncasari.recordCount(), size_t{7});
}

// Group rows are skipped; -1 means the AWB is not among the shown rows, because it is filtered out
// or its group is collapsed.
int TestCollectionsStatus::viewRowOf(const QString& awb) {
    const int c = grid().columnIndex(QStringLiteral("awb"));
    for (int r = 0; r < grid().viewRowCount(); ++r)
        if (!grid().isGroupRow(r) && grid().cellText(r, c) == awb) return r;
    return -1;
}

QStringList TestCollectionsStatus::shownAwbs() {
    QStringList out;
    const int c = grid().columnIndex(QStringLiteral("awb"));
    // Walks the filtered records in the grid's order, so the list follows filter and sort but not
    // whether a group is collapsed.
    for (uint32_t r : grid().filteredRecords()) out << grid().recordText(r, c);
    return out;
}

// Each row maps one set of facts to a state, a noted flag, a text and a colour; every noted row
// expects the same colour whatever its state, including Unpostable.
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
                                             << S::Unpostable << false << "Neimportabila: fara suma" << 0x8A8A8Au;
    QTest::newRow("on invoice") << facts(true, true, 10, 10, false) << S::OnInvoice << false
                                << "Importata pe factura" << 0x2E9E45u;
    QTest::newRow("without invoice") << facts(true, false, 10, 10, false) << S::WithoutInvoice << false
                                     << "Importata fara factura" << 0x2F7FD8u;
    QTest::newRow("amount differs, on invoice") << facts(true, true, 40, 39.99, false) << S::AmountDiffers
                                                << false << "Suma diferita" << 0x9A3CC8u;
    QTest::newRow("amount differs, no invoice") << facts(true, false, 70, 70.01, false) << S::AmountDiffers
                                                << false << "Suma diferita" << 0x9A3CC8u;
    // 0.1 + 0.2 is not exactly 0.3 as a double; compared in cents the two match, so the state is
    // OnInvoice.
    QTest::newRow("same to the cent") << facts(true, true, 0.1 + 0.2, 0.3, false) << S::OnInvoice << false
                                      << "Importata pe factura" << 0x2E9E45u;
    // A NULL amount on only one side counts as a difference, but two NULL amounts match.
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
    // Amounts of more than two decimals: the server's rounding, as the
    // receipt's, compared in cents.
    const auto rounded = [](double r) { return [r](CollectionFacts& f) { f.roundedAmount = r; }; };
    QTest::newRow("1,005 and its receipt of 1,01") << with(facts(true, true, 1.005, 1.01, false), rounded(1.01))
                                                   << S::OnInvoice << false << "Importata pe factura" << 0x2E9E45u;
    QTest::newRow("1,255 and its receipt of 1,26") << with(facts(true, false, 1.255, 1.26, false), rounded(1.26))
                                                   << S::WithoutInvoice << false << "Importata fara factura"
                                                   << 0x2F7FD8u;
    QTest::newRow("1,005 and a receipt of 1,00") << with(facts(true, false, 1.005, 1.00, false), rounded(1.01))
                                                 << S::AmountDiffers << false << "Suma diferita" << 0x9A3CC8u;
    // Allocated in part: what is not allocated stays on the receipt.
    const auto allocated = [](std::optional<double> a) { return [a](CollectionFacts& f) { f.allocated = a; }; };
    QTest::newRow("allocated in part") << with(facts(true, true, 640, 640, false), allocated(64)) << S::PartlyAllocated
                                       << false << "Importata, nealocata integral" << 0x1F9E9Eu;
    QTest::newRow("allocated to the cent") << with(facts(true, true, 0.3, 0.3, false), allocated(0.1 + 0.2))
                                           << S::OnInvoice << false << "Importata pe factura" << 0x2E9E45u;
    QTest::newRow("allocated in part, note") << with(facts(true, true, 640, 640, true), allocated(64))
                                             << S::PartlyAllocated << true
                                             << "Importata, nealocata integral, cu nota" << 0xD02828u;
    // Never postable: the posting refuses it, or the receipt is another's.
    QTest::newRow("no AWB") << with(facts(false, false, 5, std::nullopt, true), [](CollectionFacts& f) {
        f.hasAwb = false;
        f.awb.clear();
    }) << S::Unpostable << true << "Neimportabila: fara AWB, cu nota" << 0xD02828u;
    QTest::newRow("amount a receipt cannot hold") << facts(false, false, 1e13, std::nullopt, false) << S::Unpostable
                                                  << false << "Neimportabila: suma prea mare" << 0x8A8A8Au;
    QTest::newRow("amount zero") << facts(false, false, 0, std::nullopt, false) << S::Unpostable << false
                                 << "Neimportabila: suma 0 sau negativa" << 0x8A8A8Au;
    QTest::newRow("amount negative") << facts(false, false, -50, std::nullopt, false) << S::Unpostable << false
                                     << "Neimportabila: suma 0 sau negativa" << 0x8A8A8Au;
    // 0.004 is positive, but its rounded amount is 0, so it is refused as a zero amount.
    QTest::newRow("0,004: a receipt of 0,00") << with(facts(false, false, 0.004, std::nullopt, false), rounded(0))
                                              << S::Unpostable << false << "Neimportabila: suma 0 sau negativa"
                                              << 0x8A8A8Au;
    // A receipt whose AWB differs from the facts' "AWB1" makes the collection Unpostable; the same
    // AWB leaves the usual state.
    const auto receiptOf = [](const char* awb) { return [awb](CollectionFacts& f) { f.receiptAwb = awb; }; };
    QTest::newRow("receipt of another AWB") << with(facts(true, true, 7, 5, false), receiptOf("AAA1"))
                                            << S::Unpostable << false << "Neimportabila: chitanta altui AWB"
                                            << 0x8A8A8Au;
    QTest::newRow("receipt of this AWB") << with(facts(true, true, 5, 5, false), receiptOf("AWB1")) << S::OnInvoice
                                         << false << "Importata pe factura" << 0x2E9E45u;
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
    // Beyond the four results, no text of another state and no full status text of another state
    // may appear, ignoring case, inside this row's text; statuses of the same state, such as its
    // noted form, are exempt.
    QCOMPARE(collections::statusColor(s), color);
    // No state's text holds another's: a filter on one keeps that state only.
    for (CollectionState other : collections::kCollectionStates)
        if (other != state)
            QVERIFY(!text.contains(QString::fromUtf8(collections::stateText(other).data()), Qt::CaseInsensitive));
    for (const CollectionStatus& other : collections::allStatuses())
        if (other.state != state)
            QVERIFY(!text.contains(QString::fromStdString(collections::statusText(other)), Qt::CaseInsensitive));
}

// The log of one date as the posting leaves it, each row in its state; then
// "De importat" chosen and every shown collection posted: the walk posts them
// all and stops at none.
void TestCollectionsStatus::statesThatNeverLie() {
    // The seven rows from init are dropped and ten are inserted.
    f_->clearLog();
    auto& su = f_->su;
    const std::string day = "2024-03-05";
    const std::pair<const char*, double> rows[] = {
        {"AAA123456789012345", 7}, {"BBB123456789012345", 8}, {"N1", 0},   {"NOAWB", 5}, {"Z1", -50},
        {"D1", 1.005},             {"D2", 1.255},             {"P1", 640}, {"W1", 10},   {"W2", 20}};
    for (const auto& [awb, suma] : rows) insertLog(su, {awb, day, "Cluj", suma});
    // N1 keeps no amount and NOAWB keeps no AWB; the latter shows an empty AWB cell and is found
    // by the empty first word of its expected line.
    su.exec("update log_sameday_incasari set suma_ramburs = null where awb = 'N1'; "
            "update log_sameday_incasari set awb = null where awb = 'NOAWB'");
    // AAA's receipt, numbered by the 15 characters BBB ends in too.
    insertDoc(su, day, "Ch_INC", "123456789012345", 7);
    // obs names AAA as the receipt's owner, and BBB, whose last 15 characters are the same, is
    // expected to be refused as the receipt of another AWB.
    su.exec("update doc set obs = 'Incasare ramburs Sameday AWB AAA123456789012345' where nr_doc = '123456789012345'");
    insertDoc(su, day, "Fact_CL", "FA", 7);
    insertAllocation(su, day, "123456789012345", day, "Fact_CL", "FA", day);
    insertDoc(su, day, "Ch_INC", "D1", 1.01);
    insertDoc(su, day, "Fact_CL", "FD1", 1.01);
    insertAllocation(su, day, "D1", day, "Fact_CL", "FD1", day);
    insertDoc(su, day, "Ch_INC", "D2", 1.26);
    insertDoc(su, day, "Ch_INC", "P1", 640);
    insertDoc(su, day, "Fact_CL", "FP1", 64);
    insertAllocation(su, day, "P1", day, "Fact_CL", "FP1", day);
    // Only 64 of P1's 640 are allocated, so P1 is partly allocated.
    su.exec("update doc_fin set suma = 64 where nr_doc_fin = 'P1'");
    // The final check counts only receipts with emitent 'ana', the user set just below for the
    // posting.
    su.exec("insert into emitent (emitent, operator_parola) values ('ana', 'x') on conflict do nothing; "
            "insert into aplicatie_mob_emitent (aplicatie_mob, emitent, rol) values ('wParvolen', 'ana', 'operator') "
            "on conflict do nothing");
    f_->dm.glUser = QStringLiteral("ana");
    auto& w = *f_->window;
    // The window and its start date of 2024-03-01 remain from init, so a click on Cauta is enough.
    QTest::mouseClick(w.ButtonCauta, Qt::LeftButton);
    QCOMPARE(w.dsLogSamedayIncasari.recordCount(), size_t{10});

    auto stare = [&](const QString& awb) {
        const int row = viewRowOf(awb);
        return row < 0 ? QStringLiteral("<none>") : grid().cellText(row, 23);
    };
    const QStringList expected = {
        "AAA123456789012345 Importata pe factura",
        "BBB123456789012345 Neimportabila: chitanta altui AWB",
        "D1 Importata pe factura",
        "D2 Importata fara factura",
        "N1 Neimportabila: fara suma",
        "P1 Importata, nealocata integral",
        "W1 De importat",
        "W2 De importat",
        "Z1 Neimportabila: suma 0 sau negativa",
        " Neimportabila: fara AWB",
    };
    QStringList got;
    for (const QString& line : expected) {
        const QString awb = line.section(' ', 0, 0);
        got << awb + ' ' + stare(awb);
    }
    QCOMPARE(got, expected);
    // W1 10 + W2 20 gives 2 / 30,00; the refused rows are BBB 8, NOAWB 5, Z1 -50 and N1 without an
    // amount, so 4 rows summing to -37,00.
    QCOMPARE(summary()->entry(0)->text(), QStringLiteral("De importat: 2 / 30,00"));
    QCOMPARE(summary()->entry(1)->text(), QStringLiteral("Neimportabila: 4 / -37,00"));

    // Only W1 and W2 stay shown, so the run posts those two and reaches no refused row; the empty
    // screen means no error.
    QTest::mouseClick(summary()->entry(0), Qt::LeftButton);
    QCOMPARE(shownAwbs(), (QStringList{QStringLiteral("W1"), QStringLiteral("W2")}));
    QTest::mouseClick(w.ButtonImportaToateIncasarile, Qt::LeftButton);
    QCOMPARE(f_->screen->texts(), QStringList());
    QCOMPARE(f_->su.scalar("select string_agg(nr_doc, ' ' order by nr_doc) from doc where tip_doc = 'Ch_INC' "
                           "and emitent = 'ana'"),
             testdb::Value("W1 W2"));
    // A click on the already checked entry removes the state filter (see
    // countsLineFollowsFilters), so W1 is shown again with its new state.
    QTest::mouseClick(summary()->entry(0), Qt::LeftButton);   // every state again
    QCOMPARE(stare(QStringLiteral("W1")), QStringLiteral("Importata fara factura"));
}

void TestCollectionsStatus::rowsInTheWindow_data() {
    QTest::addColumn<QString>("awb");
    QTest::addColumn<QString>("stare");
    QTest::addColumn<QColor>("indicator");
    QTest::addColumn<QString>("tip");
    // S3 has no tooltip: its note is the empty string.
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
    // The tests read the state through this index; it comes after the designed columns.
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
    // Any tooltip left over from earlier is hidden first, so only this row's help event can show
    // one.
    QToolTip::hideText();
    // x = 300 is over the row's cells; y is the middle of the row's indicator fill.
    const QPoint at(300, runs[static_cast<size_t>(row)].second);
    QHelpEvent help(QEvent::ToolTip, at, area->viewport()->mapToGlobal(at));
    QApplication::sendEvent(area->viewport(), &help);
    if (tip.isEmpty())
        QVERIFY(!QToolTip::isVisible());
    else
        QCOMPARE(QToolTip::text(), tip);
}

// A report's name and the server's note on a row: its cells and the note's
// tooltip show them as text.
void TestCollectionsStatus::noteAndCellsShowTextAsText() {
    QFETCH(QString, text);
    QFETCH(QString, shown);
    // The same text goes into the note and into two other columns, and the search reloads it.
    f_->su.exec("update log_sameday_incasari set err_ins_vek = $1, nume_destinatar = $1, nume_fisier = $1 "
                "where awb = 'S5'",
                {text.toStdString()});
    QTest::mouseClick(f_->window->ButtonCauta, Qt::LeftButton);
    auto& g = grid();
    const int row = viewRowOf(QStringLiteral("S5"));
    QVERIFY(row >= 0);
    for (const char* field : {"nume_destinatar", "nume_fisier", "err_ins_vek"})
        QCOMPARE(g.cellText(row, g.columnIndex(QLatin1String(field))), shown);
    auto* area = g.findChild<QAbstractScrollArea*>(QStringLiteral("gridArea"));
    QVERIFY(area);
    const auto runs = indicatorRuns(area->viewport());
    QVERIFY(row < static_cast<int>(runs.size()));
    QToolTip::hideText();
    const QPoint at(300, runs[static_cast<size_t>(row)].second);
    QHelpEvent help(QEvent::ToolTip, at, area->viewport()->mapToGlobal(at));
    QApplication::sendEvent(area->viewport(), &help);
    QVERIFY(QToolTip::isVisible());
    // The tooltip, passed through hostile::renderedByQt, must equal the same shown text as the
    // cells.
    QCOMPARE(hostile::renderedByQt(QToolTip::text()), shown);
    QToolTip::hideText();
}

// The entries' texts, " | " between them.
static QString countsText(collections::StatusSummary* s) {
    QStringList out;
    // For example "De importat: 2 / 60,00 | Neimportabila: 0 / 0,00 | …", in entry order.
    for (size_t i = 0; i < collections::StatusSummary::kEntries; ++i) out << s->entry(i)->text();
    return out.join(QStringLiteral(" | "));
}

static QString checkedEntries(collections::StatusSummary* s) {
    QString out;
    // The indexes of the checked entries, joined with nothing between them: "5" when only entry 5
    // is checked, empty when none.
    for (size_t i = 0; i < collections::StatusSummary::kEntries; ++i)
        if (s->entry(i)->isChecked()) out += QString::number(i);
    return out;
}

void TestCollectionsStatus::countsLineFollowsFilters() {
    auto& g = grid();
    auto* line = summary();
    QVERIFY(line);
    QVERIFY(line->isVisible());
    // The sums are the logged amounts, not the receipts': De importat is S1 10 + S5 50 = 60,00,
    // Suma diferita is S4 40 + S7 70 = 110,00, and the noted S5, S6 and S7 count in their state
    // and again in Cu nota, 180,00.
    const QString all = QStringLiteral(
        "De importat: 2 / 60,00 | Neimportabila: 0 / 0,00 | Suma diferita: 2 / 110,00 | "
        "Importata fara factura: 1 / 30,00 | Importata, nealocata integral: 0 / 0,00 | "
        "Importata pe factura: 2 / 80,00 | Cu nota: 3 / 180,00");
    QCOMPARE(countsText(line), all);

    // A filter typed in the filter row narrows the counts.
    g.setColumnFilter(QStringLiteral("judet_destinatar"), QStringLiteral("alba"));
    const QString alba = QStringLiteral(
        "De importat: 0 / 0,00 | Neimportabila: 0 / 0,00 | Suma diferita: 1 / 40,00 | "
        "Importata fara factura: 1 / 30,00 | Importata, nealocata integral: 0 / 0,00 | "
        "Importata pe factura: 1 / 60,00 | Cu nota: 1 / 60,00");
    QCOMPARE(countsText(line), alba);

    // A click filters to the state; the counts stay, the entry is checked.
    QTest::mouseClick(line->entry(5), Qt::LeftButton);
    QCOMPARE(shownAwbs(), QStringList{QStringLiteral("S6")});
    QCOMPARE(g.columnFilter(23), QStringLiteral("Importata pe factura"));
    QCOMPARE(countsText(line), alba);
    QCOMPARE(checkedEntries(line), QStringLiteral("5"));
    // Another entry takes its place; the note is one too.
    QTest::mouseClick(line->entry(6), Qt::LeftButton);
    QCOMPARE(checkedEntries(line), QStringLiteral("6"));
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
        "De importat: 1 / 50,00 | Neimportabila: 0 / 0,00 | Suma diferita: 2 / 110,00 | "
        "Importata fara factura: 2 / 40,00 | Importata, nealocata integral: 0 / 0,00 | "
        "Importata pe factura: 2 / 80,00 | Cu nota: 3 / 180,00"));
    QCOMPARE(g.cellText(viewRowOf(QStringLiteral("S1")), 23), QStringLiteral("Importata fara factura"));

    // A sum past a thousand, in the regional form of every sum: grouped.
    insertLog(f_->su, {"S8", "2024-03-05", "Cluj", 1234.5});
    QTest::mouseClick(f_->window->ButtonCauta, Qt::LeftButton);
    QCOMPARE(line->entry(0)->text(), QStringLiteral("De importat: 2 / 1.284,50"));
}

void TestCollectionsStatus::sortsAndGroupsByState() {
    auto& g = grid();
    // The ascending order is the plain order of the state texts: each "…, cu nota" text comes
    // right after the text it extends, and De importat < Importata fara factura < Importata pe
    // factura < Suma diferita.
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
    // The seven rows have seven different state texts, so the collapsed view is seven group rows.
    QCOMPARE(g.viewRowCount(), 7);
    g.setColumnFilter(23, QStringLiteral("cu nota"));
    QCOMPARE(g.viewRowCount(), 3);
    g.expandAll();
    QCOMPARE(shownAwbs(), (QStringList{QStringLiteral("S5"), QStringLiteral("S6"), QStringLiteral("S7")}));
    // The "cu nota" filter keeps three groups; expanded, each holds one row, giving three groups
    // plus three rows.
    QCOMPARE(g.viewRowCount(), 6);
}

QTEST_MAIN(TestCollectionsStatus)
#include "tst_collections_status.moc"
