// The tool xlsx-upload, run as a separate process on workbooks that openpyxl
// wrote (make_fixtures.py): its standard output must be the upload, byte for
// byte; a failure must give exit code 1 and the take-over's message.
#include <QtTest>

#include <optional>
#include <string>
#include <vector>

#include "collections/report/collections_upload.h"
#include "support/qtest_std_string.h"
#include "support/process_memory.h"
#include "support/windows_regional.h"
#include "xlsx/workbook.h"

namespace {

// The path of the built tool, taken from the XLSX_UPLOAD_TOOL build definition.
const QString tool = QStringLiteral(XLSX_UPLOAD_TOOL);
// The tool's message is a line of text: its standard error is a text stream
// (its standard output, the upload, is binary).
#ifdef _WIN32
constexpr const char* kLineEnd = "\r\n";
#else
// The end of the message line on standard error, which is text, so Windows writes CR LF there.
constexpr const char* kLineEnd = "\n";
#endif
const QString fixtures = QStringLiteral(REPORT_FIXTURES);

// The defaults (exit code -1, empty outputs) are returned when the tool hangs. exitCode is also -1
// when it does not exit normally.
struct Outcome {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Clears the inherited locale variables and sets only LC_ALL. Numbers and dates then follow the
// locale asked for and not the machine's.
Outcome runTool(const QStringList& arguments, const QString& locale = QStringLiteral("C")) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"LANG", "LANGUAGE", "LC_NUMERIC", "LC_TIME", "LC_CTYPE"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("LC_ALL"), locale);
    process.setProcessEnvironment(environment);
#ifdef _WIN32
    // Windows programs take the user's regional settings, not LC_ALL.
    const testdb::RegionalValues regional(testdb::RegionalValues::ofLocale(locale));
#endif
    process.start(tool, arguments);
    // Waits up to 60 s. A hung tool is killed and reaped, and the default Outcome is returned,
    // which fails every exit-code check.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    Outcome outcome;
    outcome.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    outcome.out = process.readAllStandardOutput();
    outcome.err = process.readAllStandardError();
    return outcome;
}

QString fixture(const char* name) { return fixtures + QLatin1Char('/') + QString::fromUtf8(name); }

// One upload object from the eleven cell texts as they appear inside JSON
// strings (already escaped) and the file name.
std::string object(const std::vector<std::string>& cells, const std::string& file) {
    // The member names are spelled out here rather than taken from report::columns, so the tool's
    // output is checked against a separate list.
    static const char* const members[] = {
        "awb",          "numeDestinatar", "judetDestinatar", "orasDestinatar",
        "adresaDestinatar", "adresaRidicare", "referintaClient", "sumaRamburs",
        "dataAwb",      "dataColectareRamburs", "numarColeteLivrate"};
    std::string text = "{";
    for (size_t i = 0; i < 11; ++i)
        text += std::string("\"") + members[i] + "\":\"" + cells.at(i) + "\",";
    return text + "\"numeFisier\":\"" + file + "\"}";
}

// The error box's full-stop rule on a message the reader raised.
std::string shown(std::string message) {
    // Adds a full stop when the last byte is above '.'. The cast makes UTF-8 bytes (0x80 and
    // above) count too. A message ending in a quotation mark (0x22 is below '.') gets none, so Err
    // - x becomes Err - x. while ...\"AWB\" stays as it is.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') message += '.';
    return message;
}

// Returns the reader's own message for a file it refuses, or "" when the file loads. Other
// exception types pass through.
std::string loadMessage(const QString& path) {
    try {
        xlsx::Workbook::load(path.toStdString());
    } catch (const xlsx::LoadError& error) {
        return error.what();
    }
    return {};
}

}  // namespace

class XlsxUploadToolTest : public QObject {
    Q_OBJECT

private slots:
    void wholeReport_data();
    void wholeReport();
    void secondWorksheet_data();
    void secondWorksheet();
    void headerOnly();
    void failures_data();
    void failures();
    void loadFailures_data();
    void loadFailures();
    void usage();
    void tooLarge_data();
    void tooLarge();
};

