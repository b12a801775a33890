// The rules of the posting without widgets: collections::Posting against a
// company database of its own, whose posting function makes the receipts;
// the view's rows and the run's window are recorders. The window tests keep
// what only the window shows (its controls during a run, "Opreste").
#include "rules_fixture.h"

#include "collections/rules/posting.h"
#include "error/error.h"

#include <cstdio>
#include <functional>
#include <vector>

namespace {

// The view's rows as a list of the log query's record indexes, in the order
// the view shows them; the focus makes them current.
class Rows : public collections::ShownRows {
public:
    Rows(db::Query& log, std::vector<long> order) : log_(log), order_(std::move(order)) {}
    long long count() const override { return static_cast<long long>(order_.size()); }
    void focusFirst() override { at_ = 0; focus(); }
    void focusNext() override { ++at_; focus(); }

private:
    void focus() {
        if (at_ < order_.size()) log_.setRecNo(order_[at_]);
    }
    db::Query& log_;
    std::vector<long> order_;
    size_t at_ = 0;
};

// Records what the posting tells the window; asks to stop after `stopAfter`
// postings (-1: never).
class Sink : public collections::PostingSink {
public:
    void busy(bool on) override { trace << (on ? QStringLiteral("busy") : QStringLiteral("idle")); }
    void walkBegins() override { trace << QStringLiteral("walk"); }
    void walkEnds() override { trace << QStringLiteral("end"); }
    void posted(long long row, long long rows, long long count) override {
        trace << QStringLiteral("%1/%2:%3").arg(row).arg(rows).arg(count);
        postings = count;
    }
    bool stopRequested() override { return stopAfter >= 0 && postings >= stopAfter; }
    void whilePosting() override {
        ++whilePostings;
        if (connection != nullptr && !connection->awaitingResult()) outsideAPosting = true;
        if (beside) beside();
    }

    QStringList trace;
    long long postings = 0;
    long long stopAfter = -1;
    // whilePosting: how often, whether ever with no posting on the server,
    // and the work to do there.
    const db::Connection* connection = nullptr;
    long long whilePostings = 0;
    bool outsideAPosting = false;
    std::function<void()> beside;
};

QString awb(int i) { return QStringLiteral("AWB%1").arg(i, 4, 10, QLatin1Char('0')); }

}  // namespace

class TestPostingRules : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase() { f_.reset(); }

    void postCurrent_data();
    void postCurrent();
    void postAll_data();
    void postAll();
    void preparedOncePerServerSession();
    void windowWorksWhileThePostingRuns();

private:
    // Collections AWB0001.. on consecutive days from 2024-03-01.
    void seed(int count);
    void receiptFor(int i);
    QStringList postedOrder() { return coltest::postedOrder(f_->su); }
    int refreshes_ = 0;
    std::unique_ptr<rulestest::Fixture> f_;
};

void TestPostingRules::initTestCase() {
    f_ = std::make_unique<rulestest::Fixture>("postingrules");
    coltest::recordPostings(f_->su);
    f_->log.addListener([this](db::Query::Event e) { refreshes_ += e == db::Query::Event::Refreshed; });
}

void TestPostingRules::init() {
    f_->su.exec("drop trigger if exists test_doc_waits on doc;"
                "truncate log_sameday_incasari, test_posted, test_fail_on; delete from doc_fin; delete from doc;");
    f_->log.close();
    f_->conVek.setDisconnectedMode(true);
    refreshes_ = 0;
}

void TestPostingRules::seed(int count) {
    for (int i = 1; i <= count; ++i)
        f_->su.exec("insert into log_sameday_incasari (data_log, awb, nume_destinatar, judet_destinatar, "
                    "oras_destinatar, adresa_destinatar, adresa_ridicare, referinta_client, suma_ramburs, data_awb, "
                    "data_colectare_ramburs, numar_colete_livrate, nume_fisier) "
                    "values ('2024-03-20 07:08:09', $1, 'Client', 'Cluj', 'Oras', 'Adresa', 'Depozit', 'REF', "
                    "10 * $2::int, date '2024-03-01' + $2::int - 1, date '2024-03-01' + $2::int, '1', 'raport.xlsx')",
                    {awb(i).toStdString(), std::to_string(i)});
}

