// The collections upload on in-memory sheets: header check, JSON text and
// escapes, file name and extension, the courier sheet.
#include <QtTest>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "collections/report/collections_upload.h"
#include "memory_workbook.h"
#include "support/qtest_std_string.h"

using testing::MemorySheet;
using testing::MemoryWorkbook;

// Registers std::string with Qt's meta-type system so it can be a QTest data column, as in
// jsonEscapes_data and failuresInRowOrder_data. Without it, QFETCH of a std::string would not
// compile.
Q_DECLARE_METATYPE(std::string)

namespace {

// One default regional::Settings is shared by every test. MemorySheet ignores the settings it is
// handed, so here the stored texts come back unchanged whatever the settings hold.
const regional::Settings settings{};

// Converts a QString data column to std::string through toStdString, which gives UTF-8. Non-ASCII
// test texts, such as the dotted capital I, therefore reach the report code as UTF-8 bytes.
std::string qs(const QString& text) { return text.toStdString(); }

// The message of the report::Error that `call` throws; "" when it throws none.
template <typename Call>
std::string errorOf(Call&& call) {
    // Only report::Error is caught. Any other exception escapes and fails the test, so a wrong
    // exception type is never taken for an expected message.
    try {
        call();
    } catch (const report::Error& error) {
        return error.what();
    }
    return {};
}

// Builds one expected upload object by hand: a member for each entry of report::columns in that
// order, then numeFisier last, with no whitespace. The values must already be escaped, and at()
// throws if escapedTexts is shorter than the column list.
std::string objectText(const std::vector<std::string>& escapedTexts, const std::string& file) {
    std::string text = "{";
    for (size_t i = 0; i < report::columns.size(); ++i) {
        text += '"';
        text += report::columns[i].member;
        text += "\":\"";
        text += escapedTexts.at(i);
        // The comma after every column value is always correct, because numeFisier follows the
        // last one.
        text += "\",";
    }
    return text + "\"numeFisier\":\"" + file + "\"}";
}

// A report of `rows` rows whose texts name their row and column, some
// with characters to escape; expected receives the upload text it gives.
void fillReport(MemorySheet& sheet, int rows, const std::string& file, std::string& expected) {
    // The header in row 0 is never part of the upload. Data rows start at 1, so row r becomes the
    // r-th object.
    sheet.setRow(0, testing::courierHeader());
    expected = "[";
    for (int row = 1; row <= rows; ++row) {
        std::vector<std::string> texts, escaped;
        for (int column = 0; column < 11; ++column) {
            const std::string base = "r" + std::to_string(row) + "c" + std::to_string(column);
            // Only column 3 (D) carries a quotation mark, a tab and a two-byte UTF-8 letter. The
            // first two must come out as \" and \t, and the letter must pass unchanged. For
            // example, row 2 gives r2c3, then quote, tab, letter, which is expected as r2c3\"\t
            // followed by the same letter.
            texts.push_back(column == 3 ? base + "\"\t\u0219" : base);
            escaped.push_back(column == 3 ? base + "\\\"\\t\u0219" : base);
        }
        sheet.setRow(row, texts);
        // Commas go between objects, never before the first. With rows = 2 the text is
        // [obj1,obj2].
        if (row > 1) expected += ',';
        expected += objectText(escaped, file);
    }
    expected += ']';
}

// Throws report::Error("rand N") when asked for the texts of a row N in failAt.
class FailingSheet : public MemorySheet {
public:
    // Only rowTexts is overridden, so text, forEachCell and measureTexts still work on a
    // FailingSheet. The size can still be worked out, and the failure shows only when a row's
    // texts are fetched to make the upload.
    void rowTexts(int row, int firstColumn, int lastColumn, const regional::Settings& s,
                  std::vector<std::string>& out) const override {
        // Throws before out is touched, so no part of the failing row is produced.
        if (failAt.count(row) != 0) throw report::Error("rand " + std::to_string(row));
        MemorySheet::rowTexts(row, firstColumn, lastColumn, s, out);
    }
    std::set<int> failAt;
};

}  // namespace

