// Posting of collections through the collections window: one collection, or
// every collection the grid shows that has no receipt yet. Real widgets on
// the offscreen platform over a company database cloned from the reference
// template; the receipts are made by the database's own posting function.
#include "window_fixture.h"

#include <QSignalSpy>

using namespace coltest;

// Each private slot below is a QtTest function, run in declaration order; init and cleanup wrap
// every one of them, so each test starts with an empty log, no recorded postings, no forced
// failure and a freshly opened window.
class TestCollectionsPosting : public QObject {
    Q_OBJECT

private slots:
    // Runs once: the company database behind f_ is built here and kept for every test, and the
    // user is set before any window opens, so every receipt posted in this file is made as "ana".
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void beforeTheFirstSearch_data();
    void beforeTheFirstSearch();
    void singlePostingMakesTheReceipt();
    void alreadyImportedSaysWhenAndWhich();
    void allWithReceiptsCallsNothing_data();
    void allWithReceiptsCallsNothing();
    void filterLimitsTheRun();
    void sortDecidesTheOrder();
    void failureStopsAtTheFailingRow();
    void groupedViewPostsEveryDataRow();
    void stopEndsTheRunBetweenPostings();
    void oneConnectionForTheRun();

private:
    // The default start date is the first day that seed uses, so a bare search shows every seeded
    // collection.
    void search(QDate start = QDate(2024, 3, 1));
    void seed(int count, const std::string& judetEvery3rd = "ALBA");
    // Counts every receipt in the database, not only this test's; the tests compare it with zero
    // or with a count read before the click.
    long long receipts() { return f_->scalarInt("select count(*) from doc where tip_doc = 'Ch_INC'"); }
    // Reads back the AWBs in the order they were posted, from what recordPostings set up on su in
    // initTestCase; it is emptied only by the truncate in init, so within one test it keeps
    // growing across runs.
    QStringList postedOrder() { return coltest::postedOrder(f_->su); }
    void clickAll() { QTest::mouseClick(f_->window->ButtonImportaToateIncasarile, Qt::LeftButton); }
    void clickOne() { QTest::mouseClick(f_->window->ButtonImportaIncasarea, Qt::LeftButton); }

    // Created once in initTestCase and reset in cleanupTestCase; begin in init opens the window
    // for one test and end in cleanup closes it.
    std::unique_ptr<Fixture> f_;
};

void TestCollectionsPosting::initTestCase() {
    f_ = std::make_unique<Fixture>("colpost");
    recordPostings(f_->su);
    f_->dm.glUser = QStringLiteral("ana");
}

void TestCollectionsPosting::init() {
    f_->clearLog();
    // Without this, the postings recorded and the failure forced by one test would show in the
    // next test's postedOrder and runs.
    f_->su.exec("truncate test_posted, test_fail_on");
    f_->begin().show();
    // The mouse clicks of the tests need the window on screen, so the test waits until it is
    // exposed.
    QVERIFY(QTest::qWaitForWindowExposed(f_->window.get()));
}

void TestCollectionsPosting::cleanup() { f_->end(); }

void TestCollectionsPosting::cleanupTestCase() { f_.reset(); }

void TestCollectionsPosting::search(QDate start) {
    f_->window->cxDateEditDataIncep->setDate(start);
    QTest::mouseClick(f_->window->ButtonCauta, Qt::LeftButton);
    // On failure the screen's texts are printed to show why the data set did not open; QVERIFY2 in
    // this helper returns only from the helper, and the calling test goes on.
    QVERIFY2(f_->window->dsLogSamedayIncasari.active(), qPrintable(f_->screen->texts().join('\n')));
}

