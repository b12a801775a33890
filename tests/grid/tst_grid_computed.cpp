// Computed columns and row marks of the data grid, over the collections log
// held in memory (no server), with real widgets offscreen.
#include <QAbstractScrollArea>
#include <QApplication>
#include <QHelpEvent>
#include <QToolTip>
#include <QtTest>

#include <memory>

#include "grid/data_grid.h"
#include "grid_fixture.h"
#include "memory_log.h"
#include "regional/regional.h"

namespace {

// A receipt for a collection, as the log statement joins it.
void addReceipt(gridtest::MemoryLog& log, const std::string& awb, const char* value) {
    log.update(awb, "data_ch", "2024-03-05");
    log.update(awb, "tip_ch", "Ch_INC");
    log.update(awb, "nr_ch", awb);
    log.update(awb, "val_mon_ch", value);
    log.update(awb, "moneda_ch", "RON");
    log.update(awb, "partener", "X");
}

// Six collections; receipts for A1, A3, A4, A6.
void fillLog(gridtest::MemoryLog& log) {
    log.clear();
    log.insert({"data_log", "awb", "judet_destinatar", "suma_ramburs", "data_awb"},
               {{"2024-03-05 10:00:00", "A1", "ALBA", "150.5", "2024-03-05"},
                {"2024-03-05 10:00:00", "A2", "Cluj", "20", "2024-03-05"},
                {"2024-03-05 10:00:00", "A3", "alba", "1234.55", "2024-03-05"},
                {"2024-03-05 10:00:00", "A4", "Iasi", "5", "2024-03-05"},
                {"2024-03-05 10:00:00", "A5", "Cluj", "300", "2024-03-05"},
                {"2024-03-05 10:00:00", "A6", "Cluj", "7", "2024-03-05"}});
    addReceipt(log, "A1", "150.5");
    addReceipt(log, "A3", "1234.55");
    addReceipt(log, "A4", "5");
    addReceipt(log, "A6", "7");
}

// No receipt: NULL; 100 or more: "Mare"; else "MIC" for A4, "mic" for the
// others (one text to the eye, two to the byte).
grid::ComputedTexts sizeTexts(const db::Query& q) {
    grid::ComputedTexts out{{"", "Mare", "MIC", "mic"}, {}};
    const db::Column& nr = q.column("nr_ch");
    const db::Column& suma = q.column("suma_ramburs");
    const db::Column& awb = q.column("awb");
    for (size_t r = 0; r < q.recordCount(); ++r)
        out.index.push_back(nr.isNull(r) ? 0u : suma.number(r) >= 100 ? 1u : awb.text(r) == "A4" ? 2u : 3u);
    return out;
}

}  // namespace

class TestGridComputed : public QObject {
    Q_OBJECT

private:
    gridtest::MemoryLog log_;
    std::unique_ptr<gridtest::MemoryLogView> view_;
    db::Query* query_ = nullptr;       // view_'s
    grid::DataGrid* grid_ = nullptr;   // view_'s
    int size_ = -1;

    QStringList shownAwbs() const { return gridtest::shownAwbs(*grid_); }
    QStringList awbsOf(const std::vector<uint32_t>& records) const {
        QStringList out;
        for (uint32_t r : records) out << grid_->recordText(r, grid_->columnIndex(QStringLiteral("awb")));
        return out;
    }

private slots:
    void init() {
        fillLog(log_);
        view_ = std::make_unique<gridtest::MemoryLogView>(log_);
        query_ = &view_->query;
        grid_ = &view_->grid;
        size_ = grid_->addComputedColumn(QStringLiteral("marime"), QStringLiteral("Marime"), 80, sizeTexts);
        grid_->setGridStyleSheet(gridtest::devExpressSheet());
        view_->attach();
        query_->open();
    }
    void cleanup() {
        grid_ = nullptr;
        query_ = nullptr;
        view_.reset();
    }

    void cellsAfterTheFields() {
        QCOMPARE(size_, 23);
        QVERIFY(grid_->isComputedColumn(size_));
        QVERIFY(!grid_->isComputedColumn(0));
        QCOMPARE(grid_->columnHeader(size_), QStringLiteral("Marime"));
        QStringList texts;
        for (int r = 0; r < grid_->viewRowCount(); ++r) texts << grid_->cellText(r, size_);
        QCOMPARE(texts, (QStringList{"Mare", "", "Mare", "MIC", "", "mic"}));
    }