// Each slot ending in _data fills a table, and the slot of the same name without _data runs once
// for each of its rows.
class CollectionsUploadTest : public QObject {
    Q_OBJECT

private slots:
    void headerCheck_data();
    void headerCheck();
    void headerCheckStopsAtFirstDifference();
    void jsonEscapes_data();
    void jsonEscapes();
    void uploadOfSmallReport();
    void headerOnlyGivesEmptyArray_data();
    void headerOnlyGivesEmptyArray();
    void storedRowsWithoutCells();
    void tooLargeRefusedBeforeMade_data();
    void tooLargeRefusedBeforeMade();
    void tooLargeMessage_data();
    void tooLargeMessage();
    void largeReportParsesBack();
    void wholeAndStreamedAlike_data();
    void wholeAndStreamedAlike();
    void failuresInRowOrder_data();
    void failuresInRowOrder();
    void badHeaderSendsNothing();
    void fileName_data();
    void fileName();
    void extension_data();
    void extension();
    void courierSheet_data();
    void courierSheet();
    void guardedMessage();
};

void CollectionsUploadTest::headerCheck_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("message");

    const QString a = " Coloana A din fisier trebuie sa se numeasca \"AWB\"";
    const QString b = " Coloana B din fisier trebuie sa se numeasca \"Nume destinatar\"";
    const QString i = " Coloana I din fisier trebuie sa se numeasca \"Data\"";
    const QString k = " Coloana K din fisier trebuie sa se numeasca \"Numar colete livrate\"";
    QTest::newRow("AWB") << 0 << "AWB" << "";
    // Header matching ignores ASCII case, so awb, Awb and an upper-case B header all pass.
    QTest::newRow("awb") << 0 << "awb" << "";
    QTest::newRow("Awb") << 0 << "Awb" << "";
    QTest::newRow("B upper case") << 1 << "NUME DESTINATAR" << "";
    // Apart from ASCII case, the text must match exactly. A leading or trailing space, a doubled
    // space or an embedded line feed all fail.
    QTest::newRow("AWB and a space") << 0 << "AWB " << a;
    QTest::newRow("space and AWB") << 0 << " AWB" << a;
    QTest::newRow("Nr. AWB") << 0 << "Nr. AWB" << a;
    QTest::newRow("A empty") << 0 << "" << a;
    QTest::newRow("B two spaces") << 1 << "Nume  destinatar" << b;
    // Only A to Z are lower-cased: a dotted capital I stays as it is.
    QTest::newRow("B non-ASCII capital") << 1 << QString::fromUtf8("Nume Destİnatar") << b;
    // A diacritic changes the bytes, so the header no longer matches.
    QTest::newRow("B with diacritic") << 1 << QString::fromUtf8("Nume destinatară") << b;
    QTest::newRow("Data AWB in I") << 8 << "Data AWB" << i;
    QTest::newRow("DATA in I") << 8 << "DATA" << "";
    QTest::newRow("K wrong") << 10 << "Numar colete" << k;
    QTest::newRow("K with line feed") << 10 << "Numar colete\nlivrate" << k;
}

void CollectionsUploadTest::headerCheck() {
    QFETCH(int, column);
    QFETCH(QString, header);
    QFETCH(QString, message);

    MemorySheet sheet;
    sheet.setRow(0, testing::courierHeader());
    sheet.set(0, column, qs(header));
    // Column L lies past K and widens lastColumn to 11. The expected results show that only A to K
    // are compared.
    sheet.set(0, 11, "Observatii");  // right of K: not looked at
    // An empty expected message means checkHeader must not throw at all.
    QCOMPARE(errorOf([&] { report::checkHeader(sheet, settings); }), qs(message));
}