// Collections AWB0001.. on consecutive days from 2024-03-01, amounts 10, 20,
// ...; every third one in the given county.
void TestCollectionsPosting::seed(int count, const std::string& judetEvery3rd) {
    // For example, seed(4) makes AWB0001 to AWB0004 dated 2024-03-01 to 2024-03-04 with amounts 10
    // to 40, and only AWB0003 is in the given county; the four-digit padding keeps the AWBs in the
    // same order as i.
    for (int i = 1; i <= count; ++i) {
        char awb[32];
        std::snprintf(awb, sizeof awb, "AWB%04d", i);
        const QDate d = QDate(2024, 3, 1).addDays(i - 1);
        insertLog(f_->su, {awb, d.toString(Qt::ISODate).toStdString(), i % 3 == 0 ? judetEvery3rd : "Cluj",
                           10.0 * i, "Client"});
    }
}

void TestCollectionsPosting::beforeTheFirstSearch_data() {
    QTest::addColumn<bool>("all");
    QTest::addColumn<QString>("shown");
    QTest::newRow("single posting") << false << "E: Nu aveti inregistrari.";
    QTest::newRow("posting of all") << true << "E: Apasati butonul \"Cauta\"";
}

// Before any search the data set is closed; each button only shows its own message, posts nothing
// and leaves the data set closed.
void TestCollectionsPosting::beforeTheFirstSearch() {
    QFETCH(bool, all);
    QFETCH(QString, shown);
    seed(2);
    all ? clickAll() : clickOne();
    QCOMPARE(f_->screen->texts(), QStringList{shown});
    QCOMPARE(receipts(), 0);
    QVERIFY(!f_->window->dsLogSamedayIncasari.active());
}

void TestCollectionsPosting::singlePostingMakesTheReceipt() {
    seed(3);
    search();
    auto& w = *f_->window;
    // The focus starts on the first row, so one move puts it on AWB0002.
    QVERIFY(w.cxGrid1->focusNextRow());   // the second collection
    QCOMPARE(current(w.dsLogSamedayIncasari, "awb"), std::string("AWB0002"));
    clickOne();
    QCOMPARE(f_->screen->texts(), QStringList{});
    QCOMPARE(postedOrder(), QStringList{"AWB0002"});
    // The refresh kept the collection current, and it shows its receipt.
    QCOMPARE(current(w.dsLogSamedayIncasari, "awb"), std::string("AWB0002"));
    // The receipt is numbered with the collection's AWB and dated on its day: i = 2 gives
    // 2024-03-01 plus one day, 2024-03-02.
    QCOMPARE(current(w.dsLogSamedayIncasari, "nr_ch"), std::string("AWB0002"));
    QCOMPARE(current(w.dsLogSamedayIncasari, "data_ch"), std::string("2024-03-02"));
    // Pressing again refuses, with the receipt's date in the regional form.
    clickOne();
    QCOMPARE(f_->screen->texts(),
             QStringList{"E: Incasarea este deja importata. DataCh=02.03.2024, NrCh=AWB0002."});
    QCOMPARE(receipts(), 1);
}

void TestCollectionsPosting::alreadyImportedSaysWhenAndWhich() {
    insertLog(f_->su, {"A1B2C3", "2025-03-14", "Cluj", 12.5, "Client"});
    insertDoc(f_->su, "2025-03-14", "Ch_INC", "A1B2C3", 12.5);
    // The collection is of 2025-03-14, after the default start, so the search starts on 2025-03-01
    // to include it.
    search(QDate(2025, 3, 1));
    auto& w = *f_->window;
    const long long before = receipts();
    try {
        // The slot is called directly instead of through a click, so the refusal comes to the test
        // as an exception; the text expected here has no "E: " prefix and no closing period,
        // unlike the screen text in singlePostingMakesTheReceipt.
        w.ButtonImportaIncasareaClick();
        QFAIL("an imported collection was posted again");
    } catch (const std::exception& e) {
        QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Incasarea este deja importata. DataCh=14.03.2025, NrCh=A1B2C3"));
    }
    QCOMPARE(receipts(), before);
}

void TestCollectionsPosting::allWithReceiptsCallsNothing_data() {
    QTest::addColumn<QString>("filter");
    QTest::newRow("every row has its receipt") << QString();
    QTest::newRow("the filter hides every row") << QStringLiteral("no such county");
}