    // Each view of the column: filter (ignoring case), sort (NULLs first
    // ascending, last descending, stable), grouping (equal ignoring case).
    void filterSortGroup_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<int>("sort");   // 0 none, 1 ascending, 2 descending
        QTest::addColumn<bool>("group");
        QTest::addColumn<QStringList>("awbs");
        QTest::addColumn<int>("groups");
        const auto l = [](const char* s) { return QString::fromLatin1(s).split(QLatin1Char(' ')); };
        QTest::newRow("filter mi") << "mi" << 0 << false << l("A4 A6") << 0;
        QTest::newRow("filter MARE") << "MARE" << 0 << false << l("A1 A3") << 0;
        QTest::newRow("ascending") << "" << 1 << false << l("A2 A5 A1 A3 A4 A6") << 0;
        QTest::newRow("descending") << "" << 2 << false << l("A4 A6 A1 A3 A2 A5") << 0;
        QTest::newRow("grouped") << "" << 0 << true << l("A2 A5 A1 A3 A4 A6") << 3;
        QTest::newRow("grouped, filtered") << "m" << 0 << true << l("A1 A3 A4 A6") << 2;
    }
    void filterSortGroup() {
        QFETCH(QString, filter);
        QFETCH(int, sort);
        QFETCH(bool, group);
        QFETCH(QStringList, awbs);
        QFETCH(int, groups);
        grid_->setColumnFilter(size_, filter);
        if (sort != 0) grid_->sortByColumn(size_, sort == 1 ? Qt::AscendingOrder : Qt::DescendingOrder);
        if (group) {
            grid_->groupByColumn(size_);
            QCOMPARE(grid_->viewRowCount(), groups);
            grid_->expandAll();
        }
        QCOMPARE(shownAwbs(), awbs);
        QCOMPARE(awbsOf(grid_->filteredRecords()), awbs);
    }

    // A refresh computes the texts again; the filter stays and applies to them.
    void recomputedOnRefresh() {
        grid_->setColumnFilter(size_, QStringLiteral("mare"));
        QCOMPARE(shownAwbs(), (QStringList{"A1", "A3"}));
        addReceipt(log_, "A5", "300");
        query_->refresh();
        QCOMPARE(shownAwbs(), (QStringList{"A1", "A3", "A5"}));
    }

    // The texts of every record at once, as the cells show them: none for a
    // field's column or a closed query; a refresh gives the new ones.
    void computedTextsAtOnce() {
        QVERIFY(grid_->computedTexts(0) == nullptr);
        QVERIFY(grid_->computedTexts(-1) == nullptr);
        auto texts = [this] {
            QStringList out;
            const grid::ComputedTexts* t = grid_->computedTexts(size_);
            if (!t) return QStringList{QStringLiteral("(none)")};
            for (size_t r = 0; r < query_->recordCount(); ++r) {
                out << QString::fromStdString(t->texts.at(t->index.at(r)));
                if (out.back() != grid_->recordText(static_cast<long>(r), size_)) out.back() += QStringLiteral("?");
            }
            return out;
        };
        QCOMPARE(texts(), (QStringList{"Mare", "", "Mare", "MIC", "", "mic"}));
        addReceipt(log_, "A5", "300");
        query_->refresh();
        QCOMPARE(texts(), (QStringList{"Mare", "", "Mare", "MIC", "Mare", "mic"}));
        query_->close();
        QCOMPARE(texts(), QStringList{QStringLiteral("(none)")});
    }

    // The records that pass the other columns' filters, whatever this one's.
    void passingAllFiltersButOne() {
        grid_->setColumnFilter(QStringLiteral("judet_destinatar"), QStringLiteral("alba"));
        grid_->setColumnFilter(size_, QStringLiteral("zzz"));
        QCOMPARE(grid_->filteredRecordCount(), 0);
        QCOMPARE(awbsOf(grid_->recordsPassingFiltersExcept(size_)), (QStringList{"A1", "A3"}));
        QCOMPARE(awbsOf(grid_->recordsPassingFiltersExcept(grid_->columnIndex(QStringLiteral("judet_destinatar")))),
                 QStringList());
    }

    // The marker's colour fills the row indicator; its tooltip shows over the row.
    void rowMarks() {
        grid_->setRowMarker([this](long record) -> grid::DataGrid::RowMark {
            if (!query_->column("nr_ch").isNull(static_cast<size_t>(record))) return {};
            return {QColor(0xD02828), QStringLiteral("Fara chitanta")};
        });
        grid_->show();
        QVERIFY(QTest::qWaitForWindowExposed(grid_));
        auto* area = grid_->findChild<QAbstractScrollArea*>(QStringLiteral("gridArea"));
        const QImage img = area->viewport()->grab().toImage();
        // Down the indicator (x = 2): the fills of the rows in order.
        QList<QRgb> fills;
        QList<int> middles;
        for (int y = 0; y < img.height();) {
            int end = y;
            while (end < img.height() && img.pixel(2, end) == img.pixel(2, y)) ++end;
            if (end - y >= 4) {
                fills << img.pixel(2, y);
                middles << (y + end) / 2;
            }
            y = end;
        }
        QVERIFY(fills.size() >= 6);
        const QRgb red = QColor(0xD02828).rgb();
        const QRgb plain = fills[0];
        QVERIFY(plain != red);
        QCOMPARE(fills.mid(0, 6), (QList<QRgb>{plain, red, plain, plain, red, plain}));
        for (int row : {0, 1}) {
            QToolTip::hideText();
            const QPoint at(300, middles[row]);
            QHelpEvent help(QEvent::ToolTip, at, area->viewport()->mapToGlobal(at));
            QApplication::sendEvent(area->viewport(), &help);
            QCOMPARE(QToolTip::isVisible() ? QToolTip::text() : QString(), row == 1 ? "Fara chitanta" : "");
        }
    }
};

QTEST_MAIN(TestGridComputed)
#include "tst_grid_computed.moc"