void CollectionsUploadTest::headerCheckStopsAtFirstDifference() {
    // B and C both wrong: B is reported; a header cell left out reads empty.
    MemorySheet sheet;
    sheet.setRow(0, testing::courierHeader());
    // Both B and C are wrong, but only B's message comes back, so the check runs left to right and
    // stops at the first mismatch.
    sheet.set(0, 1, "Destinatar");
    sheet.set(0, 2, "Judet");
    QCOMPARE(errorOf([&] { report::checkHeader(sheet, settings); }),
             std::string(" Coloana B din fisier trebuie sa se numeasca \"Nume destinatar\""));

    MemorySheet missing;
    auto header = testing::courierHeader();
    // Keeping A to E leaves F to K unstored. MemorySheet returns "" for an unstored cell, so F is
    // the first mismatch.
    header.resize(5);  // A to E stored; F to K left out
    missing.setRow(0, header);
    QCOMPARE(errorOf([&] { report::checkHeader(missing, settings); }),
             std::string(" Coloana F din fisier trebuie sa se numeasca \"Adresa ridicare\""));

    // A sheet with nothing stored (lastRow -1) gets the same column A message rather than a
    // different kind of error.
    MemorySheet empty;
    QCOMPARE(errorOf([&] { report::checkHeader(empty, settings); }),
             std::string(" Coloana A din fisier trebuie sa se numeasca \"AWB\""));
}

void CollectionsUploadTest::jsonEscapes_data() {
    QTest::addColumn<std::string>("cell");
    QTest::addColumn<std::string>("json");

    QTest::newRow("quotation mark") << std::string("Ana \"Ani\"") << std::string("Ana \\\"Ani\\\"");
    QTest::newRow("backslash") << std::string("Hala\\2") << std::string("Hala\\\\2");
    QTest::newRow("line feed") << std::string("Str. 1\nbl. A") << std::string("Str. 1\\nbl. A");
    QTest::newRow("carriage return") << std::string("a\r\nb") << std::string("a\\r\\nb");
    QTest::newRow("tab") << std::string("a\tb") << std::string("a\\tb");
    QTest::newRow("backspace and form feed") << std::string("\b\f") << std::string("\\b\\f");
    // The length is given so the embedded NUL stays in the string. A bare literal would end at the
    // NUL.
    QTest::newRow("U+0000") << std::string("a\0b", 3) << std::string("a\\u0000b");
    QTest::newRow("U+0001") << std::string("\x01") << std::string("\\u0001");
    QTest::newRow("U+000B") << std::string("\x0b") << std::string("\\u000B");
    QTest::newRow("U+001F") << std::string("\x1f") << std::string("\\u001F");
    QTest::newRow("U+0020 as itself") << std::string(" ") << std::string(" ");
    QTest::newRow("U+007F as itself") << std::string("\x7f") << std::string("\x7f");
    QTest::newRow("slash") << std::string("REF/2024/1") << std::string("REF/2024/1");
    QTest::newRow("Romanian letters") << std::string("ă â î ș ț Ă Â Î Ș Ț")
                                      << std::string("ă â î ș ț Ă Â Î Ș Ț");
    QTest::newRow("astral emoji") << std::string("colet \xF0\x9F\x93\xA6")
                                  << std::string("colet \xF0\x9F\x93\xA6");
    // The literal is split so that b is not read as part of the \xA8 hex escape, since b is a hex
    // digit.
    QTest::newRow("U+2028") << std::string("a\xE2\x80\xA8" "b") << std::string("a\xE2\x80\xA8" "b");
    QTest::newRow("empty") << std::string() << std::string();
}

void CollectionsUploadTest::jsonEscapes() {
    QFETCH(std::string, cell);
    QFETCH(std::string, json);

    // The text in every column and in the file name travels the same way.
    MemorySheet sheet;
    sheet.setRow(0, testing::courierHeader());
    // The same text goes into all eleven cells of row 1 and is also used as the file name. The
    // expected object therefore has the escaped form in all twelve members.
    for (int column = 0; column < 11; ++column) sheet.set(1, column, cell);
    const std::vector<std::string> escaped(11, json);
    // The header row is already correct here, so the result depends only on how row 1 and the file
    // name are escaped.
    const std::string upload = report::uploadJson(sheet, cell, settings);
    QCOMPARE(upload, "[" + objectText(escaped, json) + "]");
    // The size known beforehand is the size made.
    QCOMPARE(report::uploadSize(sheet, cell, settings), uint64_t(upload.size()));
}