void XlsxUploadToolTest::wholeReport_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("file");
    // The expected text of the amount, date and date-time cells under the locale in the first
    // column.
    QTest::addColumn<QString>("amount");     // 1234.5 under #,##0.00
    QTest::addColumn<QString>("date");       // 15 March 2024 under dd.mm.yyyy
    QTest::addColumn<QString>("dateTime");   // the same day at 14:30
    QTest::newRow("C locale") << "C" << "Sameday iunie.xlsx" << "1234.5" << "2024-03-15"
                              << "2024-03-15 14:30:00";
    QTest::newRow("C locale, upper-case extension")
        << "C" << "INCASARI.XLSX" << "1234.5" << "2024-03-15" << "2024-03-15 14:30:00";
    QTest::newRow("Romanian locale") << "ro_RO.UTF-8" << "Sameday iunie.xlsx" << "1234,5"
                                     << "15.03.2024" << "15.03.2024 14:30:00";
}

void XlsxUploadToolTest::wholeReport() {
    QFETCH(QString, locale);
    QFETCH(QString, file);
    QFETCH(QString, amount);
    QFETCH(QString, date);
    QFETCH(QString, dateTime);
    // The C locale always exists. Any other locale is skipped when regional::fromLocale cannot
    // provide it.
    if (locale != QLatin1String("C") && !regional::fromLocale(locale.toUtf8().constData()))
        QSKIP("this machine lacks the locale");

    const std::string name = file.toStdString();
    // Four objects: two full rows with texts already escaped, one row with no cells, and one with
    // only A and K. The third column of values depends on the locale.
    const std::string expected =
        "[" +
        object({"1EMGLN000000001", "Ana \\\"Ani\\\" Pop", "Iași", "Brașov",
                "Str. Lungă 5\\nbl. A", "Depozit\\\\Hala 2", "REF/2024/001", amount.toStdString(),
                date.toStdString(), dateTime.toStdString(), "2"},
               name) +
        "," +
        object({"1EMGLN000000002", "Ștefan Țurcanu", "Cluj\\tNapoca", "Dej", "",
                "\xF0\x9F\x93\xA6 Depozit", "TRUE", "0", "#N/A", "12:00:00", "-3"},
               name) +
        "," + object(std::vector<std::string>(11), name) + "," +
        object({"1EMGLN000000005", "", "", "", "", "", "", "", "", "", "1"}, name) + "]";

    const Outcome outcome = runTool({fixtures + QLatin1Char('/') + file}, locale);
    // Standard error is compared first, so an unexpected failure shows the tool's message.
    QCOMPARE(outcome.err.toStdString(), std::string());
    QCOMPARE(outcome.exitCode, 0);
    QCOMPARE(outcome.out.toStdString(), expected);

    // The size the reader works out beforehand, from every kind of cell above
    // (shared and inline texts, numbers, dates, truth values, errors, formulas).
    const auto settings = locale == QLatin1String("C") ? regional::Settings{}
                                                       : *regional::fromLocale(locale.toUtf8().constData());
    // The fixture is loaded in this process to check the size worked out beforehand against the
    // exact bytes the tool wrote.
    const auto book = xlsx::Workbook::load(fixture(file.toUtf8().constData()).toStdString());
    QCOMPARE(report::uploadSize(report::courierSheet(*book), name, settings), uint64_t(expected.size()));
}

void XlsxUploadToolTest::secondWorksheet_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("awb");
    QTest::addColumn<QString>("name");
    // Per the row names, the sheet in front of the courier's is a chart sheet or a hidden
    // worksheet. The expected output is the row holding the given AWB and name.
    QTest::newRow("chart sheet first") << "chart-sheet-first.xlsx" << "1EMGLN000000009" << "Ion";
    QTest::newRow("first worksheet hidden") << "hidden-first.xlsx" << "1EMGLN000000007" << "Maria";
}