// Both data rows leave no collection to post: either all four have receipts or the filter shows
// none; the run then posts nothing, shows nothing and still refreshes the data set exactly twice.
void TestCollectionsPosting::allWithReceiptsCallsNothing() {
    QFETCH(QString, filter);
    seed(4);
    if (filter.isEmpty()) {
        for (int i = 1; i <= 4; ++i) {
            char awb[32];
            std::snprintf(awb, sizeof awb, "AWB%04d", i);
            // Each receipt is made the way a posting makes it, numbered with the AWB and dated on
            // the collection's day.
            insertDoc(f_->su, QDate(2024, 3, 1).addDays(i - 1).toString(Qt::ISODate).toStdString(), "Ch_INC", awb);
        }
    }
    search();
    auto& w = *f_->window;
    if (!filter.isEmpty()) w.cxGrid1->setColumnFilter(QStringLiteral("judet_destinatar"), filter);
    int refreshes = 0;
    // The listener is added only for the click and removed right after it, so only the refreshes
    // of this one run are counted.
    const int id = w.dsLogSamedayIncasari.addListener([&](db::Query::Event e) {
        if (e == db::Query::Event::Refreshed) ++refreshes;
    });
    const long long before = receipts();
    clickAll();
    w.dsLogSamedayIncasari.removeListener(id);
    QCOMPARE(f_->screen->texts(), QStringList{});
    QCOMPARE(receipts(), before);
    QCOMPARE(refreshes, 2);
}

void TestCollectionsPosting::filterLimitsTheRun() {
    seed(10);   // AWB0003, AWB0006 and AWB0009 are in ALBA
    search();
    auto& w = *f_->window;
    // The filter is typed in lower case while the county is stored as "ALBA"; the count of 3 shows
    // that the match ignores case.
    w.cxGrid1->setColumnFilter(QStringLiteral("judet_destinatar"), QStringLiteral("alba"));
    QCOMPARE(w.cxGrid1->filteredRecordCount(), 3);
    clickAll();
    QCOMPARE(f_->screen->texts(), QStringList{});
    QCOMPARE(postedOrder(), (QStringList{"AWB0003", "AWB0006", "AWB0009"}));
    QCOMPARE(receipts(), 3);
}

void TestCollectionsPosting::sortDecidesTheOrder() {
    seed(5);
    search();
    auto& w = *f_->window;
    // The amounts are 10 × i, so a descending sort puts AWB0005 (50) first; the run follows the
    // grid's sorted order, not the order of the records.
    w.cxGrid1->sortByColumn(w.cxGrid1->columnIndex(QStringLiteral("suma_ramburs")), Qt::DescendingOrder);
    clickAll();
    QCOMPARE(postedOrder(), (QStringList{"AWB0005", "AWB0004", "AWB0003", "AWB0002", "AWB0001"}));
}

void TestCollectionsPosting::failureStopsAtTheFailingRow() {
    seed(5);
    // A row in test_fail_on makes the posting of that AWB fail, which stops the run at AWB0003.
    f_->su.exec("insert into test_fail_on values ('AWB0003')");
    search();
    auto& w = *f_->window;
    clickAll();
    QCOMPARE(f_->screen->texts(), QStringList{"E: Eroare de test la AWB AWB0003."});
    // The two before it stay posted; the grid still shows what the run read
    // first, with the focus on the failing collection.
    QCOMPARE(postedOrder(), (QStringList{"AWB0001", "AWB0002"}));
    QCOMPARE(current(w.dsLogSamedayIncasari, "awb"), std::string("AWB0003"));
    QCOMPARE(w.cxGrid1->focusedRecord(), w.dsLogSamedayIncasari.recNo());
    // Rows 0 and 1 are AWB0001 and AWB0002; no refresh followed the failure, so they still show no
    // receipt number.
    for (long r = 0; r < 2; ++r) QVERIFY(w.dsLogSamedayIncasari.column("nr_ch").isNull(static_cast<size_t>(r)));
    QVERIFY(w.ButtonImportaToateIncasarile->isEnabled());
    QVERIFY(w.ButtonOpreste->isHidden());
    // A search shows them with their receipts; a new run posts only the rest.
    search();
    QCOMPARE(w.dsLogSamedayIncasari.column("nr_ch").isNull(0), false);
    // Row 2 is AWB0003, the failed collection, still without a receipt.
    QCOMPARE(w.dsLogSamedayIncasari.column("nr_ch").isNull(2), true);
    f_->su.exec("truncate test_fail_on");
    clickAll();
    // test_posted was not truncated between the two runs, so the list holds the first run's two
    // postings followed by the second run's three.
    QCOMPARE(postedOrder(), (QStringList{"AWB0001", "AWB0002", "AWB0003", "AWB0004", "AWB0005"}));
    QCOMPARE(receipts(), 5);
}