void TestPostingRules::receiptFor(int i) {
    f_->su.exec("insert into doc (data_doc, tip_doc, nr_doc, val_mon, moneda, partener) "
                "values (date '2024-03-01' + $1::int, 'Ch_INC', $2, 10, 'RON', 'P')",
                {std::to_string(i - 1), awb(i).toStdString()});
    f_->su.exec("truncate test_posted");
}

void TestPostingRules::postCurrent_data() {
    QTest::addColumn<int>("rows");         // collections in the log; -1: never searched
    QTest::addColumn<int>("current");      // 1-based
    QTest::addColumn<bool>("hasReceipt");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("posted");
    QTest::addColumn<QStringList>("trace");
    QTest::newRow("never searched") << -1 << 1 << false << "Nu aveti inregistrari." << QStringList{} << QStringList{};
    QTest::newRow("empty log") << 0 << 1 << false << "Nu aveti inregistrari." << QStringList{} << QStringList{};
    QTest::newRow("already imported") << 3 << 2 << true
                                      << "Incasarea este deja importata. DataCh=02.03.2024, NrCh=AWB0002"
                                      << QStringList{} << QStringList{};
    QTest::newRow("posted") << 3 << 2 << false << "" << QStringList{"AWB0002"} << QStringList{"busy", "idle"};
}

void TestPostingRules::postCurrent() {
    QFETCH(int, rows);
    QFETCH(int, current);
    QFETCH(bool, hasReceipt);
    QFETCH(QString, message);
    QFETCH(QStringList, posted);
    QFETCH(QStringList, trace);
    seed(std::max(rows, 0));
    if (hasReceipt) receiptFor(current);
    if (rows >= 0) {
        f_->search(std::chrono::year{2024} / 3 / 1);
        f_->log.setRecNo(current - 1);
    }
    refreshes_ = 0;
    Sink sink;
    QString raised;
    try {
        collections::Posting(f_->log, f_->post, "ana", sink).postCurrent();
    } catch (const wpv::Error& e) {
        raised = QString::fromStdString(e.what());
    }
    QCOMPARE(raised, message);
    QCOMPARE(postedOrder(), posted);
    QCOMPARE(sink.trace, trace);
    QCOMPARE(refreshes_, posted.isEmpty() ? 0 : 1);
    if (!posted.isEmpty()) {
        // The refresh kept the collection current; it shows its receipt.
        QCOMPARE(f_->log.asString("awb"), posted[0].toStdString());
        QCOMPARE(f_->log.asString("nr_ch"), posted[0].toStdString());
        QCOMPARE(f_->log.asString("data_ch"), std::string("2024-03-02"));
    }
}