void XlsxUploadToolTest::secondWorksheet() {
    QFETCH(QString, file);
    QFETCH(QString, awb);
    QFETCH(QString, name);
    // Every cell except A and B is empty in the expected object.
    std::vector<std::string> cells(11);
    cells[0] = awb.toStdString();
    cells[1] = name.toStdString();
    const Outcome outcome = runTool({fixtures + QLatin1Char('/') + file});
    QCOMPARE(outcome.err.toStdString(), std::string());
    QCOMPARE(outcome.exitCode, 0);
    QCOMPARE(outcome.out.toStdString(), "[" + object(cells, file.toStdString()) + "]");
}

void XlsxUploadToolTest::headerOnly() {
    const Outcome outcome = runTool({fixture("header-only.xlsx")});
    QCOMPARE(outcome.err.toStdString(), std::string());
    QCOMPARE(outcome.exitCode, 0);
    QCOMPARE(outcome.out.toStdString(), std::string("[]"));
}

void XlsxUploadToolTest::failures_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");
    // The column messages begin with a space, so the guard's prefix is followed by two spaces.
    const QString columnA = "Err -  Coloana A din fisier trebuie sa se numeasca \"AWB\"";
    QTest::newRow("Nr. AWB") << "nr-awb.xlsx" << columnA;
    QTest::newRow("AWB and a space") << "awb-space.xlsx" << columnA;
    QTest::newRow("Data AWB in I")
        << "data-awb.xlsx" << "Err -  Coloana I din fisier trebuie sa se numeasca \"Data\"";
    // Here the other table sits on the second sheet, so the header check fails on column A.
    QTest::newRow("other table on the second sheet")
        << "first-sheet.xlsx" << columnA;
    QTest::newRow("one sheet") << "one-sheet.xlsx"
                               << "Fisierul Excel nu are foaia a doua (foaia cu incasarile).";
    // The extension messages carry no Err - prefix, and the expected line is the message followed
    // only by the line end.
    QTest::newRow("xls") << "incasari.xls" << "Extensia fisier trebuie sa fie \"xlsx\"";
    QTest::newRow("xlsx.bak") << "incasari.xlsx.bak" << "Extensia fisier trebuie sa fie \"xlsx\"";
    // The extension is tested before the file is touched.
    QTest::newRow("missing file without extension")
        << "no-such-file" << "Extensia fisier trebuie sa fie \"xlsx\"";
}

void XlsxUploadToolTest::failures() {
    QFETCH(QString, file);
    QFETCH(QString, message);
    const Outcome outcome = runTool({fixtures + QLatin1Char('/') + file});
    // Every failure gives exit code 1, writes nothing to standard output, and puts exactly one
    // message line on standard error.
    QCOMPARE(outcome.exitCode, 1);
    QCOMPARE(outcome.out.toStdString(), std::string());
    QCOMPARE(outcome.err.toStdString(), message.toStdString() + kLineEnd);
}

void XlsxUploadToolTest::loadFailures_data() {
    QTest::addColumn<QString>("file");
    QTest::newRow("not a ZIP file") << "not-a-zip.xlsx";
    QTest::newRow("cut off half-way") << "truncated.xlsx";
    // The name ends in .xlsx, so the file passes the extension check and fails only in the reader.
    QTest::newRow("missing file") << "no-such-file.xlsx";
}

void XlsxUploadToolTest::loadFailures() {
    // The reader's own message, as the take-over shows it: no "Err - ".
    QFETCH(QString, file);
    const QString path = fixtures + QLatin1Char('/') + file;
    // The reader's message is taken in this process so the test never hard-codes it.
    const std::string message = loadMessage(path);
    QVERIFY2(!message.empty(), "the reader must refuse this file");
    const Outcome outcome = runTool({path});
    QCOMPARE(outcome.exitCode, 1);
    QCOMPARE(outcome.out.toStdString(), std::string());
    // The tool passes a reader failure through the same full-stop rule as shown() and adds no
    // prefix.
    QCOMPARE(outcome.err.toStdString(), shown(message) + kLineEnd);
}