void TestCollectionsPosting::groupedViewPostsEveryDataRow() {
    seed(6);   // AWB0003 and AWB0006 in ALBA, the rest in Cluj
    search();
    auto& w = *f_->window;
    // "ALBA" sorts before "Cluj", so AWB0003 and AWB0006 come first; with collapsed groups fewer
    // than 6 data rows plus 2 group rows are shown, yet every data row is posted.
    w.cxGrid1->groupByColumn(w.cxGrid1->columnIndex(QStringLiteral("judet_destinatar")));
    QVERIFY(w.cxGrid1->viewRowCount() < 6 + 2);   // groups start collapsed
    clickAll();
    QCOMPARE(f_->screen->texts(), QStringList{});
    QCOMPARE(postedOrder(), (QStringList{"AWB0003", "AWB0006", "AWB0001", "AWB0002", "AWB0004", "AWB0005"}));
}

void TestCollectionsPosting::stopEndsTheRunBetweenPostings() {
    seed(5);
    search();
    auto& w = *f_->window;
    int moves = 0;
    bool heldDuringRun = false;
    QString progress;
    // Opreste is visible only while a run goes, so focus moves made outside a run are ignored; the
    // checks run once, on the run's second move.
    connect(w.cxGrid1, &grid::DataGrid::focusedRecordChanged, this, [&] {
        if (!w.ButtonOpreste->isVisible()) return;
        if (++moves != 2) return;
        heldDuringRun = !w.ButtonImportaToateIncasarile->isEnabled() && !w.ButtonCauta->isEnabled() &&
                        !w.cxGrid1->isEnabled() && w.ButtonOpreste->isEnabled();
        progress = w.LabelProgres->text();
        // A second run asked for while this one goes does nothing.
        w.ButtonImportaToateIncasarileClick();
        // "Opreste", pressed now, is handled after the next posting.
        postClick(w.ButtonOpreste);
    });
    clickAll();
    QVERIFY(heldDuringRun);
    // The label counts against the run's total, five rows here.
    QVERIFY2(progress.contains(QStringLiteral("din 5")), qPrintable(progress));
    QCOMPARE(f_->screen->texts(), QStringList{});
    QCOMPARE(postedOrder(), (QStringList{"AWB0001", "AWB0002", "AWB0003"}));
    // The run ended with its closing refresh, and the window is usable again.
    QCOMPARE(w.dsLogSamedayIncasari.column("nr_ch").isNull(2), false);
    QVERIFY(w.ButtonImportaToateIncasarile->isEnabled());
    QVERIFY(w.cxGrid1->isEnabled());
    QVERIFY(w.ButtonOpreste->isHidden());
    QVERIFY(w.LabelProgres->isHidden());
}

void TestCollectionsPosting::oneConnectionForTheRun() {
    seed(6);
    search();
    // After the search the connection is released; the whole run of six postings connects exactly
    // once and releases the connection again at the end.
    QVERIFY(!f_->dm.conVek.connected());   // disconnected mode: released after the search
    const long before = f_->dm.conVek.connectCount();
    clickAll();
    QCOMPARE(receipts(), 6);
    QCOMPARE(f_->dm.conVek.connectCount() - before, 1L);
    QVERIFY(!f_->dm.conVek.connected());
}

QTEST_MAIN(TestCollectionsPosting)
#include "tst_collections_posting.moc"