// collectionsUpload takes a full path and puts only the file name in numeFisier. Cells right of K
// are dropped. Texts such as 1234,5 and dotted dates pass as stored, because MemorySheet does no
// formatting.
void CollectionsUploadTest::uploadOfSmallReport() {
    MemorySheet sheet;
    sheet.setRow(0, testing::courierHeader());
    sheet.setRow(1, {"1EMG1", "Ion Pop", "Iasi", "Iasi", "Str. Mare 1", "Depozit", "R1", "1234,5",
                     "15.03.2024", "16.03.2024 14:30:00", "2"});
    sheet.setRow(2, {"1EMG2", "Ana", "Cluj", "Dej", "", "Depozit", "", "10", "15.03.2024",
                     "", "1"});
    // Cells in L and M raise lastColumn to 12, yet they must not appear in any object.
    sheet.set(2, 11, "ignored: right of K");
    sheet.set(2, 12, "ignored too");

    const std::string expected =
        "[" +
        objectText({"1EMG1", "Ion Pop", "Iasi", "Iasi", "Str. Mare 1", "Depozit", "R1", "1234,5",
                    "15.03.2024", "16.03.2024 14:30:00", "2"},
                   "Sameday iunie.xlsx") +
        "," +
        objectText({"1EMG2", "Ana", "Cluj", "Dej", "", "Depozit", "", "10", "15.03.2024", "", "1"},
                   "Sameday iunie.xlsx") +
        "]";
    // Calling a second time gives the same text, so no state carries over from one call to the
    // next.
    QCOMPARE(report::collectionsUpload(sheet, "C:\\Rapoarte\\Sameday iunie.xlsx", settings),
             expected);
    // Taken over twice, the same text.
    QCOMPARE(report::collectionsUpload(sheet, "C:\\Rapoarte\\Sameday iunie.xlsx", settings),
             expected);
}

void CollectionsUploadTest::headerOnlyGivesEmptyArray_data() {
    // lastRow 0 means only the header row is stored. -1 means nothing is stored at all, which is
    // MemorySheet's starting value.
    QTest::addColumn<int>("lastRow");
    QTest::newRow("header row only") << 0;
    QTest::newRow("nothing stored") << -1;
}

void CollectionsUploadTest::headerOnlyGivesEmptyArray() {
    QFETCH(int, lastRow);
    MemorySheet sheet;
    // With lastRow -1 there is no header row, so collectionsUpload would fail its header check.
    // Only uploadJson, which gives "[]" either way, runs in that case.
    if (lastRow >= 0) sheet.setRow(0, testing::courierHeader());
    QCOMPARE(sheet.lastRow(), lastRow);
    // uploadJson produces "[]" with no data rows, whether or not a header exists.
    QCOMPARE(report::uploadJson(sheet, "a.xlsx", settings), std::string("[]"));
    if (lastRow == 0) QCOMPARE(report::collectionsUpload(sheet, "a.xlsx", settings), std::string("[]"));
}

void CollectionsUploadTest::storedRowsWithoutCells() {
    // Row 2 is left out between stored rows, row 3 is stored without cells:
    // both still give an object, every member the empty string.
    MemorySheet sheet;
    sheet.setRow(0, testing::courierHeader());
    sheet.set(1, 0, "A1");
    // storeRow(3) raises lastRow to 3 without adding cells. Every row from 1 to lastRow gives an
    // object, so there are three: row 1 with A1, and rows 2 and 3 all empty.
    sheet.storeRow(3);
    const std::vector<std::string> empty(11);
    std::vector<std::string> first(11);
    first[0] = "A1";
    const std::string expected = "[" + objectText(first, "r.xlsx") + "," +
                                 objectText(empty, "r.xlsx") + "," + objectText(empty, "r.xlsx") +
                                 "]";
    QCOMPARE(report::uploadJson(sheet, "r.xlsx", settings), expected);
    // The size worked out beforehand also counts the objects of rows that have no cells.
    QCOMPARE(report::uploadSize(sheet, "r.xlsx", settings), uint64_t(expected.size()));
}

void CollectionsUploadTest::tooLargeRefusedBeforeMade_data() {
    QTest::addColumn<int>("extraRows");
    QTest::newRow("one row over") << 1;
    QTest::newRow("far over") << 900000;
}