void TestPostingRules::postAll_data() {
    QTest::addColumn<int>("rows");             // collections; -1: never searched
    QTest::addColumn<QList<int>>("order");     // the view's rows (1-based collections)
    QTest::addColumn<QList<int>>("receipts");  // collections with a receipt beforehand
    QTest::addColumn<QList<int>>("undated");   // collections logged without their AWB date (shown last)
    QTest::addColumn<QString>("failOn");
    QTest::addColumn<int>("stopAfter");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("posted");
    QTest::addColumn<QStringList>("trace");
    QTest::addColumn<int>("refreshes");

    QTest::newRow("never searched") << -1 << QList<int>{} << QList<int>{} << QList<int>{} << "" << -1
                                    << "Apasati butonul \"Cauta\"" << QStringList{} << QStringList{} << 0;
    QTest::newRow("empty log") << 0 << QList<int>{} << QList<int>{} << QList<int>{} << "" << -1 << "Nu aveti inregistrari"
                               << QStringList{} << QStringList{"busy", "idle"} << 1;
    QTest::newRow("the view's order") << 5 << QList<int>{5, 3, 1} << QList<int>{} << QList<int>{} << "" << -1 << ""
                                      << QStringList{"AWB0005", "AWB0003", "AWB0001"}
                                      << QStringList{"busy", "idle", "walk", "0/3:0", "1/3:1", "2/3:2", "3/3:3",
                                                     "busy", "idle", "end"}
                                      << 2;
    QTest::newRow("rows with a receipt passed over")
        << 4 << QList<int>{1, 2, 3, 4} << QList<int>{2, 3} << QList<int>{} << "" << -1 << "" << QStringList{"AWB0001", "AWB0004"}
        << QStringList{"busy", "idle", "walk", "0/4:0", "1/4:1", "4/4:2", "busy", "idle", "end"} << 2;
    QTest::newRow("every row has its receipt")
        << 2 << QList<int>{1, 2} << QList<int>{1, 2} << QList<int>{} << "" << -1 << "" << QStringList{}
        << QStringList{"busy", "idle", "walk", "0/2:0", "busy", "idle", "end"} << 2;
    QTest::newRow("the third fails") << 5 << QList<int>{1, 2, 3, 4, 5} << QList<int>{} << QList<int>{} << "AWB0003" << -1
                                     << "Eroare de test la AWB AWB0003" << QStringList{"AWB0001", "AWB0002"}
                                     << QStringList{"busy", "idle", "walk", "0/5:0", "1/5:1", "2/5:2", "end"} << 1;
    QTest::newRow("stopped after two") << 5 << QList<int>{1, 2, 3, 4, 5} << QList<int>{} << QList<int>{} << "" << 2 << ""
                                       << QStringList{"AWB0001", "AWB0002"}
                                       << QStringList{"busy", "idle", "walk", "0/5:0", "1/5:1", "2/5:2", "busy",
                                                      "idle", "end"}
                                       << 2;
    QTest::newRow("rows without an AWB date passed over")
        << 3 << QList<int>{1, 2, 3} << QList<int>{} << QList<int>{2} << "" << -1 << ""
        << QStringList{"AWB0001", "AWB0003"}
        << QStringList{"busy", "idle", "walk", "0/3:0", "1/3:1", "2/3:2", "busy", "idle", "end"} << 2;
}

void TestPostingRules::postAll() {
    QFETCH(int, rows);
    QFETCH(QList<int>, order);
    QFETCH(QList<int>, receipts);
    QFETCH(QList<int>, undated);
    QFETCH(QString, failOn);
    QFETCH(int, stopAfter);
    QFETCH(QString, message);
    QFETCH(QStringList, posted);
    QFETCH(QStringList, trace);
    QFETCH(int, refreshes);
    seed(std::max(rows, 0));
    for (int i : undated)
        f_->su.exec("update log_sameday_incasari set data_awb = null where awb = $1", {awb(i).toStdString()});
    if (rows >= 0) f_->search(std::chrono::year{2024} / 3 / 1);
    // Receipts made after the search still count: the walk reads nr_ch as
    // its own first refresh gives it.
    for (int i : receipts) receiptFor(i);
    if (!failOn.isEmpty()) f_->su.exec("insert into test_fail_on values ($1)", {failOn.toStdString()});
    refreshes_ = 0;

    std::vector<long> view;
    for (int i : order) view.push_back(i - 1);
    Rows shown(f_->log, view);
    Sink sink;
    sink.stopAfter = stopAfter;
    sink.connection = &f_->conVek;
    QString raised;
    collections::WalkResult result;
    try {
        result = collections::Posting(f_->log, f_->post, "ana", sink).postAll(shown);
    } catch (const wpv::Error& e) {
        raised = QString::fromStdString(e.what());
    }
    QCOMPARE(raised, message);
    QCOMPARE(postedOrder(), posted);
    QCOMPARE(sink.trace, trace);
    QCOMPARE(refreshes_, refreshes);
    // The window's turn comes once per posting sent, the failing one too,
    // always while it is on the server.
    QCOMPARE(sink.whilePostings, static_cast<long long>(posted.size()) + (failOn.isEmpty() ? 0 : 1));
    QVERIFY(!sink.outsideAPosting);
    if (message.isEmpty()) {
        QCOMPARE(result.posted, static_cast<long long>(posted.size()));
        QCOMPARE(result.stopped, stopAfter >= 0);
    }
    if (!failOn.isEmpty()) {
        // The log still holds what the run read first, current on the
        // failing collection.
        QCOMPARE(f_->log.asString("awb"), failOn.toStdString());
        QVERIFY(f_->log.column("nr_ch").isNull(0));
    }
}