void XlsxUploadToolTest::usage() {
    // With no arguments the exit code is 2, nothing goes to standard output, and the usage line
    // comes first on standard error.
    const Outcome none = runTool({});
    QCOMPARE(none.exitCode, 2);
    QVERIFY(none.out.isEmpty());
    QVERIFY(none.err.startsWith(QByteArray("Usage: xlsx-upload FILE") + kLineEnd));

    const Outcome two = runTool({fixture("header-only.xlsx"), fixture("header-only.xlsx")});
    QCOMPARE(two.exitCode, 2);
    QVERIFY(two.out.isEmpty());

    // --help exits 0 and prints the usage to standard output, which is binary, so the line ends in
    // a plain \n on every platform.
    const Outcome help = runTool({QStringLiteral("--help")});
    QCOMPARE(help.exitCode, 0);
    QVERIFY(help.out.startsWith("Usage: xlsx-upload FILE\n"));
}

void XlsxUploadToolTest::tooLarge_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("text");  // of every cell A to K
    // A single cell in the sheet's last row makes rows 1 to 1048575 count as data, each an empty
    // object.
    QTest::newRow("one cell at XFD1048576") << "far-cell.xlsx" << 1048575 << QString();
    // 13 characters × 2600 = 33800, cut to 32767 characters.
    QTest::newRow("8,000 rows of one 32,767-character shared text")
        << "one-long-text.xlsx" << 8000 << QString("Strada Lunga ").repeated(2600).left(32767);
}

void XlsxUploadToolTest::tooLarge() {
    // Small files whose upload the database could not take: refused with the
    // size, before any of the text is made (it once took gigabytes).
    QFETCH(QString, file);
    QFETCH(int, rows);
    QFETCH(QString, text);
    const std::string path = fixture(file.toUtf8().constData()).toStdString();
    // The text holds only letters and spaces, so it needs no escaping and one object can be built
    // directly.
    const std::string row = object(std::vector<std::string>(11, text.toStdString()), file.toStdString());
    // The brackets, rows objects and rows-1 commas between them.
    const uint64_t size = 2 + uint64_t(rows) * row.size() + uint64_t(rows) - 1;
    QVERIFY(size > report::maxUploadBytes);
    // The tool puts the guard's Err - in front of the size message.
    const std::string message = report::guardedMessage(report::uploadTooLargeMessage(size));

    const Outcome outcome = runTool({QString::fromStdString(path)});
    QCOMPARE(outcome.exitCode, 1);
    QCOMPARE(outcome.out.toStdString(), std::string());
    QCOMPARE(outcome.err.toStdString(), shown(message) + kLineEnd);

    const auto book = xlsx::Workbook::load(path);
    const xlsx::Sheet& sheet = report::courierSheet(*book);
    // The size is worked out from the file name, which is what numeFisier holds.
    QCOMPARE(report::uploadSize(sheet, file.toStdString(), regional::Settings{}), size);
    std::string refusal;
    try {
        // collectionsUpload gets the full path and uses its file name, so it refuses with the same
        // size.
        report::collectionsUpload(sheet, path, regional::Settings{});
    } catch (const report::Error& error) {
        refusal = error.what();
    }
    QCOMPARE(refusal, report::uploadTooLargeMessage(size));
    // Peak resident memory of this test process, which also loaded the workbook. Making the text,
    // which is over the limit, would push it past 150 MiB.
    const size_t peak = testdb::peakResidentKiB();
    QVERIFY2(peak > 0 && peak < 150 * 1024, "the refusal must not make the text");
}

QTEST_GUILESS_MAIN(XlsxUploadToolTest)
#include "tst_xlsx_upload_tool.moc"