void CollectionsUploadTest::tooLargeRefusedBeforeMade() {
    // Rows stored without cells, one more than the database takes: refused
    // with the size and the limit, and no cell text is asked for.
    QFETCH(int, extraRows);
    const std::string file = "r.xlsx";
    // perRow is one all-empty object plus its comma. For n rows the text is 2 + n*perRow - 1
    // bytes: the brackets, n objects and n-1 commas.
    const uint64_t perRow = objectText(std::vector<std::string>(11), file).size() + 1;
    // 1 + n*perRow <= max exactly when n <= (max-1)/perRow. So fitting is the largest row count
    // whose text still fits the limit.
    const auto fitting = static_cast<int>((report::maxUploadBytes - 1) / perRow);  // [] and commas
    // The text size for fitting+extraRows rows, at least one row over the limit.
    const uint64_t size = 2 + uint64_t(fitting + extraRows) * perRow - 1;
    // These two checks confirm that the limit lies between fitting rows and fitting+extraRows
    // rows.
    QVERIFY(size > report::maxUploadBytes);
    QVERIFY(2 + uint64_t(fitting) * perRow - 1 <= report::maxUploadBytes);

    MemorySheet sheet;
    sheet.setRow(0, testing::courierHeader());
    // One empty cell on the last row raises lastRow to fitting+extraRows. Every row in between is
    // stored but has no cells, so this is the only cell that can be measured.
    sheet.set(fitting + extraRows, 0, "");  // the last row, one empty cell
    // Counting starts from zero before the size is worked out.
    sheet.cellsRead = 0;
    QCOMPARE(report::uploadSize(sheet, file, settings), size);
    const std::string message = errorOf([&] { report::uploadJson(sheet, file, settings); });
    // uploadJson refuses with exactly the message uploadTooLargeMessage gives for the computed
    // size.
    QCOMPARE(message, report::uploadTooLargeMessage(size));
    // No cell text was read, so the refusal came from measuring alone.
    QCOMPARE(sheet.cellsRead.load(), 0);
    // The header cells are not measured, so only the last row's cell counts. It is measured once
    // by uploadSize and once by uploadJson, which makes 2.
    QCOMPARE(sheet.cellsMeasured.load(), 2);  // the last row's cell, once per call
}

void CollectionsUploadTest::tooLargeMessage_data() {
    // The size uses thousands separated by full stops. 134217729 is one byte past the limit the
    // message states.
    QTest::addColumn<qulonglong>("size");
    QTest::addColumn<QString>("message");
    QTest::newRow("267 MB") << qulonglong(267000123)
        << "Raportul este prea mare pentru o singura preluare: textul de trimis ar avea "
           "267.000.123 octeti, iar baza de date primeste cel mult 134.217.728 octeti intr-un apel. "
           "Impartiti raportul in mai multe fisiere.";
    QTest::newRow("just over") << qulonglong(134217729)
        << "Raportul este prea mare pentru o singura preluare: textul de trimis ar avea "
           "134.217.729 octeti, iar baza de date primeste cel mult 134.217.728 octeti intr-un apel. "
           "Impartiti raportul in mai multe fisiere.";
}

void CollectionsUploadTest::tooLargeMessage() {
    QFETCH(qulonglong, size);
    QFETCH(QString, message);
    QCOMPARE(report::uploadTooLargeMessage(size), message.toStdString());
}