// Over a held connection the posting statement is prepared once per server
// session: again when the connection was made anew, never without a hold.
void TestPostingRules::preparedOncePerServerSession() {
    f_->conVek.setDisconnectedMode(false);
    seed(6);
    f_->search(std::chrono::year{2024} / 3 / 1);
    const long prepares = f_->post.prepareCount();
    const long connects = f_->conVek.connectCount();
    Sink sink;
    Rows firstThree(f_->log, {0, 1, 2});
    QCOMPARE(collections::Posting(f_->log, f_->post, "ana", sink).postAll(firstThree).posted, 3LL);
    QCOMPARE(f_->post.prepareCount() - prepares, 1L);
    // The same session: the statement is there already.
    Rows fourth(f_->log, {3});
    QCOMPARE(collections::Posting(f_->log, f_->post, "ana", sink).postAll(fourth).posted, 1LL);
    QCOMPARE(f_->post.prepareCount() - prepares, 1L);
    QCOMPARE(f_->conVek.connectCount(), connects);
    // A new session prepares it again.
    f_->conVek.disconnect();
    Rows fifth(f_->log, {4});
    QCOMPARE(collections::Posting(f_->log, f_->post, "ana", sink).postAll(fifth).posted, 1LL);
    QCOMPARE(f_->post.prepareCount() - prepares, 2L);
    QCOMPARE(f_->conVek.connectCount() - connects, 1L);
    // A single posting, without a hold, runs unprepared.
    f_->log.setRecNo(5);
    collections::Posting(f_->log, f_->post, "ana", sink).postCurrent();
    QCOMPARE(f_->post.prepareCount() - prepares, 2L);
    QCOMPARE(postedOrder(), (QStringList{"AWB0001", "AWB0002", "AWB0003", "AWB0004", "AWB0005", "AWB0006"}));
    QCOMPARE(f_->scalarInt("select count(*) from doc where tip_doc = 'Ch_INC'"), 6LL);
}

// The window's turn during a walk comes while the posting is on the server,
// not after it. Here the first posting waits, in the database, for a lock
// that only the window's turn gives up: were the turn to come after the
// result, the posting would wait out its lock time-out and fail.
void TestPostingRules::windowWorksWhileThePostingRuns() {
    seed(2);
    f_->search(std::chrono::year{2024} / 3 / 1);
    f_->su.exec("create or replace function test_doc_wait() returns trigger language plpgsql security definer as $$"
                "  begin perform pg_advisory_xact_lock_shared(4712); return new; end $$;"
                "create trigger test_doc_waits before insert on doc for each row"
                "  when (new.tip_doc = 'Ch_INC') execute function test_doc_wait();");
    testdb::Connection holder = f_->company.superuser();
    holder.exec("select pg_advisory_lock(4712)");
    std::vector<long long> receiptsSeen;
    Sink sink;
    sink.connection = &f_->conVek;
    sink.beside = [&] {
        receiptsSeen.push_back(f_->scalarInt("select count(*) from doc where tip_doc = 'Ch_INC'"));
        if (receiptsSeen.size() == 1) holder.exec("select pg_advisory_unlock(4712)");
    };
    Rows shown(f_->log, {0, 1});
    QCOMPARE(collections::Posting(f_->log, f_->post, "ana", sink).postAll(shown).posted, 2LL);
    QCOMPARE(receiptsSeen.size(), size_t{2});
    QCOMPARE(receiptsSeen[0], 0LL);   // the first posting was still waiting
    QVERIFY(!sink.outsideAPosting);
    QCOMPARE(postedOrder(), (QStringList{"AWB0001", "AWB0002"}));
}

QTEST_MAIN(TestPostingRules)
#include "tst_posting_rules.moc"
