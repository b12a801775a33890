// The data grid over the collections log held in memory (the log query's own
// columns, no server), with real widgets offscreen.
#include <QAbstractScrollArea>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>

#include "grid/data_grid.h"
#include "grid_fixture.h"
#include "memory_log.h"
#include "regional/regional.h"
#include "support/romanian_regional.h"

namespace {

// Ten collections, in the log query's order (data_awb, awb): record r is
// AWB00(r+1). Receipts exist for AWB002, AWB003 and AWB009.
void fillLog(gridtest::MemoryLog& log) {
    // init() calls this before every test, and log_ outlives the tests. Clearing first gives each
    // test the same ten records, whatever the previous test inserted, removed or updated.
    log.clear();
    // The first list names the columns, and each inner list is one record in that order. An empty
    // {} value is a null: AWB003 has no collection date and AWB005 has no amount, which the null
    // display, sort and footer cases rely on.
    log.insert({"data_log", "awb", "nume_destinatar", "judet_destinatar", "oras_destinatar", "suma_ramburs",
                "data_awb", "data_colectare_ramburs", "nume_fisier"},
               {{"2024-03-05 14:07:09", "AWB001", "Ion Pop", "ALBA", "Alba Iulia", "150.5", "2024-03-05", "2024-03-07", "a.xlsx"},
                {"2024-03-05 09:00:00", "AWB002", "Ana Dan", "Bucuresti", "Bucuresti", "89.99", "2024-03-05", "2024-03-08", "a.xlsx"},
                {"2024-03-06 10:11:12", "AWB003", "Dan Ilie", "Cluj", "Cluj-Napoca", "1234.55", "2024-03-06", {}, "a.xlsx"},
                {"2024-03-06 10:11:13", "AWB004", "Maria Rus", "alba", "Blaj", "20", "2024-03-06", "2024-03-09", "a.xlsx"},
                {"2024-03-07 08:00:00", "AWB005", "Vlad Tepes", "Iasi", "Iasi", {}, "2024-03-07", "2024-03-09", "b.xlsx"},
                {"2024-03-07 08:00:01", "AWB006", "Ilie Mos", "Galati", "Tecuci", "5.5", "2024-03-07", "2024-03-10", "b.xlsx"},
                {"2024-04-10 16:30:00", "AWB007", "Radu Voda", "BUCURESTI", "Bucuresti", "300", "2024-04-10", "2024-04-12", "b.xlsx"},
                {"2024-04-10 16:30:01", "AWB008", "Sorin Cutu", "Sălaj", "Zalău", "12.25", "2024-04-10", "2024-04-12", "c.xlsx"},
                {"2024-04-11 07:45:00", "AWB009", "Elena Gheorghe", "Alba", "Aiud", "1234.5", "2024-04-11", "2024-04-13", "c.xlsx"},
                {"2024-04-11 07:45:01", "AWB010", "Petru Rares", "Vaslui", "Barlad", "45", "2024-04-11", "2024-04-13", "c.xlsx"}});
    // The receipts, as the statement joins them to their collections.
    const std::vector<std::vector<gridtest::MemoryLog::Value>> receipts = {
        {"AWB002", "2024-03-05", "89.99", "CLIENT A"},
        {"AWB003", "2024-03-06", "1234.55", "CLIENT B"},
        {"AWB009", "2024-04-11", "1234.5", "CLIENT C"}};
    // Each receipt updates its collection by AWB. The seven collections without a receipt keep
    // null receipt columns, which makes val_mon_ch the mostly null column of the sort cases.
    for (const auto& r : receipts) {
        // The first value of a receipt row is its AWB, used both as the key of every update and as
        // the receipt number.
        const std::string awb = *r[0];
        log.update(awb, "data_ch", r[1]);
        log.update(awb, "tip_ch", "Ch_INC");
        // The receipt number repeats the AWB, so the display case for nr_ch expects the same text
        // the awb column shows.
        log.update(awb, "nr_ch", awb);
        log.update(awb, "val_mon_ch", r[2]);
        log.update(awb, "moneda_ch", "RON");
        log.update(awb, "partener", r[3]);
    }
}

// A change of the log between two reads of the query.
using LogChange = std::function<void(gridtest::MemoryLog&)>;

// With no digit grouping, amounts carry only the decimal comma (1234,55). The display, filter and
// footer expectations assume this form.
regional::Settings testRegional() { return testsupport::romanianSettings(testsupport::Grouping::None); }

// Types one character as the keyboard would (QTest::keyClicks knows ASCII only).
void typeChar(QWidget* w, QChar ch) {
    // Below 128, keyClick maps the character to its key. Other characters go as a key event with
    // no key code but with the text, so the line edit still inserts a letter such as Ă.
    if (ch.unicode() < 128)
        QTest::keyClick(w, static_cast<char>(ch.unicode()));
    else
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

// SkipEmptyParts drops doubled or edge spaces, so an accidental double space between two AWBs
// still yields two entries.
QStringList split(const char* awbs) {
    return QString::fromLatin1(awbs).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

}  // namespace

// Registers the std::function type so it can be a QTest data column and be read back with QFETCH
// in refreshKeepsFilterSortAndCurrent.
Q_DECLARE_METATYPE(LogChange)

class TestGrid : public QObject {
    Q_OBJECT

private:
    // Persists across all tests; only fillLog, called from init(), resets its contents.
    gridtest::MemoryLog log_;
    // Recreated in init() and destroyed in cleanup(), so every test gets a fresh query and grid
    // over the refilled log.
    std::unique_ptr<gridtest::MemoryLogView> view_;
    db::Query* query_ = nullptr;       // view_'s
    grid::DataGrid* grid_ = nullptr;   // view_'s

    // Looks up a column index by field name. The index is what the grid's sort, group, footer and
    // focus calls take.
    int col(const char* field) const { return grid_->columnIndex(QString::fromLatin1(field)); }

    // The AWBs of the data rows in the order shown (group rows skipped).
    QStringList shownAwbs() const { return gridtest::shownAwbs(*grid_); }
    // Maps a query record number to its AWB, so expectations can name collections rather than
    // record numbers, which shift when records are removed or inserted.
    QString awbOf(long record) const {
        return QString::fromStdString(query_->column("awb").asString(static_cast<size_t>(record)));
    }
    // Linear scan of the query's awb column. Returns -1 when the AWB is not among the loaded
    // records, for example after a refresh removed it.
    long recordOf(const QString& awb) const {
        const db::Column& c = query_->column("awb");
        for (size_t r = 0; r < c.size(); ++r)
            if (QString::fromStdString(c.asString(r)) == awb) return static_cast<long>(r);
        return -1;
    }
    // Finds the view row showing an AWB, skipping group rows. Gives -1 when the record is filtered
    // out or lies inside a collapsed group.
    int viewRowOf(const QString& awb) const {
        const int c = grid_->columnIndex(QStringLiteral("awb"));
        for (int r = 0; r < grid_->viewRowCount(); ++r)
            if (!grid_->isGroupRow(r) && grid_->cellText(r, c) == awb) return r;
        return -1;
    }
    // The filter row's editors are found by object name, filter_ followed by the field name. A
    // field without an editor gives null, which filterAsTyped checks.
    QLineEdit* editor(const char* field) const {
        return grid_->findChild<QLineEdit*>(QStringLiteral("filter_") + QString::fromLatin1(field));
    }

private slots:
    // Applied once for the whole run, so dates and numbers format the same on any machine;
    // cleanupTestCase removes it again.
    void initTestCase() {
        regional::setOverride(testRegional());
    }

    void init() {
        // The log is refilled before the view is built, so the query opened below reads the ten
        // fresh records.
        fillLog(log_);
        view_ = std::make_unique<gridtest::MemoryLogView>(log_);
        query_ = &view_->query;
        grid_ = &view_->grid;
        // The style sheet and the summed columns are set before the view is attached and the query
        // opened.
        grid_->setGridStyleSheet(gridtest::devExpressSheet());
        grid_->setFooterSums({QStringLiteral("suma_ramburs"), QStringLiteral("val_mon_ch")});
        view_->attach();
        // Opening loads the records; showsEveryRowInQueryOrder expects the focus on record 0 right
        // after.
        query_->open();
    }

    void cleanup() {
        // The borrowed pointers are cleared before view_ is destroyed, since both point into it.
        grid_ = nullptr;
        query_ = nullptr;
        view_.reset();
    }

    void cleanupTestCase() {
        // nullopt removes the override set in initTestCase.
        regional::setOverride(std::nullopt);
    }

    // --- what the cells show ------------------------------------------------

    void showsEveryRowInQueryOrder() {
        // Ten view rows for ten records: with no grouping, every view row is a data row.
        QCOMPARE(grid_->viewRowCount(), 10);
        QCOMPARE(grid_->filteredRecordCount(), 10LL);
        QCOMPARE(shownAwbs(), split("AWB001 AWB002 AWB003 AWB004 AWB005 AWB006 AWB007 AWB008 AWB009 AWB010"));
        QCOMPARE(grid_->focusedRecord(), 0L);
        // Without grouping, the model's rows are the view rows one to one.
        QCOMPARE(grid_->model()->rowCount(), 10);
        QCOMPARE(grid_->model()->columnCount(), 23);
    }

    void headers_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("header");
        QTest::addColumn<int>("width96");
        // width96 is the width at 96 dpi; headers() scales it by the screen's logical DPI.
        QTest::newRow("own caption dataAWB") << "data_awb" << "dataAWB" << 70;
        QTest::newRow("own caption dataRamburs") << "data_colectare_ramburs" << "dataRamburs" << 82;
        // Columns without a caption of their own take the field name as header.
        QTest::newRow("field name awb") << "awb" << "awb" << 110;
        QTest::newRow("field name partener") << "partener" << "partener" << 219;
        QTest::newRow("field name data_log") << "data_log" << "data_log" << 110;
    }
    void headers() {
        QFETCH(QString, field);
        QFETCH(QString, header);
        QFETCH(int, width96);
        const int c = grid_->columnIndex(field);
        QVERIFY(c >= 0);
        QCOMPARE(grid_->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(), header);
        // Widths scale with DPI and round to nearest. At 144 dpi the scale is 1.5, so 70 becomes
        // 105; at 96 dpi the widths stay as given.
        const double scale = grid_->logicalDpiY() / 96.0;
        QCOMPARE(grid_->columnWidth(c), static_cast<int>(width96 * scale + 0.5));
    }

    void displayTexts_data() {
        QTest::addColumn<QString>("awb");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");
        // Date-time columns keep their own display format, while date-only columns use the
        // regional short date.
        QTest::newRow("date-time in its display format") << "AWB001" << "data_log" << "2024-03-05 14:07:09";
        QTest::newRow("date-time before ten o'clock") << "AWB002" << "data_log" << "2024-03-05 09:00:00";
        QTest::newRow("date in the regional short date") << "AWB001" << "data_awb" << "05.03.2024";
        QTest::newRow("second date column") << "AWB004" << "data_colectare_ramburs" << "09.03.2024";
        // The regional decimal separator is a comma: 150.5 in the log shows as 150,5, and 20 shows
        // without decimals.
        QTest::newRow("number with the regional separator") << "AWB001" << "suma_ramburs" << "150,5";
        QTest::newRow("number with two decimals") << "AWB003" << "suma_ramburs" << "1234,55";
        QTest::newRow("whole number") << "AWB004" << "suma_ramburs" << "20";
        // Null numbers and null dates show as empty text, both painted and through DisplayRole.
        QTest::newRow("null number") << "AWB005" << "suma_ramburs" << "";
        QTest::newRow("null date") << "AWB003" << "data_colectare_ramburs" << "";
        // Text passes through unchanged, letters beyond ASCII included.
        QTest::newRow("text as it is") << "AWB008" << "judet_destinatar" << "Sălaj";
        QTest::newRow("receipt number") << "AWB002" << "nr_ch" << "AWB002";
        QTest::newRow("receipt value") << "AWB009" << "val_mon_ch" << "1234,5";
        QTest::newRow("no receipt") << "AWB001" << "nr_ch" << "";
        QTest::newRow("receipt date") << "AWB003" << "data_ch" << "06.03.2024";
    }
    void displayTexts() {
        QFETCH(QString, awb);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        // The row is found by its AWB rather than assumed, so each case checks content independent
        // of position.
        const int row = viewRowOf(awb);
        QVERIFY(row >= 0);
        QCOMPARE(grid_->cellText(row, grid_->columnIndex(field)), expected);
        // The painted text (cellText) and the model's DisplayRole must agree for the same cell.
        QCOMPARE(grid_->model()->data(grid_->model()->index(row, grid_->columnIndex(field))).toString(),
                 expected);
    }

    void numbersAlignRight() {
        auto* m = grid_->model();
        const auto align = [&](const char* field) {
            // TextAlignmentRole is read on view row 0. The flags are tested with &, so vertical
            // flags in the value do not matter.
            return static_cast<Qt::Alignment>(m->data(m->index(0, col(field)), Qt::TextAlignmentRole).toInt());
        };
        // Numbers are right-aligned; text and date columns are left-aligned.
        QVERIFY(align("suma_ramburs") & Qt::AlignRight);
        QVERIFY(align("awb") & Qt::AlignLeft);
        QVERIFY(align("data_awb") & Qt::AlignLeft);
    }

    // --- the filter row -----------------------------------------------------

    void filterAsTyped_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        // countAfterEachKey holds filteredRecordCount after each typed key. For "alba", "a" keeps
        // seven counties (each containing an a in any case), "al" keeps four, and "alb" and "alba"
        // keep three.
        QTest::addColumn<QList<int>>("countAfterEachKey");
        QTest::addColumn<QStringList>("finalAwbs");
        QTest::newRow("alba keeps ALBA, alba and Alba")
            << "judet_destinatar" << "alba" << QList<int>{7, 4, 3, 3}
            << split("AWB001 AWB004 AWB009");
        // "B" keeps five counties containing a b in any case; "BU" leaves the two Bucuresti
        // spellings.
        QTest::newRow("upper case typed") << "judet_destinatar" << "BUC" << QList<int>{5, 2, 2}
                                          << split("AWB002 AWB007");
        // "S" keeps five counties; the typed capital Ă folds to ă, so "SĂ" leaves only Sălaj.
        QTest::newRow("letters beyond ASCII fold too")
            << "judet_destinatar" << "SĂL" << QList<int>{5, 1, 1} << split("AWB008");
        // "a" is in seven cities; "ap" is found only inside Cluj-Napoca, not at a word start.
        QTest::newRow("middle of a word") << "oras_destinatar" << "apo" << QList<int>{7, 1, 1}
                                          << split("AWB003");
        QTest::newRow("no match") << "nume_destinatar" << "zz" << QList<int>{0, 0} << QStringList{};
        // Each record's text is matched alone. ALBA (AWB001) followed by Bucuresti (AWB002) would
        // contain "ab" if joined, yet the count drops to zero.
        QTest::newRow("no match across two records (alba, bucuresti)")
            << "judet_destinatar" << "ab" << QList<int>{7, 0} << QStringList{};
        // Numbers filter by their shown text with the decimal comma. "3" keeps 1234,55, 300 and
        // 1234,5; "34" keeps the two 1234 amounts.
        QTest::newRow("number by its shown text") << "suma_ramburs" << "34,5" << QList<int>{3, 2, 2, 2}
                                                  << split("AWB003 AWB009");
        // "," keeps the six amounts shown with decimals; ",5" leaves 150,5, 1234,55, 5,5 and
        // 1234,5.
        QTest::newRow("decimal separator as shown") << "suma_ramburs" << ",5" << QList<int>{6, 4}
                                                    << split("AWB001 AWB003 AWB006 AWB009");
        // Dates filter on their shown day.month.year text. "0" is in every date; from "04" on,
        // only the four April ones remain.
        QTest::newRow("date by its shown text") << "data_awb" << "04.2024" << QList<int>{10, 4, 4, 4, 4, 4, 4}
                                                << split("AWB007 AWB008 AWB009 AWB010");
        QTest::newRow("day and month") << "data_awb" << "11.04" << QList<int>{4, 2, 2, 2, 2}
                                       << split("AWB009 AWB010");
        // Date-times filter on their display text, time included. Eight of the ten contain a 1,
        // and "14" already leaves one.
        QTest::newRow("date-time in its format") << "data_log" << "14:07" << QList<int>{8, 1, 1, 1, 1}
                                                 << split("AWB001");
    }
    void filterAsTyped() {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QList<int>, countAfterEachKey);
        QFETCH(QStringList, finalAwbs);
        // field arrives as a QString; the editor helper takes the field name as Latin-1.
        QLineEdit* ed = editor(field.toLatin1().constData());
        QVERIFY(ed);
        // The grid is shown and exposed so key clicks reach a visible, focused editor.
        grid_->show();
        QVERIFY(QTest::qWaitForWindowExposed(grid_));
        ed->setFocus();
        QList<int> counts;
        for (QChar ch : typed) {
            typeChar(ed, ch);
            counts << static_cast<int>(grid_->filteredRecordCount());
        }
        QCOMPARE(counts, countAfterEachKey);
        QCOMPARE(shownAwbs(), finalAwbs);
        // The typed text is also the column's filter as read back through the API.
        QCOMPARE(grid_->columnFilter(grid_->columnIndex(field)), typed);
        // Deleting what was typed gives back the counts in reverse, then all rows.
        QList<int> back;
        for (int k = 0; k < typed.size(); ++k) {
            QTest::keyClick(ed, Qt::Key_Backspace);
            back << static_cast<int>(grid_->filteredRecordCount());
        }
        QList<int> expectedBack;
        // Backspace retraces the counts. For "alba" with {7, 4, 3, 3}, deleting gives {3, 4, 7},
        // then 10 once the editor is empty.
        for (int k = static_cast<int>(countAfterEachKey.size()) - 2; k >= 0; --k) expectedBack << countAfterEachKey[k];
        expectedBack << 10;
        QCOMPARE(back, expectedBack);
        QCOMPARE(grid_->viewRowCount(), 10);
        // With the editor emptied, no filter is left, so the description is empty.
        QVERIFY(grid_->filterDescription().isEmpty());
    }

    void foldingThatChangesLength_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("awbs");
        // Capital and small sharp s fold alike, so either one matches the changed city.
        QTest::newRow("capital sharp s typed") << "GROẞ" << split("AWB005");
        QTest::newRow("small sharp s typed") << "groß" << split("AWB005");
        QTest::newRow("text after the longer letter") << "ẞ-NORD" << split("AWB005");
        QTest::newRow("rows after it still found") << "cluj" << split("AWB003");
        // "ajgro" could only appear by joining Blaj (AWB004) with AWB005's city. Zero rows shows
        // records stay apart even past the longer letter; "nordtec" checks the same with Tecuci
        // (AWB006).
        QTest::newRow("nothing across records (Blaj, GROẞ-NORD)") << "ajgro" << QStringList{};
        QTest::newRow("nothing across records (GROẞ-NORD, Tecuci)") << "nordtec" << QStringList{};
        QTest::newRow("last record") << "barlad" << split("AWB010");
    }
    void foldingThatChangesLength() {
        // A capital sharp s (3 bytes) folds to a small one (2 bytes): the
        // folded text no longer lines up with the column's own.
        QFETCH(QString, filter);
        QFETCH(QStringList, awbs);
        // AWB005's city is changed in the log and the query re-read, so the filter sees the new
        // text.
        log_.update("AWB005", "oras_destinatar", "GROẞ-NORD");
        query_->refresh();
        // The filter is set through the API with the field name, not typed.
        grid_->setColumnFilter(QStringLiteral("oras_destinatar"), filter);
        QCOMPARE(shownAwbs(), awbs);
    }

    void filtersAndTogether() {
        // "a" in the county keeps seven records.
        grid_->setColumnFilter(QStringLiteral("judet_destinatar"), QStringLiteral("a"));
        QCOMPARE(grid_->filteredRecordCount(), 7LL);
        // Filters on two columns must both hold. Of the four April collections, only AWB007
        // (BUCURESTI, no a) drops out.
        grid_->setColumnFilter(QStringLiteral("data_awb"), QStringLiteral(".04."));
        QCOMPARE(shownAwbs(), split("AWB008 AWB009 AWB010"));
        // An empty text removes that column's filter, and the date filter alone brings AWB007
        // back.
        grid_->setColumnFilter(QStringLiteral("judet_destinatar"), QString());
        QCOMPARE(shownAwbs(), split("AWB007 AWB008 AWB009 AWB010"));
        // A text that does not extend the previous one is filtered afresh.
        grid_->setColumnFilter(QStringLiteral("judet_destinatar"), QStringLiteral("alba"));
        // Narrowing only the rows that "alba" kept would find no Bucuresti; AWB007 appearing
        // proves the whole record set is searched again.
        grid_->setColumnFilter(QStringLiteral("judet_destinatar"), QStringLiteral("buc"));
        QCOMPARE(shownAwbs(), split("AWB007"));
    }

    void filterEditorsShowApiFilters() {
        grid_->setColumnFilter(QStringLiteral("awb"), QStringLiteral("00"));
        // Filters set by code show in their editor, and clearFilters empties the editors as well
        // as the filters.
        QCOMPARE(editor("awb")->text(), QStringLiteral("00"));
        grid_->clearFilters();
        QCOMPARE(editor("awb")->text(), QString());
        QCOMPARE(grid_->filteredRecordCount(), 10LL);
    }

    void filterBoxShowsAndClears() {
        grid_->show();
        QVERIFY(QTest::qWaitForWindowExposed(grid_));
        // The filter box, its text label and its clear button are found by object name. The box
        // stays hidden while no filter is set.
        auto* box = grid_->findChild<QWidget*>(QStringLiteral("filterBox"));
        auto* text = grid_->findChild<QLabel*>(QStringLiteral("filterText"));
        auto* clear = grid_->findChild<QToolButton*>(QStringLiteral("filterClear"));
        QVERIFY(box && text && clear);
        QVERIFY(!box->isVisible());
        // filterChanged is counted: once for each setColumnFilter call below, and once more for
        // the clear button.
        QSignalSpy changed(grid_, &grid::DataGrid::filterChanged);
        grid_->setColumnFilter(QStringLiteral("judet_destinatar"), QStringLiteral("alba"));
        grid_->setColumnFilter(QStringLiteral("data_awb"), QStringLiteral("2024"));
        QVERIFY(box->isVisible());
        // The description joins the filters with "si" and uses a column's caption (dataAWB) where
        // it has one. It lists data_awb first although judet_destinatar was set first.
        QCOMPARE(text->text(), QStringLiteral("dataAWB contine \"2024\" si judet_destinatar contine \"alba\""));
        QCOMPARE(box->palette().color(QPalette::Window), QColor(0xFF, 0xFF, 0xE1));
        QCOMPARE(changed.count(), 2);
        // One click on the clear button hides the box, drops every filter, empties the editor and
        // emits filterChanged a third time.
        QTest::mouseClick(clear, Qt::LeftButton);
        QVERIFY(!box->isVisible());
        QCOMPARE(grid_->filteredRecordCount(), 10LL);
        QCOMPARE(editor("judet_destinatar")->text(), QString());
        QCOMPARE(changed.count(), 3);
    }

    void focusedRecordHiddenByFilterMovesToFirstShown() {
        query_->setRecNo(4);   // AWB005, Iasi
        QCOMPARE(grid_->focusedRecord(), 4L);
        // When the focused record is filtered out, both the grid's focus and the query's current
        // record move to the first shown record, here AWB001 (ALBA).
        grid_->setColumnFilter(QStringLiteral("judet_destinatar"), QStringLiteral("alba"));
        QCOMPARE(grid_->focusedRecord(), recordOf(QStringLiteral("AWB001")));
        QCOMPARE(query_->recNo(), recordOf(QStringLiteral("AWB001")));
        // A record that stays shown keeps the focus.
        query_->setRecNo(recordOf(QStringLiteral("AWB009")));
        // Shortening "alba" to "alb" still shows AWB009, so its focus is kept.
        grid_->setColumnFilter(QStringLiteral("judet_destinatar"), QStringLiteral("alb"));
        QCOMPARE(grid_->focusedRecord(), recordOf(QStringLiteral("AWB009")));
    }

    // --- sorting ------------------------------------------------------------

    void sort_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("descending");
        QTest::addColumn<QStringList>("awbs");
        // Counties compare with case ignored. ALBA, alba and Alba tie and keep query order
        // (AWB001, AWB004, AWB009); the two Bucuresti spellings tie likewise.
        QTest::newRow("text ascending, case ignored, ties in query order")
            << "judet_destinatar" << false
            << split("AWB001 AWB004 AWB009 AWB002 AWB007 AWB003 AWB006 AWB005 AWB008 AWB010");
        // Descending reverses the counties but not the ties: the three Alba records still come as
        // AWB001, AWB004, AWB009, now at the end.
        QTest::newRow("text descending, ties still in query order")
            << "judet_destinatar" << true
            << split("AWB010 AWB008 AWB005 AWB006 AWB003 AWB002 AWB007 AWB001 AWB004 AWB009");
        // AWB005's null amount sorts below every number. Then 5,5 (AWB006) and 12,25 (AWB008)
        // lead, up to 1234,55 (AWB003), which beats 1234,5 by its second decimal.
        QTest::newRow("number ascending, null first")
            << "suma_ramburs" << false
            << split("AWB005 AWB006 AWB008 AWB004 AWB010 AWB002 AWB001 AWB007 AWB009 AWB003");
        QTest::newRow("number descending, null last")
            << "suma_ramburs" << true
            << split("AWB003 AWB009 AWB007 AWB001 AWB002 AWB010 AWB004 AWB008 AWB006 AWB005");
        // Seven records have a null receipt value; they lead and keep query order, followed by
        // 89,99, 1234,5 and 1234,55.
        QTest::newRow("mostly null column ascending")
            << "val_mon_ch" << false
            << split("AWB001 AWB004 AWB005 AWB006 AWB007 AWB008 AWB010 AWB002 AWB009 AWB003");
        // Descending moves the seven nulls to the end, still in query order.
        QTest::newRow("mostly null column descending")
            << "val_mon_ch" << true
            << split("AWB003 AWB009 AWB002 AWB001 AWB004 AWB005 AWB006 AWB007 AWB008 AWB010");
        // AWB001 and AWB002 share a day, and AWB002's earlier time puts it last.
        QTest::newRow("date-time descending")
            << "data_log" << true
            << split("AWB010 AWB009 AWB008 AWB007 AWB006 AWB005 AWB004 AWB003 AWB001 AWB002");
        // AWB003, with no collection date, leads; equal dates such as AWB004 and AWB005 keep query
        // order.
        QTest::newRow("date with nulls ascending")
            << "data_colectare_ramburs" << false
            << split("AWB003 AWB001 AWB002 AWB004 AWB005 AWB006 AWB007 AWB008 AWB009 AWB010");
    }
    void sort() {
        QFETCH(QString, field);
        QFETCH(bool, descending);
        QFETCH(QStringList, awbs);
        grid_->sortByColumn(grid_->columnIndex(field), descending ? Qt::DescendingOrder : Qt::AscendingOrder);
        QCOMPARE(shownAwbs(), awbs);
        // SortOrderRole on the header reports the sort direction of that column.
        QCOMPARE(grid_->model()->headerData(grid_->columnIndex(field), Qt::Horizontal, grid::SortOrderRole).toInt(),
                 descending ? static_cast<int>(Qt::DescendingOrder) : static_cast<int>(Qt::AscendingOrder));
        // The sort holds under a filter and the filter under the sort.
        grid_->setColumnFilter(QStringLiteral("awb"), QStringLiteral("0"));
        QCOMPARE(shownAwbs(), awbs);
    }

    void headerClickSortsThenReverses() {
        grid_->show();
        QVERIFY(QTest::qWaitForWindowExposed(grid_));
        auto* header = grid_->findChild<QWidget*>(QStringLiteral("header"));
        QVERIFY(header);
        // The middle of the suma_ramburs header (the sixth column).
        const double scale = grid_->logicalDpiY() / 96.0;
        int x = static_cast<int>(14 * scale + 0.5);
        for (int c : grid_->visualOrder()) {
            if (c == col("suma_ramburs")) break;
            x += grid_->columnWidth(c);
        }
        // The click aims at the column's middle, away from the edges, where a drag resizes as
        // dragHeaderMovesColumn shows.
        const QPoint at(x + grid_->columnWidth(col("suma_ramburs")) / 2, header->height() / 2);
        // The first click sorts ascending, so AWB005 with the null amount comes first.
        QTest::mouseClick(header, Qt::LeftButton, {}, at);
        QCOMPARE(grid_->sortColumn(), col("suma_ramburs"));
        QCOMPARE(grid_->sortOrder(), Qt::AscendingOrder);
        QCOMPARE(shownAwbs().first(), QStringLiteral("AWB005"));
        // A second click on the same column reverses the order, and AWB003 (1234,55) leads.
        QTest::mouseClick(header, Qt::LeftButton, {}, at);
        QCOMPARE(grid_->sortOrder(), Qt::DescendingOrder);
        QCOMPARE(shownAwbs().first(), QStringLiteral("AWB003"));
        // A Ctrl-click removes the sort: sortColumn becomes -1 and the rows fall back to query
        // order.
        QTest::mouseClick(header, Qt::LeftButton, Qt::ControlModifier, at);
        QCOMPARE(grid_->sortColumn(), -1);
        QCOMPARE(shownAwbs().first(), QStringLiteral("AWB001"));
    }

    void currentFollowsFocusAfterSort() {
        query_->setRecNo(recordOf(QStringLiteral("AWB004")));
        // AWB004's amount of 20 is the seventh largest, so the same record is now at view row 6.
        grid_->sortByColumn(col("suma_ramburs"), Qt::DescendingOrder);
        // The same record stays focused and current, now at another row.
        QCOMPARE(grid_->focusedRecord(), recordOf(QStringLiteral("AWB004")));
        QCOMPARE(grid_->focusedViewRow(), 6);
        QCOMPARE(query_->recNo(), recordOf(QStringLiteral("AWB004")));
        // Moving the focus down goes in the sorted order; the query follows.
        grid_->show();
        QVERIFY(QTest::qWaitForWindowExposed(grid_));
        auto* area = grid_->findChild<QWidget*>(QStringLiteral("gridArea"));
        area->setFocus();
        // Down moves to the next row in sorted order, AWB008 (12,25), and the query's current
        // record follows.
        QTest::keyClick(area, Qt::Key_Down);
        QCOMPARE(awbOf(query_->recNo()), QStringLiteral("AWB008"));
        QTest::keyClick(area, Qt::Key_Up);
        // Two steps up from AWB008 pass AWB004 and reach AWB010 (45).
        QTest::keyClick(area, Qt::Key_Up);
        QCOMPARE(awbOf(query_->recNo()), QStringLiteral("AWB010"));
        // Setting view row 0 directly also moves the query, to AWB003, the largest amount.
        grid_->setFocusedViewRow(0);
        QCOMPARE(awbOf(query_->recNo()), QStringLiteral("AWB003"));
    }

    void focusFollowsSetRecNo_data() {
        QTest::addColumn<bool>("grouped");
        QTest::newRow("plain view") << false;
        QTest::newRow("grouped view, the group opens") << true;
    }
    void focusFollowsSetRecNo() {
        QFETCH(bool, grouped);
        // In the grouped case all groups start collapsed, so each setRecNo must open the record's
        // group before its row can be focused.
        if (grouped) grid_->groupByColumn(col("judet_destinatar"));
        QSignalSpy spy(grid_, &grid::DataGrid::focusedRecordChanged);
        // Three moves to three different records; the spy expects one focusedRecordChanged for
        // each.
        for (const char* awb : {"AWB007", "AWB002", "AWB010"}) {
            query_->setRecNo(recordOf(QString::fromLatin1(awb)));
            QCOMPARE(grid_->focusedRecord(), recordOf(QString::fromLatin1(awb)));
            QCOMPARE(grid_->cellText(grid_->focusedViewRow(), col("awb")), QString::fromLatin1(awb));
        }
        QCOMPARE(spy.count(), 3);
        // The last signal's argument is AWB010's record number.
        QCOMPARE(spy.last().first().toLongLong(), static_cast<qlonglong>(recordOf(QStringLiteral("AWB010"))));
        // The navigator text ends with the total, ten in both cases since nothing is filtered.
        QVERIFY(grid_->infoText().endsWith(QStringLiteral(" din 10")));
    }

    void refreshKeepsFilterSortAndCurrent_data() {
        QTest::addColumn<QString>("currentBefore");
        QTest::addColumn<LogChange>("change");
        QTest::addColumn<QStringList>("awbsAfter");
        QTest::addColumn<QString>("focusedAfter");
        // Under "alba", sorted by amount descending, the rows start as AWB009 (1234,5), AWB001
        // (150,5), AWB004 (20).
        QTest::newRow("current stays, rows added and removed")
            << "AWB009" << LogChange([](gridtest::MemoryLog& log) {
                   log.remove("AWB004");
                   log.insert({"data_log", "awb", "judet_destinatar", "suma_ramburs", "data_awb"},
                              {{"2024-05-01 12:00:00", "AWB011", "ALBA", "500", "2024-04-12"}});
               })
            << split("AWB009 AWB011 AWB001") << "AWB009";
        // When the focused record is deleted, the focus lands on AWB001, query record 0 and still
        // shown, although AWB009 is first in the view.
        QTest::newRow("current deleted: the first row, which the filter shows")
            << "AWB004" << LogChange([](gridtest::MemoryLog& log) { log.remove("AWB004"); })
            << split("AWB009 AWB001") << "AWB001";
        // Changing AWB009's county to Cluj hides it under "alba"; the focus goes to AWB001, now
        // the first shown row.
        QTest::newRow("current hidden by a changed value: the first shown row")
            << "AWB009" << LogChange([](gridtest::MemoryLog& log) { log.update("AWB009", "judet_destinatar", "Cluj"); })
            << split("AWB001 AWB004") << "AWB001";
    }
    void refreshKeepsFilterSortAndCurrent() {
        QFETCH(QString, currentBefore);
        QFETCH(LogChange, change);
        QFETCH(QStringList, awbsAfter);
        QFETCH(QString, focusedAfter);
        grid_->setColumnFilter(QStringLiteral("judet_destinatar"), QStringLiteral("alba"));
        grid_->sortByColumn(col("suma_ramburs"), Qt::DescendingOrder);
        // The current record is set after the filter and sort, and checked to be focused before
        // the log changes.
        query_->setRecNo(recordOf(currentBefore));
        QCOMPARE(grid_->focusedRecord(), recordOf(currentBefore));
        change(log_);
        // refresh re-reads the changed log; filter text, sort column, focus and current record
        // must all survive it.
        query_->refresh();
        QCOMPARE(shownAwbs(), awbsAfter);
        QCOMPARE(grid_->columnFilter(col("judet_destinatar")), QStringLiteral("alba"));
        QCOMPARE(grid_->sortColumn(), col("suma_ramburs"));
        QCOMPARE(awbOf(grid_->focusedRecord()), focusedAfter);
        // After the refresh the query's current record and the grid's focus must agree.
        QCOMPARE(query_->recNo(), grid_->focusedRecord());
        QCOMPARE(grid_->model()->rowCount(), static_cast<int>(awbsAfter.size()));
    }

    void refreshKeepsGroupsOpen() {
        grid_->groupByColumn(col("judet_destinatar"));
        query_->setRecNo(recordOf(QStringLiteral("AWB009")));   // opens the Alba group
        // Seven group rows plus the three records of the opened Alba group make ten view rows.
        QCOMPARE(grid_->viewRowCount(), 10);
        // AWB000 is dated earlier than every other collection, so it comes first in query order
        // and in its group.
        log_.insert({"data_log", "awb", "judet_destinatar", "data_awb"},
                    {{"2024-05-01 12:00:00", "AWB000", "Alba", "2024-03-01"}});
        query_->refresh();
        // One row more in the open group; the current collection stays focused.
        QCOMPARE(grid_->viewRowCount(), 11);
        QCOMPARE(awbOf(grid_->focusedRecord()), QStringLiteral("AWB009"));
        // The caption takes the value of the group's first shown row. With AWB000 first it reads
        // Alba, where AWB001's spelling was ALBA before, and the count rises to four.
        QCOMPARE(grid_->cellText(0, 0), QStringLiteral("judet_destinatar: Alba (4)"));
        QCOMPARE(shownAwbs(), split("AWB000 AWB001 AWB004 AWB009"));
    }

    void closeEmptiesTheGrid() {
        // Closing empties the grid: no rows, no focused record, and a dash in place of the record
        // number.
        query_->close();
        QCOMPARE(grid_->viewRowCount(), 0);
        QCOMPARE(grid_->focusedRecord(), -1L);
        QCOMPARE(grid_->infoText(), QStringLiteral("Inregistrarea - din 0"));
        // Reopening reloads the records and puts the focus back on record 0.
        query_->open();
        QCOMPARE(grid_->viewRowCount(), 10);
        QCOMPARE(grid_->focusedRecord(), 0L);
    }

    // --- grouping -----------------------------------------------------------

    void grouping() {
        // The sort is set before grouping. It orders the rows inside each group and so decides
        // which spelling each caption shows.
        grid_->sortByColumn(col("suma_ramburs"), Qt::DescendingOrder);
        grid_->groupByColumn(col("judet_destinatar"));
        // One collapsed group row per county, counties in folded order.
        QCOMPARE(grid_->viewRowCount(), 7);
        QStringList captions;
        for (int r = 0; r < grid_->viewRowCount(); ++r) {
            QVERIFY(grid_->isGroupRow(r));
            // A group row maps to no record, so recordAtViewRow gives -1.
            QCOMPARE(grid_->recordAtViewRow(r), -1L);
            captions << grid_->cellText(r, 0);
        }
        // A group shows the value of its first row in the order shown.
        QCOMPARE(captions, (QStringList{"judet_destinatar: Alba (3)", "judet_destinatar: BUCURESTI (2)",
                                        "judet_destinatar: Cluj (1)", "judet_destinatar: Galati (1)",
                                        "judet_destinatar: Iasi (1)", "judet_destinatar: Sălaj (1)",
                                        "judet_destinatar: Vaslui (1)"}));
        // Grouping hides nothing from the filter: all ten records still count though only seven
        // rows show.
        QCOMPARE(grid_->filteredRecordCount(), 10LL);
        auto* m = grid_->model();
        // View row 1 is the BUCURESTI group; its count role holds its two records.
        QCOMPARE(m->data(m->index(1, 0), grid::GroupRowRole).toBool(), true);
        QCOMPARE(m->data(m->index(1, 0), grid::GroupCountRole).toLongLong(), 2LL);
        // Expanding a group shows its rows, in the sort order inside it.
        grid_->setGroupExpanded(0, true);
        // Opening the Alba group adds its three records: 7 + 3 = 10.
        QCOMPARE(grid_->viewRowCount(), 10);
        QCOMPARE(shownAwbs(), split("AWB009 AWB001 AWB004"));
        QCOMPARE(m->data(m->index(0, 0), grid::GroupExpandedRole).toBool(), true);
        grid_->setGroupExpanded(0, false);
        QCOMPARE(grid_->viewRowCount(), 7);
        // The grouped column leaves the headers' order of shown columns only.
        QCOMPARE(grid_->groupColumns(), QList<int>{col("judet_destinatar")});
        // ungroup returns to a flat view that keeps the amount sort.
        grid_->ungroup();
        QCOMPARE(grid_->viewRowCount(), 10);
        QCOMPARE(shownAwbs(), split("AWB003 AWB009 AWB007 AWB001 AWB002 AWB010 AWB004 AWB008 AWB006 AWB005"));
    }

    void walkVisitsDataRowsInShownOrder_data() {
        QTest::addColumn<QString>("groupField");
        QTest::addColumn<QString>("sortField");
        QTest::addColumn<QString>("filter");   // on judet_destinatar
        QTest::addColumn<QStringList>("walk");
        // Amounts descending, with AWB005's null last.
        QTest::newRow("plain view, sorted by amount")
            << "" << "suma_ramburs" << ""
            << split("AWB003 AWB009 AWB007 AWB001 AWB002 AWB010 AWB004 AWB008 AWB006 AWB005");
        // Groups follow the folded counties, and inside each the amount order holds, as in AWB009,
        // AWB001, AWB004 for Alba.
        QTest::newRow("grouped by county, amount descending inside")
            << "judet_destinatar" << "suma_ramburs" << ""
            << split("AWB009 AWB001 AWB004 AWB007 AWB002 AWB003 AWB006 AWB005 AWB008 AWB010");
        // "a" in the county leaves seven records. By file: a.xlsx gives AWB001 and AWB004; b.xlsx
        // gives AWB006, then AWB005 (null last); c.xlsx gives AWB009, AWB010, AWB008.
        QTest::newRow("grouped by file, filtered")
            << "nume_fisier" << "suma_ramburs" << "a"
            << split("AWB001 AWB004 AWB006 AWB005 AWB009 AWB010 AWB008");
        // No record passes, so focusFirstRow must report false and the walk visits nothing.
        QTest::newRow("filter hides every row") << "judet_destinatar" << "" << "zzz" << QStringList{};
    }
    void walkVisitsDataRowsInShownOrder() {
        QFETCH(QString, groupField);
        QFETCH(QString, sortField);
        QFETCH(QString, filter);
        QFETCH(QStringList, walk);
        if (!sortField.isEmpty()) grid_->sortByColumn(grid_->columnIndex(sortField), Qt::DescendingOrder);
        if (!groupField.isEmpty()) grid_->groupByColumn(grid_->columnIndex(groupField));
        grid_->setColumnFilter(QStringLiteral("judet_destinatar"), filter);
        // What posting all does: first row, n records, next row each time.
        const long long n = grid_->filteredRecordCount();
        QCOMPARE(n, static_cast<long long>(walk.size()));
        QStringList visited;
        // focusFirstRow reports whether there is any record to focus.
        QCOMPARE(grid_->focusFirstRow(), n > 0);
        for (long long i = 0; i < n; ++i) {
            visited << awbOf(query_->recNo());
            QCOMPARE(grid_->focusedRecord(), query_->recNo());
            // focusNextRow succeeds until the last record, where it returns false, so the loop
            // makes exactly n visits.
            QCOMPARE(grid_->focusNextRow(), i + 1 < n);
        }
        QCOMPARE(visited, walk);
        if (n > 0) {
            // One step back from the last record reaches the second to last of the walk, even
            // across a group row, as in the county case from AWB010 to AWB008.
            QVERIFY(grid_->focusPriorRow());
            QCOMPARE(awbOf(query_->recNo()), walk.at(walk.size() - 2));
        }
    }

    void dragHeaderIntoGroupBox() {
        grid_->show();
        QVERIFY(QTest::qWaitForWindowExposed(grid_));
        auto* header = grid_->findChild<QWidget*>(QStringLiteral("header"));
        auto* box = grid_->findChild<QWidget*>(QStringLiteral("groupByBox"));
        QVERIFY(header && box);
        // awb is the second column in visual order; its middle is the indicator width plus the
        // first column plus half the second.
        const int awbX = static_cast<int>(14 * grid_->logicalDpiY() / 96.0 + 0.5) + grid_->columnWidth(0) +
                         grid_->columnWidth(1) / 2;
        const QPoint start(awbX, header->height() / 2);
        // The group box centre is mapped into header coordinates, so press, moves and release all
        // go to the header.
        const QPoint inBox = header->mapFromGlobal(box->mapToGlobal(box->rect().center()));
        QTest::mousePress(header, Qt::LeftButton, {}, start);
        // A small first move starts the drag before the pointer travels to the box.
        QTest::mouseMove(header, start + QPoint(0, -10));
        QTest::mouseMove(header, inBox);
        QTest::mouseRelease(header, Qt::LeftButton, {}, inBox);
        QCOMPARE(grid_->groupColumns(), QList<int>{col("awb")});
        // Each AWB is unique, so grouping by awb gives ten groups of one record, shown as ten
        // group rows.
        QCOMPARE(grid_->viewRowCount(), 10);
        QVERIFY(grid_->isGroupRow(0));
        QCOMPARE(grid_->sortColumn(), -1);   // a drag is not a click
    }

    void dragHeaderMovesColumn() {
        grid_->show();
        QVERIFY(QTest::qWaitForWindowExposed(grid_));
        auto* header = grid_->findChild<QWidget*>(QStringLiteral("header"));
        const int ind = static_cast<int>(14 * grid_->logicalDpiY() / 96.0 + 0.5);
        // Drag "awb" (second) onto the left half of "data_awb" (first).
        const QPoint start(ind + grid_->columnWidth(0) + grid_->columnWidth(1) / 2, header->height() / 2);
        // The drop point lies 5 px into data_awb, in its left half, so awb is placed before it.
        const QPoint end(ind + 5, header->height() / 2);
        QTest::mousePress(header, Qt::LeftButton, {}, start);
        // A first move of 20 px starts the drag.
        QTest::mouseMove(header, start - QPoint(20, 0));
        QTest::mouseMove(header, end);
        QTest::mouseRelease(header, Qt::LeftButton, {}, end);
        // Logical columns 1 (awb) and 0 (data_awb) swap places, while column 2 keeps its place.
        QCOMPARE(grid_->visualOrder().mid(0, 3), (QList<int>{1, 0, 2}));
        // Resizing: drag the right edge of the first shown column.
        const int edge = ind + grid_->columnWidth(1);
        const int before = grid_->columnWidth(1);
        QTest::mousePress(header, Qt::LeftButton, {}, QPoint(edge, 5));
        QTest::mouseMove(header, QPoint(edge + 30, 5));
        QTest::mouseRelease(header, Qt::LeftButton, {}, QPoint(edge + 30, 5));
        // The resize drag adds exactly the 30 px moved, and neither drag sorted anything.
        QCOMPARE(grid_->columnWidth(1), before + 30);
        QCOMPARE(grid_->sortColumn(), -1);
    }

    void groupBoxChips() {
        grid_->show();
        QVERIFY(QTest::qWaitForWindowExposed(grid_));
        grid_->groupByColumn(col("nume_fisier"));
        // A second groupByColumn adds a level under the first rather than replacing it.
        grid_->groupByColumn(col("judet_destinatar"));
        QCOMPARE(grid_->groupColumns(), (QList<int>{col("nume_fisier"), col("judet_destinatar")}));
        // Two levels: files, then counties inside each file.
        QCOMPARE(grid_->viewRowCount(), 3);
        grid_->expandAll();
        QStringList captions;
        for (int r = 0; r < grid_->viewRowCount(); ++r)
            if (grid_->isGroupRow(r)) captions << grid_->cellText(r, 0);
        // Without a sort, the counties inside a.xlsx come in folded order: ALBA (AWB001, AWB004),
        // then Bucuresti, then Cluj.
        QCOMPARE(captions.mid(0, 4), (QStringList{"nume_fisier: a.xlsx (4)", "judet_destinatar: ALBA (2)",
                                                  "judet_destinatar: Bucuresti (1)", "judet_destinatar: Cluj (1)"}));
        // Inside b.xlsx, the folded counties Bucuresti, Galati, Iasi give AWB007, AWB006, AWB005;
        // in c.xlsx, Alba, Sălaj, Vaslui give AWB009, AWB008, AWB010.
        QCOMPARE(shownAwbs(), split("AWB001 AWB004 AWB002 AWB003 AWB007 AWB006 AWB005 AWB009 AWB008 AWB010"));
        auto* box = grid_->findChild<QWidget*>(QStringLiteral("groupByBox"));
        // A click on the first chip turns the files' order round.
        const QPoint chip(box->height() / 2 + 10, box->height() / 2);
        // Reversing the files puts c.xlsx first, and its first county group, Alba, starts with
        // AWB009.
        QTest::mouseClick(box, Qt::LeftButton, {}, chip);
        QCOMPARE(shownAwbs().first(), QStringLiteral("AWB009"));
        // Dragging it out of the box ungroups the files.
        QTest::mousePress(box, Qt::LeftButton, {}, chip);
        QTest::mouseMove(box, chip + QPoint(0, 20));
        // Releasing 40 px below the box, outside it, removes that grouping level.
        QTest::mouseMove(box, QPoint(chip.x(), box->height() + 40));
        QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(chip.x(), box->height() + 40));
        QCOMPARE(grid_->groupColumns(), QList<int>{col("judet_destinatar")});
        grid_->ungroup();
        QVERIFY(grid_->groupColumns().isEmpty());
        QCOMPARE(grid_->viewRowCount(), 10);
    }

    void mouseOnRowsAndGroups() {
        grid_->show();
        QVERIFY(QTest::qWaitForWindowExposed(grid_));
        // The rows are painted in the scroll area's viewport, so clicks go there.
        auto* area = qobject_cast<QAbstractScrollArea*>(grid_->findChild<QWidget*>(QStringLiteral("gridArea")));
        QWidget* rows = area->viewport();
        const int ind = static_cast<int>(14 * grid_->logicalDpiY() / 96.0 + 0.5);
        // Row height: the grid's rows are uniform; find it from the model's
        // row count and a click that lands on the fourth row.
        int rowH = 0;
        // Rows are uniform and start at y 0, so the first y whose click focuses view row 1 equals
        // the row height.
        for (int y = 1; y < 100 && rowH == 0; ++y) {
            QTest::mouseClick(rows, Qt::LeftButton, {}, QPoint(ind + 20, y));
            if (grid_->focusedViewRow() == 1) rowH = y;
        }
        QVERIFY(rowH > 0);
        // This click falls in the middle of view row 3, just inside the second shown column.
        QTest::mouseClick(rows, Qt::LeftButton, {}, QPoint(ind + grid_->columnWidth(0) + 5, 3 * rowH + rowH / 2));
        QCOMPARE(grid_->focusedViewRow(), 3);
        // Unsorted, view row 3 is record 3, and the focused column becomes the second in visual
        // order.
        QCOMPARE(query_->recNo(), 3L);
        QCOMPARE(grid_->focusedColumn(), grid_->visualOrder().at(1));
        // A click on a group row's button opens it.
        grid_->groupByColumn(col("judet_destinatar"));
        QCOMPARE(grid_->viewRowCount(), 7);
        // 8 px past the indicator hits the expand button of group row 1, Bucuresti, whose two
        // records make nine rows.
        QTest::mouseClick(rows, Qt::LeftButton, {}, QPoint(ind + 8, rowH + rowH / 2));
        QCOMPARE(grid_->viewRowCount(), 9);
        QVERIFY(grid_->isGroupRow(1));
        QCOMPARE(grid_->model()->data(grid_->model()->index(1, 0), grid::GroupExpandedRole).toBool(), true);
        // A double-click on the group row's text closes it again.
        QTest::mouseDClick(rows, Qt::LeftButton, {}, QPoint(ind + 60, rowH + rowH / 2));
        QCOMPARE(grid_->viewRowCount(), 7);
    }

    void keyboardOnRows() {
        // At 250 px high, fewer than ten rows fit, so PageDown moves by a page and stops short of
        // the last record.
        grid_->resize(1218, 250);
        grid_->show();
        QVERIFY(QTest::qWaitForWindowExposed(grid_));
        auto* area = grid_->findChild<QWidget*>(QStringLiteral("gridArea"));
        area->setFocus();
        // With Control, End and Home jump to the last and first records; without it, they move
        // between the last and first columns.
        QTest::keyClick(area, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(query_->recNo(), 9L);
        QTest::keyClick(area, Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(query_->recNo(), 0L);
        QTest::keyClick(area, Qt::Key_PageDown);
        const long page = query_->recNo();
        // The page size depends on row height and DPI, so only a range is checked.
        QVERIFY(page > 1 && page <= 9);
        QTest::keyClick(area, Qt::Key_PageUp);
        QCOMPARE(query_->recNo(), 0L);
        QTest::keyClick(area, Qt::Key_End);
        QCOMPARE(grid_->focusedColumn(), grid_->visualOrder().last());
        QTest::keyClick(area, Qt::Key_Left);
        QCOMPARE(grid_->focusedColumn(), grid_->visualOrder().at(grid_->visualOrder().size() - 2));
        QTest::keyClick(area, Qt::Key_Home);
        QCOMPARE(grid_->focusedColumn(), grid_->visualOrder().first());
        // Left and right close and open a group row.
        grid_->groupByColumn(col("judet_destinatar"));
        grid_->setFocusedViewRow(0);
        // Right opens the focused Alba group (three records, 7 + 3), and Left closes it.
        QTest::keyClick(area, Qt::Key_Right);
        QCOMPARE(grid_->viewRowCount(), 10);
        QTest::keyClick(area, Qt::Key_Left);
        QCOMPARE(grid_->viewRowCount(), 7);
    }

    void partsScrollWithTheColumns() {
        grid_->show();
        QVERIFY(QTest::qWaitForWindowExposed(grid_));
        auto* area = qobject_cast<QAbstractScrollArea*>(grid_->findChild<QWidget*>(QStringLiteral("gridArea")));
        QLineEdit* awb = editor("awb");
        // The x of the awb filter editor in grid coordinates, before any scrolling.
        const int before = awb->mapTo(grid_, QPoint(0, 0)).x();
        // The columns must be wider than the grid, leaving at least 100 px to scroll.
        QVERIFY(area->horizontalScrollBar()->maximum() > 100);
        area->horizontalScrollBar()->setValue(100);
        // The filter row scrolls with the cells: the editor moves left by the same 100 px.
        QCOMPARE(awb->mapTo(grid_, QPoint(0, 0)).x(), before - 100);
        // The indicator column stays; the cells are clipped under it.
        auto* cells = grid_->findChild<QWidget*>(QStringLiteral("filterCells"));
        // The filter cells' container starts at the indicator width, 14 px at 96 dpi, whatever the
        // scroll.
        QCOMPARE(cells->x(), static_cast<int>(14 * grid_->logicalDpiY() / 96.0 + 0.5));
    }

    // --- footer -------------------------------------------------------------

    void footer_data() {
        QTest::addColumn<QString>("filterField");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("sumaRamburs");
        QTest::addColumn<QString>("valMonCh");
        // All rows: 150,5 + 89,99 + 1234,55 + 20 + 5,5 + 300 + 12,25 + 1234,5 + 45 = 3092,29, with
        // the null skipped. Receipts: 89,99 + 1234,55 + 1234,5 = 2559,04.
        QTest::newRow("all rows") << "" << "" << "Nr: 10" << "3092,29" << "2559,04";
        // Alba: 150,5 + 20 + 1234,5 = 1405; only AWB009 has a receipt.
        QTest::newRow("alba") << "judet_destinatar" << "alba" << "Nr: 3" << "1405" << "1234,5";
        // April: 300 + 12,25 + 1234,5 + 45 = 1591,75; the receipt is again AWB009's.
        QTest::newRow("April") << "data_awb" << ".04." << "Nr: 4" << "1591,75" << "1234,5";
        // No AWB contains x, so the count is 0 and the sums show 0 rather than empty text.
        QTest::newRow("nothing shown") << "awb" << "x" << "Nr: 0" << "0" << "0";
    }
    void footer() {
        QFETCH(QString, filterField);
        QFETCH(QString, filter);
        QFETCH(QString, count);
        QFETCH(QString, sumaRamburs);
        QFETCH(QString, valMonCh);
        if (!filterField.isEmpty()) grid_->setColumnFilter(filterField, filter);
        // The count sits under the first shown column, dataAWB.
        QCOMPARE(grid_->footerText(col("data_awb")), count);
        QCOMPARE(grid_->footerText(col("suma_ramburs")), sumaRamburs);
        QCOMPARE(grid_->footerText(col("val_mon_ch")), valMonCh);
        // A column with no footer summary shows empty text.
        QCOMPARE(grid_->footerText(col("awb")), QString());
        // Grouping changes nothing in the totals.
        grid_->groupByColumn(col("nume_fisier"));
        QCOMPARE(grid_->footerText(col("suma_ramburs")), sumaRamburs);
        // Totals follow the filtered records, not the rows shown, so collapsed groups change
        // nothing.
        QCOMPARE(grid_->footerText(col("data_awb")), count);
    }

    // A total wider than its column is shown whole, right-aligned at its
    // column's edge, not cut to "2476…".
    void footerSumNeverCut_data() {
        QTest::addColumn<int>("width");  // of val_mon_ch, device pixels
        QTest::newRow("as designed") << 74;
        QTest::newRow("narrowed by hand") << 20;
    }
    void footerSumNeverCut() {
        QFETCH(int, width);
        grid_->show();
        QVERIFY(QTest::qWaitForWindowExposed(grid_));
        const int c = col("val_mon_ch");
        // At 20 px the total cannot fit inside the column, which is the case that must not cut it.
        grid_->setColumnWidth(c, width);
        const QString text = grid_->footerText(c);
        QVERIFY(!text.isEmpty());
        // The text is measured with the footer's own font, which is the bold one it is painted in.
        const QFontMetrics fm(grid_->footerData(c, Qt::FontRole).value<QFont>());
        const QRect r = grid_->footerTextRect(c);
        // The text rectangle must be at least as wide as the text, even if that reaches past the
        // column's left edge; on failure its width is printed.
        QVERIFY2(r.width() >= fm.horizontalAdvance(text), qPrintable(QString::number(r.width())));
        // The right edge stays where the column's padded cell ends.
        const QRect wider = [&] {
            grid_->setColumnWidth(c, 400);
            return grid_->footerTextRect(c);
        }();
        // The right edges differ exactly by the width difference. At 20 px the rectangle ends 380
        // px left of where it ends at 400 px, so the text stays anchored at the column's right
        // edge.
        QCOMPARE(r.right() - wider.right(), width - 400);
        // The count under the first column keeps to its cell.
        const int first = col("data_awb");
        grid_->setColumnWidth(first, 20);
        // The count is not widened like the sums: at 20 px its rectangle stays inside the padded
        // cell.
        QVERIFY(grid_->footerTextRect(first).width() < 20);
    }

    // --- styles -------------------------------------------------------------

    void styles_data() {
        QTest::addColumn<bool>("focused");
        QTest::newRow("grid has the focus") << true;
        QTest::newRow("grid without the focus") << false;
    }
    void styles() {
        QFETCH(bool, focused);
        // A second top-level window takes activation and focus away from the grid in the unfocused
        // case.
        QLineEdit outside;
        grid_->show();
        outside.show();
        QVERIFY(QTest::qWaitForWindowExposed(grid_));
        if (focused) {
            grid_->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(grid_));
            grid_->setFocus();
            // QTRY_VERIFY keeps processing events until the rows area reports the focus.
            QTRY_VERIFY(grid_->findChild<QWidget*>(QStringLiteral("gridArea"))->hasFocus());
        } else {
            outside.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&outside));
            outside.setFocus();
        }
        auto* m = grid_->model();
        // Colours are read from the model's roles for column 1, not from pixels.
        auto bg = [m](int row) { return m->data(m->index(row, 1), Qt::BackgroundRole).value<QBrush>().color(); };
        auto fg = [m](int row) { return m->data(m->index(row, 1), Qt::ForegroundRole).value<QBrush>().color(); };
        // Focus starts on view row 0, the row whose colours depend on the grid's focus.
        QCOMPARE(grid_->focusedViewRow(), 0);
        // The focused row: Selection while focused, Inactive otherwise.
        QCOMPARE(bg(0), focused ? QColor(0x31, 0x6A, 0xC5) : QColor(0xA4, 0xC4, 0xEB));
        QCOMPARE(fg(0), focused ? QColor(Qt::white) : grid_->palette().color(QPalette::Text));
        // Other rows alternate by position from 0: even D9EAF7, odd EAF3FB, black.
        QCOMPARE(bg(1), QColor(0xEA, 0xF3, 0xFB));
        QCOMPARE(bg(2), QColor(0xD9, 0xEA, 0xF7));
        QCOMPARE(bg(3), QColor(0xEA, 0xF3, 0xFB));
        // Rows other than the focused one use black text.
        QCOMPARE(fg(2), QColor(Qt::black));
        // ContentEven/Odd set no font: the cells take the grid's own font,
        // not Content's.
        QCOMPARE(m->data(m->index(2, 1), Qt::FontRole).value<QFont>(), grid_->font());
        // Position counts in the view: after a sort the colours stay by row.
        grid_->sortByColumn(col("suma_ramburs"), Qt::AscendingOrder);
        QCOMPARE(bg(1), QColor(0xEA, 0xF3, 0xFB));
        QCOMPARE(bg(2), QColor(0xD9, 0xEA, 0xF7));
    }

    // While a posting runs the grid is disabled; its focused row (Inactive,
    // A4C4EB) keeps the dark text of an enabled grid, not the greyed one.
    void disabledGridFocusedRowReadable() {
        grid_->show();
        QVERIFY(QTest::qWaitForWindowExposed(grid_));
        // Disabling the grid must not grey the focused row's text.
        grid_->setEnabled(false);
        auto* m = grid_->model();
        const QColor bg = m->data(m->index(0, 1), Qt::BackgroundRole).value<QBrush>().color();
        const QColor fg = m->data(m->index(0, 1), Qt::ForegroundRole).value<QBrush>().color();
        QCOMPARE(bg, QColor(0xA4, 0xC4, 0xEB));
        // The expected text colour is the Active group's, read explicitly so the disabled palette
        // is not what is compared.
        QCOMPARE(fg, grid_->palette().color(QPalette::Active, QPalette::Text));
        // A qGray difference over 100 between background and text keeps the row readable; on
        // failure the text colour is printed.
        QVERIFY2(qGray(bg.rgb()) - qGray(fg.rgb()) > 100, qPrintable(fg.name()));
    }

    // The expand box of a group row shows its sign also on the focused row,
    // whose text is white: inside the white box there are darker pixels.
    void expandBoxShowsSignOnFocusedRow() {
        // Grouping first makes view row 0 a group row with an expand box, and it is the focused
        // row.
        grid_->groupByColumn(col("judet_destinatar"));
        grid_->resize(600, 300);
        grid_->show();
        QVERIFY(QTest::qWaitForWindowExposed(grid_));
        grid_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(grid_));
        grid_->setFocus();
        auto* area = qobject_cast<QAbstractScrollArea*>(grid_->findChild<QWidget*>(QStringLiteral("gridArea")));
        QTRY_VERIFY(area->hasFocus());
        QCOMPARE(grid_->focusedViewRow(), 0);
        // A valid GroupLevelRole marks row 0 as a group row.
        QVERIFY(grid_->model()->data(grid_->model()->index(0, 0), grid::GroupLevelRole).isValid());
        // The viewport is grabbed as painted, then scanned for the box.
        const QImage img = area->viewport()->grab().toImage();
        // The first white pixel from the left is the box's top left corner
        // (its frame, or inside the frame when the frame is drawn dark); the
        // sign lies within the next 7 x 7 pixels.
        QPoint first(-1, -1);
        // Columns are scanned from the left, each within the top 40 px; the outer loop stops at
        // the first white pixel found.
        for (int x = 0; x < img.width() && first.x() < 0; ++x)
            for (int y = 0; y < std::min(img.height(), 40); ++y)
                if (img.pixelColor(x, y) == QColor(Qt::white)) {
                    first = QPoint(x, y);
                    break;
                }
        QVERIFY(first.x() >= 0);
        int dark = 0;
        // Pixels with a gray level below 60 in the 7 x 7 square count as the sign; the square is
        // clipped at the image's bottom.
        for (int y = first.y(); y < first.y() + 7 && y < img.height(); ++y)
            for (int x = first.x(); x < first.x() + 7; ++x)
                if (qGray(img.pixelColor(x, y).rgb()) < 60) ++dark;
        QVERIFY2(dark > 0, "the expand box is blank");
    }

    // Tab reaches the grid once (its rows) and then leaves it: the filter
    // editors, the navigator and the filter box's button are no Tab stops.
    void oneTabStop() {
        // A window with one button before the grid and one after gives Tab a path through it.
        QWidget window;
        auto* before = new QPushButton(QStringLiteral("Cauta"), &window);
        grid_->setParent(&window);
        auto* after = new QPushButton(QStringLiteral("dupa"), &window);
        // The tab order is set explicitly: before, grid, after.
        QWidget::setTabOrder(before, grid_);
        QWidget::setTabOrder(grid_, after);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // This call uses the overload that takes a column index rather than a field name.
        grid_->setColumnFilter(col("judet_destinatar"), QStringLiteral("a"));  // the filter box shows too
        before->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), before);
        QTest::keyClick(before, Qt::Key_Tab);
        // Tab lands on the grid's rows area, not on the grid widget itself.
        QCOMPARE(QApplication::focusWidget(), grid_->findChild<QWidget*>(QStringLiteral("gridArea")));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(after));
        // Backtab from the following button returns straight to the rows area, skipping the grid's
        // other children.
        QTest::keyClick(after, Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), grid_->findChild<QWidget*>(QStringLiteral("gridArea")));
        // grid_ lives inside view_. Reparenting it back before window is destroyed keeps the
        // window from deleting it along with its children.
        grid_->setParent(nullptr);
    }

    void headerFooterAndGroupStyles() {
        auto* m = grid_->model();
        const QFont hf = m->headerData(0, Qt::Horizontal, Qt::FontRole).value<QFont>();
        // Header and footer fonts are 11 px at 96 dpi, scaled and rounded like the widths.
        const int px11 = static_cast<int>(11 * grid_->logicalDpiY() / 96.0 + 0.5);
        QCOMPARE(hf.family(), QStringLiteral("MS Sans Serif"));
        QCOMPARE(hf.pixelSize(), px11);
        QVERIFY(hf.bold());
        // Header cells use the same colour as the focused row in a focused grid, with white text.
        QCOMPARE(m->headerData(0, Qt::Horizontal, Qt::BackgroundRole).value<QBrush>().color(), QColor(0x31, 0x6A, 0xC5));
        QCOMPARE(m->headerData(0, Qt::Horizontal, Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::white));
        const QFont ff = grid_->footerData(0, Qt::FontRole).value<QFont>();
        QVERIFY(ff.bold());
        QCOMPARE(ff.pixelSize(), px11);
        // The footer takes the colours the filter box and the preview line also use.
        QCOMPARE(grid_->footerData(0, Qt::BackgroundRole).value<QBrush>().color(), QColor(0xFF, 0xFF, 0xE1));
        QCOMPARE(grid_->footerData(0, Qt::ForegroundRole).value<QBrush>().color(), QColor(0x00, 0x00, 0x80));
        grid_->groupByColumn(col("judet_destinatar"));
        grid_->setFocusedViewRow(0);
        // Row 0 is focused, so row 1 shows the plain group-row colour.
        QCOMPARE(m->data(m->index(1, 0), Qt::BackgroundRole).value<QBrush>().color(), QColor(0xF1, 0xEF, 0xE2));
        // The incremental search highlight takes IncSearch.
        QCOMPARE(m->data(m->index(0, 0), grid::IncSearchBackgroundRole).value<QColor>(), QColor(0xFE, 0xD5, 0x47));
    }

    void previewLine() {
        grid_->resize(1218, 600);
        // The preview column's text is painted as a line under each data row.
        grid_->setPreviewColumn(QStringLiteral("nume_fisier"));
        QCOMPARE(grid_->previewColumn(), col("nume_fisier"));
        grid_->show();
        QVERIFY(QTest::qWaitForWindowExposed(grid_));
        const int row = viewRowOf(QStringLiteral("AWB006"));
        // AWB006 belongs to b.xlsx, so that is its preview text.
        QCOMPARE(grid_->previewData(row, Qt::DisplayRole).toString(), QStringLiteral("b.xlsx"));
        QCOMPARE(grid_->previewData(row, Qt::BackgroundRole).value<QBrush>().color(), QColor(0xFF, 0xFF, 0xE1));
        QCOMPARE(grid_->previewData(row, Qt::ForegroundRole).value<QBrush>().color(), QColor(0x00, 0x00, 0x80));
        QVERIFY(grid_->previewData(row, Qt::FontRole).value<QFont>().bold());
        // Painted under each row's cells: the preview colour shows in the
        // rows area, beneath a row's own colour.
        auto* area = qobject_cast<QAbstractScrollArea*>(grid_->findChild<QWidget*>(QStringLiteral("gridArea")));
        const QImage rows = area->viewport()->grab().toImage();
        // Samples are taken 4 px right of the indicator column.
        const int x = static_cast<int>(14 * grid_->logicalDpiY() / 96.0 + 0.5) + 4;
        QStringList bands;
        QColor last;
        // A band counts only when one of the three colours differs from the last of them seen.
        // Other colours, such as grid lines or the focused row, are passed over without ending a
        // band.
        for (int y = 0; y < rows.height() && bands.size() < 6; ++y) {
            const QColor c = rows.pixelColor(x, y);
            if (c != last && (c == QColor(0xFF, 0xFF, 0xE1) || c == QColor(0xEA, 0xF3, 0xFB) ||
                              c == QColor(0xD9, 0xEA, 0xF7)))
                bands << c.name();
            if (c == QColor(0xFF, 0xFF, 0xE1) || c == QColor(0xEA, 0xF3, 0xFB) || c == QColor(0xD9, 0xEA, 0xF7)) last = c;
        }
        // Row 0 is focused, so its cells add no band. The bands are row 0's preview, row 1's odd
        // cells, row 1's preview and row 2's even cells, which places the preview below each row.
        QCOMPARE(bands.mid(0, 4), (QStringList{"#ffffe1", "#eaf3fb", "#ffffe1", "#d9eaf7"}));
        // Group rows have no preview.
        grid_->groupByColumn(col("judet_destinatar"));
        // With grouping, view row 0 is a group row, whose preview data is invalid.
        QVERIFY(!grid_->previewData(0, Qt::DisplayRole).isValid());
        // An empty name removes the preview line, and the column index becomes -1.
        grid_->setPreviewColumn(QString());
        QCOMPARE(grid_->previewColumn(), -1);
    }

    void painting() {
        // What is painted matches the model: sample pixels of a grab.
        grid_->resize(1218, 600);
        grid_->show();
        QVERIFY(QTest::qWaitForWindowExposed(grid_));
        auto* area = qobject_cast<QAbstractScrollArea*>(grid_->findChild<QWidget*>(QStringLiteral("gridArea")));
        QVERIFY(area);
        const QImage rows = area->viewport()->grab().toImage();
        // rh only checks that the grab produced an image and that the viewport has height.
        const int rh = rows.height() > 0 ? area->viewport()->height() : 0;
        QVERIFY(rh > 0);
        auto* m = grid_->model();
        // Sample the first pixels inside the second column of rows 1 and 2.
        const int ind = static_cast<int>(14 * grid_->logicalDpiY() / 96.0 + 0.5);
        // Two pixels inside the second shown column.
        const int x = ind + grid_->columnWidth(0) + 2;
        int rowH = 0;
        // Row 0 is focused and painted in another colour. The first odd-row pixel marks the top of
        // row 1, equal to the row height since rows start at y 0.
        for (int y = 0; y < rows.height(); ++y)
            if (rows.pixelColor(x, y) == QColor(0xEA, 0xF3, 0xFB)) {
                rowH = y;   // first pixel of row 1
                break;
            }
        QVERIFY(rowH > 0);
        // The painted colours of rows 1 and 2 must equal the model's BackgroundRole for those
        // rows.
        QCOMPARE(rows.pixelColor(x, rowH + 1), m->data(m->index(1, 1), Qt::BackgroundRole).value<QBrush>().color());
        QCOMPARE(rows.pixelColor(x, 2 * rowH + 1), m->data(m->index(2, 1), Qt::BackgroundRole).value<QBrush>().color());
        // Below the last row: the Background style.
        QCOMPARE(rows.pixelColor(x, rows.height() - 2), QColor(0xFF, 0xFB, 0xF0));
        // The group-by box and its colour.
        auto* box = grid_->findChild<QWidget*>(QStringLiteral("groupByBox"));
        const QImage boxImage = box->grab().toImage();
        // Sampled near the bottom left of the group-by box.
        QCOMPARE(boxImage.pixelColor(2, boxImage.height() - 2), QColor(0xFE, 0xD5, 0x47));
        // The header.
        auto* header = grid_->findChild<QWidget*>(QStringLiteral("header"));
        const QImage h = header->grab().toImage();
        // The sample lies about 10 px left of the second column's right edge, inside its header
        // cell.
        QCOMPARE(h.pixelColor(x + grid_->columnWidth(1) - 12, h.height() / 2), QColor(0x31, 0x6A, 0xC5));
    }

    // --- keyboard -----------------------------------------------------------

    void enterMovesToNextCell() {
        grid_->show();
        QVERIFY(QTest::qWaitForWindowExposed(grid_));
        auto* area = grid_->findChild<QWidget*>(QStringLiteral("gridArea"));
        area->setFocus();
        const QList<int> order = grid_->visualOrder();
        grid_->setFocusedColumn(order[0]);
        // Return moves to the next column in visual order and stays on the row.
        QTest::keyClick(area, Qt::Key_Return);
        QCOMPARE(grid_->focusedColumn(), order[1]);
        QCOMPARE(grid_->focusedViewRow(), 0);
        grid_->setFocusedColumn(order.last());
        // Enter on the last column wraps to the first column of the next row, and the query moves
        // to record 1.
        QTest::keyClick(area, Qt::Key_Enter);
        QCOMPARE(grid_->focusedColumn(), order[0]);
        QCOMPARE(grid_->focusedViewRow(), 1);
        QCOMPARE(query_->recNo(), 1L);
    }

    void incrementalSearch_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("foundAwb");
        QTest::addColumn<int>("highlighted");
        // "ma" finds AWB004's name, the first in query order starting with those letters, and
        // highlights two characters.
        QTest::newRow("name prefix") << "nume_destinatar" << "ma" << "AWB004" << 2;
        // Typing in upper case matches a name written in mixed case, and all five letters are
        // highlighted.
        QTest::newRow("ignores case") << "nume_destinatar" << "ELENA" << "AWB009" << 5;
        // "r" finds AWB007's name. Adding "x" would match nothing, so that key is dropped and the
        // highlight keeps one character.
        QTest::newRow("a key that matches nothing is dropped") << "nume_destinatar" << "rx" << "AWB007" << 1;
    }
    void incrementalSearch() {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, foundAwb);
        QFETCH(int, highlighted);
        grid_->show();
        QVERIFY(QTest::qWaitForWindowExposed(grid_));
        auto* area = grid_->findChild<QWidget*>(QStringLiteral("gridArea"));
        area->setFocus();
        // The search runs in the focused column.
        grid_->setFocusedColumn(grid_->columnIndex(field));
        // keyClicks suffices here since every typed text is ASCII.
        QTest::keyClicks(area, typed);
        QCOMPARE(awbOf(query_->recNo()), foundAwb);
        QCOMPARE(grid_->incSearchText().size(), highlighted);
        auto* m = grid_->model();
        // IncSearchLengthRole on the found cell holds the highlighted length used when painting.
        QCOMPARE(m->data(m->index(grid_->focusedViewRow(), grid_->columnIndex(field)), grid::IncSearchLengthRole).toInt(),
                 highlighted);
        // Escape ends the search and clears its text.
        QTest::keyClick(area, Qt::Key_Escape);
        QCOMPARE(grid_->incSearchText(), QString());
    }

    // --- navigator ----------------------------------------------------------

    void navigator() {
        grid_->show();
        QVERIFY(QTest::qWaitForWindowExposed(grid_));
        // Navigator buttons are found by object name.
        auto button = [this](const char* name) {
            return grid_->findChild<QToolButton*>(QString::fromLatin1(name));
        };
        auto* info = grid_->findChild<QLabel*>(QStringLiteral("navInfo"));
        QVERIFY(info);
        QCOMPARE(info->text(), QStringLiteral("Inregistrarea 1 din 10"));
        // On the first record, Prior is disabled.
        QVERIFY(!button("navPrior")->isEnabled());
        QTest::mouseClick(button("navNext"), Qt::LeftButton);
        QCOMPARE(query_->recNo(), 1L);
        QCOMPARE(info->text(), QStringLiteral("Inregistrarea 2 din 10"));
        QTest::mouseClick(button("navLast"), Qt::LeftButton);
        QCOMPARE(query_->recNo(), 9L);
        // On the last record, Next is disabled.
        QVERIFY(!button("navNext")->isEnabled());
        QTest::mouseClick(button("navPrior"), Qt::LeftButton);
        QCOMPARE(query_->recNo(), 8L);
        QTest::mouseClick(button("navFirst"), Qt::LeftButton);
        QCOMPARE(query_->recNo(), 0L);
        grid_->setColumnFilter(QStringLiteral("judet_destinatar"), QStringLiteral("alba"));
        // The navigator counts filtered records: AWB001 is the first of the three Alba records.
        QCOMPARE(info->text(), QStringLiteral("Inregistrarea 1 din 3"));
        QTest::mouseClick(button("navLast"), Qt::LeftButton);
        // Last goes to the last shown record, AWB009, not the last record of the query.
        QCOMPARE(awbOf(query_->recNo()), QStringLiteral("AWB009"));
    }

    // Walking the rows (a posting run moves the focus thousands of times)
    // repaints the record number without laying anything out again, and the
    // number, whatever it is, fits its label.
    void navigatorFollowsTheFocusWithoutLayout() {
        grid_->show();
        QVERIFY(QTest::qWaitForWindowExposed(grid_));
        // Layout requests left over from showing the grid are processed before the counter is
        // installed, so only requests raised by the walk are counted.
        QCoreApplication::processEvents();
        auto* info = grid_->findChild<QLabel*>(QStringLiteral("navInfo"));
        QVERIFY(info);
        // Counts every LayoutRequest event and lets each event pass on unchanged.
        struct LayoutCounter : QObject {
            int requests = 0;
            bool eventFilter(QObject*, QEvent* e) override {
                requests += e->type() == QEvent::LayoutRequest;
                return false;
            }
        } counter;
        // Installed on the application, the filter sees events for every object, the label's
        // included.
        qApp->installEventFilter(&counter);
        int widest = 0;
        grid_->focusFirstRow();
        do {
            // Events are processed at each step, so the label's update and any layout request it
            // raises happen inside the count.
            QCoreApplication::processEvents();
            // The widest text seen is kept, so the longest record number is the one checked
            // against the label's width.
            widest = std::max(widest, info->fontMetrics().horizontalAdvance(info->text()));
        } while (grid_->focusNextRow());
        qApp->removeEventFilter(&counter);
        QCOMPARE(info->text(), QStringLiteral("Inregistrarea 10 din 10"));
        // Ten focus moves raised no layout request.
        QCOMPARE(counter.requests, 0);
        QVERIFY2(widest <= info->contentsRect().width(), qPrintable(QString::number(info->contentsRect().width())));
    }
};

// Creates the application and runs every private slot as a test, with init and cleanup around each
// one.
QTEST_MAIN(TestGrid)
#include "tst_grid.moc"