void CollectionsUploadTest::largeReportParsesBack() {
    // Rows of many lengths; the text must parse back to every row's cells,
    // in order, and each cell must have been measured once (for the size)
    // and read once (for the text).
    const int rows = 3000;
    MemorySheet sheet;
    sheet.setRow(0, testing::courierHeader());
    for (int row = 1; row <= rows; ++row) {
        for (int column = 0; column < 11; ++column) {
            // Later rows are longer than the sampled ones, so the buffer grows.
            std::string text = std::to_string(row) + ":" + std::to_string(column);
            // Rows above 2000 get row % 97 extra x's. For example, row 2001 gets 61 and row 2037
            // gets 0, so lengths vary within those rows.
            if (row > 2000) text += std::string(static_cast<size_t>(row % 97), 'x');
            // Column E (index 4) gets a quotation mark, a backslash and a line feed, which the
            // upload escapes and the parser must undo.
            if (column == 4) text += "\"\\\n";
            sheet.set(row, column, text);
        }
    }
    // Counting starts from zero before the upload, so header cells set earlier do not count.
    sheet.cellsRead = 0;
    const std::string json = report::uploadJson(sheet, "big.xlsx", settings);
    // 3000 rows × 11 columns = 33000 reads. Each data cell is read once and the header not at all.
    QCOMPARE(sheet.cellsRead.load(), rows * 11);
    // cellsMeasured was never reset and set() does not measure. So the 33000 measurements all come
    // from the single uploadJson call, before uploadSize runs on the next line.
    QCOMPARE(sheet.cellsMeasured.load(), rows * 11);
    QCOMPARE(report::uploadSize(sheet, "big.xlsx", settings), uint64_t(json.size()));

    rapidjson::Document document;
    // The length is passed, so the whole text is parsed exactly as produced.
    document.Parse(json.data(), json.size());
    QVERIFY(!document.HasParseError());
    QVERIFY(document.IsArray());
    QCOMPARE(static_cast<int>(document.Size()), rows);
    for (int row = 1; row <= rows; ++row) {
        const auto& object = document[static_cast<rapidjson::SizeType>(row - 1)];
        QVERIFY(object.IsObject());
        // Twelve members: one for each of the eleven columns, plus numeFisier.
        QCOMPARE(static_cast<int>(object.MemberCount()), 12);
        int column = 0;
        // Members are walked in the order they appear in the text, so their position gives the
        // column index.
        for (auto member = object.MemberBegin(); member != object.MemberEnd(); ++member, ++column) {
            QVERIFY(member->value.IsString());
            const std::string value(member->value.GetString(), member->value.GetStringLength());
            if (column == 11) {
                QCOMPARE(std::string(member->name.GetString()), std::string("numeFisier"));
                QCOMPARE(value, std::string("big.xlsx"));
            } else {
                QCOMPARE(std::string(member->name.GetString()),
                         std::string(report::columns[static_cast<size_t>(column)].member));
                // After parsing, each value must equal the stored cell text, which proves the
                // escapes round-trip.
                QCOMPARE(value, sheet.text(row, column, settings));
            }
        }
    }
    // No cell text here contains a space or a raw line feed, and the line feeds in E are escaped.
    // So the upload holds no whitespace between tokens at all.
    QVERIFY(json.find(' ') == std::string::npos);
    QVERIFY(json.find('\n') == std::string::npos);
}

// Whole or handed on in pieces, the same text, row for row: with one thread
// (few rows) and with the rows shared between two.
void CollectionsUploadTest::wholeAndStreamedAlike_data() {
    QTest::addColumn<int>("rows");
    // Row counts per the row names: 1023 for one thread, and 1025 and 7777 for two threads.
    QTest::newRow("one thread") << 1023;
    QTest::newRow("two threads, two blocks and a row") << 1025;
    QTest::newRow("two threads, many blocks") << 7777;
}

void CollectionsUploadTest::wholeAndStreamedAlike() {
    QFETCH(int, rows);
    MemorySheet sheet;
    std::string expected;
    // fillReport stores the rows and also builds the expected text.
    fillReport(sheet, rows, "f.xlsx", expected);
    QCOMPARE(report::uploadSize(sheet, "f.xlsx", settings), uint64_t(expected.size()));
    QCOMPARE(report::uploadJson(sheet, "f.xlsx", settings), expected);
    std::string streamed;
    int pieces = 0;
    // The sink receives the upload in pieces. Joined in order, they must match uploadJson's
    // result, and no piece may be empty.
    report::writeUploadJson(sheet, "f.xlsx", settings, [&](std::string_view piece) {
        QVERIFY(!piece.empty());
        streamed += piece;
        ++pieces;
    });
    QCOMPARE(streamed, expected);
    // There must be at least one piece for each full 256 KiB of text (floor of size / 262144).
    QVERIFY(pieces >= static_cast<int>(expected.size() / (256 * 1024)));
    // cellsRead is never reset here, and storing cells and working out the size read none.
    // uploadJson and writeUploadJson each read every data cell once: 2 × rows × 11.
    QCOMPARE(sheet.cellsRead.load(), 2 * rows * 11);   // each cell once per text
}

// A failure while the rows are made reaches the caller after every row
// before it and none after, whichever thread met it; so does a failure of
// the sink, which also stops the other thread.
void CollectionsUploadTest::failuresInRowOrder_data() {
    // The rows whose texts fail, the piece number at which the sink throws, and the message that
    // must reach the caller.
    QTest::addColumn<QList<int>>("failAt");
    QTest::addColumn<int>("sinkFailsAt");   // piece; 0: never
    QTest::addColumn<std::string>("message");
    // The row numbers are grouped as belonging to the caller's thread or the helper's, per the row
    // names. Where two rows fail, the lower one's message is expected.
    QTest::newRow("a row of the caller's") << QList<int>{300} << 0 << std::string("rand 300");
    QTest::newRow("a row of the helper's") << QList<int>{700} << 0 << std::string("rand 700");
    QTest::newRow("the helper's first, the caller's later") << QList<int>{700, 1100} << 0 << std::string("rand 700");
    QTest::newRow("the caller's first, the helper's later") << QList<int>{1100, 1600} << 0
                                                            << std::string("rand 1100");
    QTest::newRow("the sink") << QList<int>{} << 2 << std::string("sink full");
}

void CollectionsUploadTest::failuresInRowOrder() {
    QFETCH(QList<int>, failAt);
    QFETCH(int, sinkFailsAt);
    QFETCH(std::string, message);
    FailingSheet sheet;
    std::string expected;
    // 6000 data rows, enough for the rows named above to be split between two threads.
    fillReport(sheet, 6000, "f.xlsx", expected);
    sheet.failAt.insert(failAt.begin(), failAt.end());
    std::string received;
    int pieces = 0;
    std::string thrown;
    try {
        report::writeUploadJson(sheet, "f.xlsx", settings, [&](std::string_view piece) {
            // pieces counts from 1, so a sinkFailsAt of 0 never matches and the sink never throws.
            if (++pieces == sinkFailsAt) throw std::runtime_error("sink full");
            received += piece;
        });
    } catch (const std::exception& e) {
        thrown = e.what();
    }
    QCOMPARE(thrown, message);
    // Whatever reached the sink must be an exact prefix of the full upload: correct and in order
    // up to the failure.
    QCOMPARE(received, expected.substr(0, received.size()));
    if (!failAt.isEmpty()) {
        // Column A of the first failing row, quoted so that r3000c0 cannot match r300c0. It must
        // not have reached the sink.
        const std::string failing = "\"r" + std::to_string(failAt.front()) + "c0\"";
        QVERIFY(received.find(failing) == std::string::npos);
        // Built whole instead of streamed, the upload fails with the same first message.
        QCOMPARE(errorOf([&] { report::uploadJson(sheet, "f.xlsx", settings); }), message);
    }
}

void CollectionsUploadTest::badHeaderSendsNothing() {
    MemorySheet sheet;
    sheet.setRow(0, testing::courierHeader());
    // Column I (index 8) is wrong, and row 1 holds a correct header copy as data.
    sheet.set(0, 8, "Data AWB");
    sheet.setRow(1, testing::courierHeader());
    sheet.cellsRead = 0;
    QCOMPARE(errorOf([&] { report::collectionsUpload(sheet, "a.xlsx", settings); }),
             std::string(" Coloana I din fisier trebuie sa se numeasca \"Data\""));
    // Columns after the differing one are not looked at, nor any data row.
    QCOMPARE(sheet.cellsRead.load(), 9);
}

void CollectionsUploadTest::fileName_data() {
    // The name is what follows the last \, / or :, which covers drives, UNC paths and mixed
    // separators. A path ending in a separator gives "".
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::newRow("Windows path") << "C:\\Rapoarte\\Sameday iunie.xlsx" << "Sameday iunie.xlsx";
    QTest::newRow("backslash at start") << "\\Rapoarte\\Sameday iunie.xlsx" << "Sameday iunie.xlsx";
    QTest::newRow("drive without folder") << "C:file.xlsx" << "file.xlsx";
    QTest::newRow("POSIX path") << "/home/x/a.xlsx" << "a.xlsx";
    QTest::newRow("mixed separators") << "C:\\a/b\\c/d.xlsx" << "d.xlsx";
    QTest::newRow("UNC path") << "\\\\server\\share\\r.xlsx" << "r.xlsx";
    QTest::newRow("bare name") << "raport.xlsx" << "raport.xlsx";
    QTest::newRow("ends in separator") << "/home/x/" << "";
    // Non-ASCII names keep their UTF-8 bytes unchanged.
    QTest::newRow("non-ASCII name") << QString::fromUtf8("/d/Încasări mai.xlsx")
                                    << QString::fromUtf8("Încasări mai.xlsx");
}

void CollectionsUploadTest::fileName() {
    QFETCH(QString, path);
    QFETCH(QString, name);
    QCOMPARE(report::fileNameOf(qs(path)), qs(name));
}

void CollectionsUploadTest::extension_data() {
    // Accepted only when the text after the last full stop of the name part equals xlsx, ignoring
    // ASCII case. A full stop in a folder or before a colon does not count, a trailing space
    // fails, and .xlsx alone passes.
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("xlsx") << "C:\\Rapoarte\\incasari.xlsx" << true;
    QTest::newRow("XLSX") << "C:\\Rapoarte\\Incasari.XLSX" << true;
    QTest::newRow("POSIX path") << "/home/x/r.xlsx" << true;
    QTest::newRow("two dots") << "/home/x/r.iunie.xlsx" << true;
    QTest::newRow("xls") << "incasari.xls" << false;
    QTest::newRow("csv") << "incasari.csv" << false;
    QTest::newRow("xlsx.bak") << "incasari.xlsx.bak" << false;
    QTest::newRow("no full stop") << "C:\\Rapoarte\\incasari" << false;
    QTest::newRow("dot in folder only") << "C:\\r.xlsx\\incasari" << false;
    QTest::newRow("dot before colon") << "a.xlsx:b" << false;
    QTest::newRow("dot in POSIX folder") << "/home/r.xlsx/incasari" << false;
    QTest::newRow("xlsx and a space") << "incasari.xlsx " << false;
    QTest::newRow("only the extension") << ".xlsx" << true;
}

void CollectionsUploadTest::extension() {
    QFETCH(QString, path);
    QFETCH(bool, accepted);
    QCOMPARE(errorOf([&] { report::checkExtension(qs(path)); }),
             accepted ? std::string() : std::string("Extensia fisier trebuie sa fie \"xlsx\""));
}

void CollectionsUploadTest::courierSheet_data() {
    QTest::addColumn<int>("sheets");
    QTest::newRow("none") << 0;
    QTest::newRow("one") << 1;
    QTest::newRow("two") << 2;
    QTest::newRow("three") << 3;
}

void CollectionsUploadTest::courierSheet() {
    QFETCH(int, sheets);
    MemoryWorkbook workbook;
    // The sheets are named Foaie1, Foaie2 and so on, so the second one is recognisable by name.
    for (int i = 0; i < sheets; ++i) workbook.addSheet("Foaie" + std::to_string(i + 1));
    if (sheets < 2) {
        QCOMPARE(errorOf([&] { report::courierSheet(workbook); }),
                 std::string("Fisierul Excel nu are foaia a doua (foaia cu incasarile)."));
    } else {
        // Comparing addresses shows courierSheet returns the workbook's own second sheet (index
        // 1), not a copy.
        QCOMPARE(&report::courierSheet(workbook), &workbook.sheet(1));
        QCOMPARE(report::courierSheet(workbook).name(), std::string("Foaie2"));
    }
}

void CollectionsUploadTest::guardedMessage() {
    // The column messages begin with a space, so two spaces follow the dash.
    QCOMPARE(report::guardedMessage(report::columns[0].message),
             std::string("Err -  Coloana A din fisier trebuie sa se numeasca \"AWB\""));
    QCOMPARE(report::guardedMessage("ERROR: x"), std::string("Err - ERROR: x"));
}

QTEST_APPLESS_MAIN(CollectionsUploadTest)
#include "tst_collections_upload.moc"
