// Broken, hostile and unsupported workbooks: each is refused with its own
// message, by both worksheet readers alike, never with a crash, a hang or
// unbounded memory. ZIP-level tricks come from fixtures/make_fixtures.py;
// XML and cell faults are hand-written parts zipped here, one per fault.
// The fuzzers' finds are kept in fixtures/fuzz_* and loaded here too.
#include <QtTest>

#include "support/process_memory.h"
#include "xlsx_parts.h"
#include "xlsx_test_util.h"

using namespace xlsxtest;
using xlsx::detail::SheetReader;

// Registers Limits with Qt's meta-type system, which refused_data needs to put a Limits value in a
// data column and refused needs to QFETCH it.
Q_DECLARE_METATYPE(xlsx::Limits)

namespace {

// Every refused, accepted and fuzz-find case loops over both readers, so the scanner and expat
// must give the same message or the same text for each.
const SheetReader kReaders[] = {SheetReader::Scanner, SheetReader::Expat};

// Passes the size explicitly, so zero bytes inside ZIP data are copied too rather than ending the
// string.
QByteArray bytes(const std::string& s) { return QByteArray(s.data(), static_cast<qsizetype>(s.size())); }

// Builds a workbook with one sheet, "Foaie1", whose sheetData holds rows. A shared-strings part is
// added only when sst is non-empty, so an empty sst gives a workbook without that part. inSheet
// and the bad-reference messages rely on this sheet name.
QByteArray oneSheet(const std::string& rows, const std::string& sst = {}) {
    Book b;
    b.sheets.push_back({"Foaie1", sheetXml(rows)});
    if (!sst.empty()) b.sharedStrings = sharedStringsXml(sst);
    return bytes(makeXlsx(b));
}

// Wraps one cell A1 in row 1; attrs is pasted straight after r="A1", so it must start with a
// space, and inner becomes the cell's content.
QByteArray cell(const std::string& attrs, const std::string& inner) {
    return oneSheet("<row r=\"1\"><c r=\"A1\"" + attrs + ">" + inner + "</c></row>");
}

// Reads a fixture file into a QByteArray for a data column.
QByteArray fixtureBytes(const char* name) { return bytes(readFile(fixture(name))); }

// A DOCTYPE whose internal subset defines three entities, each of lol2 and lol3 expanding its
// predecessor ten times, so &lol3; would be 100 copies. Tests put it before a part's root, and the
// expected message names the DTD, not the size of any expansion.
const std::string kBomb =
    "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\">"
    "<!ENTITY lol2 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">"
    "<!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">]>";

// Every worksheet-part message starts with this; rows append their fault, and the ratio row swaps
// its first clause for the unsafe one.
const char* const kSheetPart = "Registrul este deteriorat: partea \"xl/worksheets/sheet1.xml\"";

// Prefix for faults located in a cell of sheet "Foaie1"; rest begins with the cell reference.
QString inSheet(const char* rest) { return QString("Registrul este deteriorat: in foaia \"Foaie1\", celula ") + rest; }

}  // namespace

// Each slot loads a workbook and checks either the exact LoadError message, the text shown in a
// cell, the process memory, or where a failure happened.
class TestHostile : public QObject {
    Q_OBJECT
private slots:
    // Rows give the file's bytes, the limits to load it with and the exact message both readers
    // must throw.
    void refused_data();
    void refused();
    void accepted_data();
    void accepted();
    void sharedTextStoredOnce();
    void manyStylesOneLongFormat();
    void fuzzFinds_data();
    void fuzzFinds();
    void missingFile();
    void contextNamesFileAndPart_data();
    void contextNamesFileAndPart();
};

void TestHostile::refused_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<xlsx::Limits>("limits");
    QTest::addColumn<QString>("message");
    // Default limits; the messages below show them refusing more than 1000 ZIP entries, an inflate
    // ratio over 1000:1 and nesting deeper than 256 levels.
    const xlsx::Limits defaults;

    // Not a workbook at all.
    QTest::newRow("empty file") << fixtureBytes("empty.xlsx") << defaults
                                << "Fisierul este gol; nu este un registru .xlsx";
    QTest::newRow("not a ZIP") << fixtureBytes("not_zip.xlsx") << defaults
                               << "Fisierul nu este un registru .xlsx (nu este un pachet ZIP)";
    // A compound file gets one message that covers both a password-protected workbook and the old
    // Excel format.
    QTest::newRow("encrypted (compound file)")
        << fixtureBytes("compound_file.xlsx") << defaults
        << "Fisierul este protejat cu parola (criptat) sau este un fisier Excel in format vechi; "
           "se pot citi doar registre .xlsx neprotejate";
    QTest::newRow("ZIP without a workbook") << fixtureBytes("zip_no_workbook.xlsx") << defaults
                                            << "Fisierul este un pachet ZIP, dar nu un registru .xlsx (nu are partea registrului)";
    // Keeps the first 3000 bytes of a valid workbook, which drops the ZIP central directory at the
    // archive's end, so the file is refused as not a ZIP package rather than as a damaged part.
    QTest::newRow("ZIP cut short") << fixtureBytes("xw_cells.xlsx").left(3000) << defaults
                                   << "Fisierul nu este un registru .xlsx (nu este un pachet ZIP)";

    // A valid book zipped with the password "parola"; encrypted ZIP entries get a message of their
    // own, distinct from the compound-file case.
    QTest::newRow("ZIP entries encrypted")
        << bytes(zipPartsEncrypted(bookParts(bookOf(sheetXml(""))), "parola")) << defaults
        << "Registrul este criptat; se pot citi doar registre .xlsx neprotejate";

    // ZIP tricks.
    QTest::newRow("1,001 entries") << fixtureBytes("zip_too_many_entries.xlsx") << defaults
                                   << "Registrul este refuzat ca nesigur: are mai mult de 1000 de intrari ZIP";
    // Entry names that differ only in letter case count as one part, so the workbook is ambiguous;
    // the message quotes the capitalised spelling.
    QTest::newRow("names differing in case")
        << fixtureBytes("zip_duplicate_case.xlsx") << defaults
        << "Registrul este refuzat ca ambiguu: are mai multe parti cu numele \"XL/Worksheets/Sheet1.xml\"";
    // Backslash and slash count as the same separator, so these names collide the same way; the
    // message quotes the backslash spelling.
    QTest::newRow("names differing in slashes")
        << fixtureBytes("zip_duplicate_backslash.xlsx") << defaults
        << "Registrul este refuzat ca ambiguu: are mai multe parti cu numele \"xl\\worksheets\\sheet1.xml\"";
    // The message is kSheetPart with "deteriorat" replaced by the unsafe clause, then the ratio
    // text. The differential test lists this fixture as a worksheet the scanner hands to expat,
    // and both readers must still give this message.
    QTest::newRow("inflates more than 1000:1")
        << fixtureBytes("zip_ratio_bomb.xlsx") << defaults
        << QString(kSheetPart).replace("Registrul este deteriorat", "Registrul este refuzat ca nesigur") +
               " se dezarhiveaza la mai mult de 1000 de ori marimea sa comprimata";
    // Only maxPartBytes is lowered; the other limits keep their defaults.
    xlsx::Limits small;
    small.maxPartBytes = 1000;  // the styles (1,645 bytes) are the first part past it
    QTest::newRow("a part past the part limit")
        << fixtureBytes("xw_cells.xlsx") << small
        << "Registrul este refuzat ca nesigur: partea \"xl/styles.xml\" se dezarhiveaza la mai mult de 1000 de octeti";
    xlsx::Limits total;
    // 2u << 10 is 2048, the figure the message quotes; the parts of xw_cells.xlsx together inflate
    // past it.
    total.maxTotalBytes = 2u << 10;
    QTest::newRow("parts past the total limit")
        << fixtureBytes("xw_cells.xlsx") << total
        << "Registrul este refuzat ca nesigur: partile sale se dezarhiveaza la mai mult de 2048 de octeti in total";
    xlsx::Limits entries;
    // With maxEntries at 5 the entry message quotes 5 instead of 1000, so its figure comes from
    // the limit in force.
    entries.maxEntries = 5;
    QTest::newRow("entries past a lower limit")
        << fixtureBytes("xw_cells.xlsx") << entries
        << "Registrul este refuzat ca nesigur: are mai mult de 5 intrari ZIP";

    // XML.
    {
        Book b;
        // The cell uses &lol3;, but the refusal comes from the DTD, and the message names the
        // worksheet part.
        b.sheets.push_back({"Foaie1", kBomb + "<worksheet xmlns=\"" + kMain + "\"><sheetData><row><c t=\"inlineStr\"><is><t>&lol3;</t></is></c></row></sheetData></worksheet>"});
        QTest::newRow("entity bomb in a worksheet")
            << bytes(makeXlsx(b)) << defaults
            << "Registrul este refuzat ca nesigur: partea \"xl/worksheets/sheet1.xml\" contine o declaratie de tip de document (DTD)";
    }
    {
        Book b;
        b.sheets.push_back({"Foaie1", sheetXml("")});
        // The worksheet is empty, so only the shared-strings part carries the DTD, and the message
        // names that part.
        b.sharedStrings = kBomb + "<sst xmlns=\"" + kMain + "\"><si><t>&lol3;</t></si></sst>";
        QTest::newRow("entity bomb in the shared strings")
            << bytes(makeXlsx(b)) << defaults
            << "Registrul este refuzat ca nesigur: partea \"xl/sharedStrings.xml\" contine o declaratie de tip de document (DTD)";
    }
    {
        Book b;
        // A DOCTYPE with only a SYSTEM identifier and no entity definitions gets the same refusal,
        // so any DTD is refused, not just one that defines entities.
        b.sheets.push_back({"Foaie1", "<?xml version=\"1.0\"?><!DOCTYPE worksheet SYSTEM \"file:///etc/passwd\"><worksheet xmlns=\"" +
                                          std::string(kMain) + "\"/>"});
        QTest::newRow("external DTD")
            << bytes(makeXlsx(b)) << defaults
            << "Registrul este refuzat ca nesigur: partea \"xl/worksheets/sheet1.xml\" contine o declaratie de tip de document (DTD)";
    }
    {
        Book b;
        b.sheets.push_back({"Foaie1", sheetXml("")});
        // The same DTD refusal holds for the styles part, not only for worksheets and shared
        // strings.
        b.styles = kBomb + "<styleSheet xmlns=\"" + kMain + "\"/>";
        QTest::newRow("entity bomb in the styles")
            << bytes(makeXlsx(b)) << defaults
            << "Registrul este refuzat ca nesigur: partea \"xl/styles.xml\" contine o declaratie de tip de document (DTD)";
    }
    // &nbsp; is not one of XML's predefined entities and no DTD is allowed, so it is undefined.
    // Both readers must quote the same line number and expat's error wording.
    QTest::newRow("undefined entity")
        << cell(" t=\"inlineStr\"", "<is><t>&nbsp;</t></is>") << defaults
        << QString(kSheetPart) + " nu este XML valid (linia 2: undefined entity)";
    // <v> is closed by </c>.
    QTest::newRow("mismatched tag")
        << oneSheet("<row r=\"1\"><c r=\"A1\"><v>1</c></row>") << defaults
        << QString(kSheetPart) + " nu este XML valid (linia 2: mismatched tag)";
    // The worksheet XML is cut at 150 bytes before zipping, so the part ends inside a token.
    QTest::newRow("cut short")
        << bytes(makeXlsx(bookOf(sheetXml("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>").substr(0, 150))))
        << defaults << QString(kSheetPart) + " nu este XML valid (linia 2: unclosed token)";
    // \xC3 starts a two-byte UTF-8 sequence, but \x28 is not a continuation byte.
    QTest::newRow("invalid UTF-8")
        << cell(" t=\"inlineStr\"", "<is><t>\xC3\x28</t></is>") << defaults
        << QString(kSheetPart) + " nu este XML valid (linia 2: not well-formed (invalid token))";
    // U+0001 is not an allowed XML 1.0 character, even inside text.
    QTest::newRow("a control character")
        << cell(" t=\"inlineStr\"", "<is><t>a\x01</t></is>") << defaults
        << QString(kSheetPart) + " nu este XML valid (linia 2: not well-formed (invalid token))";
    // The prefix q is used without any xmlns:q declaration.
    QTest::newRow("undeclared prefix")
        << oneSheet("<row r=\"1\"><c r=\"A1\" q:x=\"1\"><v>1</v></c></row>") << defaults
        << QString(kSheetPart) + " nu este XML valid (linia 2: unbound prefix)";
    QTest::newRow("an attribute twice")
        << oneSheet("<row r=\"1\"><c r=\"A1\" r=\"B1\"><v>1</v></c></row>") << defaults
        << QString(kSheetPart) + " nu este XML valid (linia 2: duplicate attribute)";
    // Well-formed XML whose root is not worksheet gets its own message, not an XML error.
    QTest::newRow("not a worksheet")
        << bytes(makeXlsx(bookOf("<foaie xmlns=\"" + std::string(kMain) + "\"/>"))) << defaults
        << QString(kSheetPart) + " nu este o foaie de calcul";

    // Cells.
    QTest::newRow("NaN") << cell("", "<v>NaN</v>") << defaults << inSheet("A1 contine \"NaN\", care nu este un numar");
    QTest::newRow("infinity") << cell("", "<v>INF</v>") << defaults << inSheet("A1 contine \"INF\", care nu este un numar");
    QTest::newRow("minus infinity") << cell("", "<v>-inf</v>") << defaults << inSheet("A1 contine \"-inf\", care nu este un numar");
    // 1e999 is out of double range; it gets a "cannot be read" message rather than a
    // damaged-workbook one.
    QTest::newRow("overflow")
        << cell("", "<v>1e999</v>") << defaults
        << "Registrul nu poate fi citit: in foaia \"Foaie1\", celula A1 contine un numar prea mare pentru o foaie de calcul";
    // A style on the cell does not let date-like text through as a number.
    QTest::newRow("not a number") << cell(" s=\"1\"", "<v>15.03.2024</v>") << defaults
                                  << inSheet("A1 contine \"15.03.2024\", care nu este un numar");
    // For a cell of type b the value 2 is not accepted as a truth value.
    QTest::newRow("not a truth value") << cell(" t=\"b\"", "<v>2</v>") << defaults
                                       << inSheet("A1 contine \"2\", care nu este o valoare logica");
    // The table has items 0 and 1, so index 2 is one past its end.
    QTest::newRow("shared text past the table")
        << oneSheet("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>2</v></c></row>", "<si><t>a</t></si><si><t>b</t></si>") << defaults
        << inSheet("A1 se refera la un text comun \"2\" pe care registrul nu il are");
    // A negative index gives the same message as one past the end, quoting the raw text -1.
    QTest::newRow("shared text index not a number")
        << oneSheet("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>-1</v></c></row>", "<si><t>a</t></si>") << defaults
        << inSheet("A1 se refera la un text comun \"-1\" pe care registrul nu il are");
    // %1 is filled with the raw reference text from the part, so each row checks that the invalid
    // text is quoted as written.
    const QString badRef = "Registrul este deteriorat: foaia \"Foaie1\" are o referinta de celula sau de rand care nu este valida (\"%1\")";
    // XFE is one column past XFD, the last column the grid message names.
    QTest::newRow("column XFE") << oneSheet("<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>") << defaults << badRef.arg("XFE1");
    // One row past row 1048576, the last row the grid message names.
    QTest::newRow("row 1048577") << oneSheet("<row r=\"1\"><c r=\"A1048577\"><v>1</v></c></row>") << defaults << badRef.arg("A1048577");
    QTest::newRow("row 0") << oneSheet("<row r=\"1\"><c r=\"A0\"><v>1</v></c></row>") << defaults << badRef.arg("A0");
    // A row element's own r attribute is held to the same bound as cell references.
    QTest::newRow("row element past the grid") << oneSheet("<row r=\"1048577\"/>") << defaults << badRef.arg("1048577");
    // Twenty digits overflow any 64-bit integer; this is refused as an invalid reference instead
    // of being read as some smaller row.
    QTest::newRow("row number that overflows")
        << oneSheet("<row r=\"99999999999999999999\"/>") << defaults << badRef.arg("99999999999999999999");
    QTest::newRow("cell number that overflows")
        << oneSheet("<row><c r=\"A99999999999999999999\"/></row>") << defaults << badRef.arg("A99999999999999999999");
    QTest::newRow("reference with letters after digits") << oneSheet("<row><c r=\"A1B\"/></row>") << defaults << badRef.arg("A1B");
    // Dollar signs make the reference invalid as a cell's r attribute.
    QTest::newRow("absolute reference") << oneSheet("<row><c r=\"$A$1\"/></row>") << defaults << badRef.arg("$A$1");
    // Used where a row or cell has no r of its own and its implied position falls off the grid, so
    // there is no reference text to quote.
    const QString grid = "Registrul este deteriorat: foaia \"Foaie1\" are celule dincolo de randul 1048576 sau de coloana XFD";
    // A row without r takes the number after the previous one; after 1048576 that is 1048577.
    QTest::newRow("row without r after the last row") << oneSheet("<row r=\"1048576\"/><row/>") << defaults << grid;
    {
        // The second cell takes the column after XFD, which is past the grid.
        std::string rows = "<row r=\"1\"><c r=\"XFD1\"/><c/></row>";
        QTest::newRow("cell without r after column XFD") << oneSheet(rows) << defaults << grid;
    }
    {
        // 32768 is one more than the 32767 in the message; accepted_data loads a text of exactly
        // 32767.
        const std::string longText(32768, 'a');
        QTest::newRow("inline text of 32,768 characters")
            << cell(" t=\"inlineStr\"", "<is><t>" + longText + "</t></is>") << defaults
            << "Registrul nu poate fi citit: foaia \"Foaie1\", celula A1 are un text mai lung de 32767 de caractere";
        // The message names the shared-strings table, not cell A1 that refers to it.
        QTest::newRow("shared text of 32,768 characters")
            << oneSheet("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>", "<si><t>" + longText + "</t></si>") << defaults
            << "Registrul nu poate fi citit: tabelul de texte comune are un text mai lung de 32767 de caractere";
        std::string emoji;
        // Each emoji is one character outside the BMP, two UTF-16 units: 16,384 × 2 = 32,768, one
        // past 32,767, and the message matches the 32,768 'a' case.
        for (int i = 0; i < 16384; ++i) emoji += "\U0001F363";
        QTest::newRow("16,384 characters beyond the BMP")
            << cell(" t=\"inlineStr\"", "<is><t>" + emoji + "</t></is>") << defaults
            << "Registrul nu poate fi citit: foaia \"Foaie1\", celula A1 are un text mai lung de 32767 de caractere";
        // A formula's cached text result under t="str" is held to the same length limit.
        QTest::newRow("formula text of 32,768 characters")
            << cell(" t=\"str\"", "<f>A2</f><v>" + longText + "</v>") << defaults
            << "Registrul nu poate fi citit: foaia \"Foaie1\", celula A1 are un text mai lung de 32767 de caractere";
    }
    {
        std::string deep;
        for (int i = 0; i < 300; ++i) deep += "<x>";
        // 300 nested elements that are not part of a worksheet; the 256-level limit applies even
        // to elements the reader does not use.
        for (int i = 0; i < 300; ++i) deep += "</x>";
        Book b = bookOf("<worksheet xmlns=\"" + std::string(kMain) + "\"><sheetData>" + deep + "</sheetData></worksheet>");
        QTest::newRow("elements nested 300 deep")
            << bytes(makeXlsx(b)) << defaults
            << "Registrul este refuzat ca nesigur: partea \"xl/worksheets/sheet1.xml\" are elemente incuibate pe mai mult de 256 de niveluri";
        b.sharedStrings = sharedStringsXml("<si>" + deep + "</si>");
        // The same book is reused: the nesting moves into the shared strings and the worksheet is
        // emptied, so only the shared-strings part is too deep.
        b.sheets[0].second = sheetXml("");
        QTest::newRow("shared strings nested 300 deep")
            << bytes(makeXlsx(b)) << defaults
            << "Registrul este refuzat ca nesigur: partea \"xl/sharedStrings.xml\" are elemente incuibate pe mai mult de 256 de niveluri";
    }
    {
        std::string attrs;
        for (int i = 0; i < 100; ++i) attrs += " a" + std::to_string(i) + "=\"1\"";
        // a7 repeats at the end of a hundred distinct attributes, so the duplicate is found far
        // from its first occurrence; accepted_data loads the hundred without the repeat.
        QTest::newRow("an attribute twice among a hundred")
            << oneSheet("<row r=\"1\"><c r=\"A1\"" + attrs + " a7=\"2\"><v>1</v></c></row>") << defaults
            << QString(kSheetPart) + " nu este XML valid (linia 2: duplicate attribute)";
    }
    {
        // Starts from an empty Book and rewrites the workbook and its relationships: sheets A and
        // B point at worksheets/sheet1.xml, relative to xl/, and at /XL/worksheets/Sheet1.xml,
        // from the package root. Since names are compared without regard to case, both point at
        // the same part.
        auto parts = bookParts(Book{});
        for (auto& p : parts) {
            if (p.name == "xl/workbook.xml")
                p.data = std::string("<workbook xmlns=\"") + kMain + "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
                         "<sheet name=\"A\" sheetId=\"1\" r:id=\"s\"/><sheet name=\"B\" sheetId=\"2\" r:id=\"t\"/></sheets></workbook>";
            if (p.name == "xl/_rels/workbook.xml.rels")
                p.data = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                         "<Relationship Id=\"s\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
                         "<Relationship Id=\"t\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"/XL/worksheets/Sheet1.xml\"/></Relationships>";
        }
        // Only one worksheet part exists, under the lower-case name.
        parts.push_back({"xl/worksheets/sheet1.xml", sheetXml("")});
        QTest::newRow("two sheets, one part")
            << bytes(zipParts(parts)) << defaults
            << "Registrul este deteriorat: mai multe foi se refera la partea \"XL/worksheets/Sheet1.xml\"";
    }
    xlsx::Limits cells;
    // maxCells is 3 and the row holds four cells without r.
    cells.maxCells = 3;
    QTest::newRow("cells past a lower limit")
        << oneSheet("<row r=\"1\"><c/><c/><c/><c/></row>") << cells << "Registrul este refuzat: are mai mult de 3 celule";

    // Parts that are missing or damaged.
    {
        auto parts = bookParts(bookOf(sheetXml("")));
        // The workbook still refers to the worksheet whose part is removed here.
        std::erase_if(parts, [](const Part& p) { return p.name == "xl/worksheets/sheet1.xml"; });
        QTest::newRow("worksheet part missing")
            << bytes(zipParts(parts)) << defaults << "Registrul este deteriorat: lipseste partea \"xl/worksheets/sheet1.xml\"";
    }
    {
        auto parts = bookParts(bookOf(sheetXml("")));
        for (auto& p : parts)
            if (p.name == "_rels/.rels") p.data = "<?xml version=\"1.0\"?>\nCORRUPTED";
        QTest::newRow("package relationships not XML")
            << bytes(zipParts(parts)) << defaults
            << "Registrul este deteriorat: partea \"_rels/.rels\" nu este XML valid (linia 2: syntax error)";
    }
    {
        auto parts = bookParts(bookOf(sheetXml("")));
        for (auto& p : parts)
            if (p.name == "xl/workbook.xml") p.data = "<workbook xmlns=\"urn:other\"/>";
        QTest::newRow("workbook of another namespace")
            << bytes(zipParts(parts)) << defaults
            << "Fisierul este un pachet ZIP, dar nu un registru .xlsx (nu are partea registrului)";
    }
}

void TestHostile::refused() {
    QFETCH(QByteArray, file);
    QFETCH(xlsx::Limits, limits);
    QFETCH(QString, message);
    const std::string b(file.constData(), static_cast<size_t>(file.size()));
    // loadError returns the message a load throws; both readers are compared against the one
    // expected text.
    for (SheetReader reader : kReaders) QCOMPARE(q(loadError(b, reader, limits)), message);
}

void TestHostile::accepted_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("a1");
    // 1000 entries sit exactly at the default limit and load, where 1,001 are refused.
    QTest::newRow("exactly 1,000 entries") << fixtureBytes("zip_entries_at_limit.xlsx") << "AWB";
    QTest::newRow("entries stored, not deflated") << fixtureBytes("zip_stored.xlsx") << "AWB";
    // Backslash or capitalised names still resolve to the parts when no two of them collide.
    QTest::newRow("names with backslashes, in capitals") << fixtureBytes("zip_backslash_names.xlsx") << "AWB";
    const std::string longText(32767, 'a');
    QTest::newRow("text of 32,767 characters")
        << cell(" t=\"inlineStr\"", "<is><t>" + longText + "</t></is>") << QString::fromStdString(longText);
    {
        std::string attrs;
        for (int i = 0; i < 100; ++i) attrs += " a" + std::to_string(i) + "=\"1\"";
        QTest::newRow("a hundred attributes") << cell(" t=\"inlineStr\"" + attrs, "<is><t>AWB</t></is>") << "AWB";
    }
    // Each _x0041_ is 7 characters, so the raw text is 70,000 characters but decodes to 10,000
    // 'A', below 32,767; the length limit applies after decoding.
    QTest::newRow("escapes make a long text short")
        << cell(" t=\"inlineStr\"", "<is><t>" + [] { std::string s; for (int i = 0; i < 10000; ++i) s += "_x0041_"; return s; }() + "</t></is>")
        << QString(10000, 'A');
}

void TestHostile::accepted() {
    QFETCH(QByteArray, file);
    QFETCH(QString, a1);
    const std::string b(file.constData(), static_cast<size_t>(file.size()));
    for (SheetReader reader : kReaders) {
        // Every accepted file must give one sheet, with A1 (row 0, column 0) shown in the
        // romanian() format.
        auto wb = load(b, reader);
        QCOMPARE(wb->sheetCount(), size_t{1});
        QCOMPARE(q(wb->sheet(0).text(0, 0, romanian())), a1);
    }
}

void TestHostile::sharedTextStoredOnce() {
    // One shared text of 30,000 characters used by 20,000 cells: cells keep
    // its index, so the workbook stays small while each text reads whole.
    const std::string big(30000, 'x');
    std::string rows;
    // Every cell is without r and points at shared text 0, so all 20,000 refer to the same
    // 30,000-character item.
    for (int r = 1; r <= 20000; ++r) rows += "<row r=\"" + std::to_string(r) + "\"><c t=\"s\"><v>0</v></c></row>";
    const auto wb = load(oneSheet(rows, "<si><t>" + big + "</t></si>").toStdString(), SheetReader::Scanner);
    QCOMPARE(wb->sheet(0).cellCount(), size_t{20000});
    // Row 19999 is the last row; its text must come back at full length.
    QCOMPARE(wb->sheet(0).text(19999, 0, romanian()).size(), big.size());
    // Resident memory of the whole process after loading; a zero reading fails rather than passing
    // unchecked.
    const size_t rssKiB = testdb::residentKiB();
    // 20,000 copies would be 600 MB.
    QVERIFY2(rssKiB > 0 && rssKiB < 200 * 1024, qPrintable(QString("RSS %1 KiB").arg(rssKiB)));
}

void TestHostile::manyStylesOneLongFormat() {
    // 100,000 styles share one format code of 100,000 characters: the code is
    // classified once, not once a style (10^10 steps).
    const std::string code = std::string(100000, '0') + " dd";
    std::string xfs;
    for (int i = 0; i < 100000; ++i) xfs += "<xf numFmtId=\"164\"/>";
    // The cell uses the last of the 100,000 styles, and all of them point at format 164.
    Book b = bookOf(sheetXml("<row r=\"1\"><c r=\"A1\" s=\"99999\"><v>45366</v></c></row>"));
    b.styles = std::string("<styleSheet xmlns=\"") + kMain + "\"><numFmts><numFmt numFmtId=\"164\" formatCode=\"" + code +
               "\"/></numFmts><cellXfs>" + xfs + "</cellXfs></styleSheet>";
    const auto wb = load(makeXlsx(b), SheetReader::Scanner);
    // The serial 45366 is expected as 15.03.2024, which shows the long code was classified as a
    // date.
    QCOMPARE(q(wb->sheet(0).text(0, 0, romanian())), QString("15.03.2024"));
}

void TestHostile::fuzzFinds_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");
    // fuzz_sheet_*: a worksheet part as the sheet fuzzer gives it;
    // fuzz_load_*: a whole file.
    QTest::newRow("empty root element of another kind")
        << "fuzz_sheet_empty_root_of_another_kind.xml" << QString(kSheetPart) + " nu este o foaie de calcul";
    // Text after the root, then a checksum failure at the end of the part:
    // the scanner waited for the rest of that text, expat did not.
    QTest::newRow("junk after the root, then a bad checksum")
        << "fuzz_load_checksum_after_junk.xlsx"
        << "Registrul este deteriorat: partea \"xl/worksheets/sheet.xml\" nu este XML valid (linia 79: junk after document element)";
}

void TestHostile::fuzzFinds() {
    QFETCH(QString, file);
    QFETCH(QString, message);
    std::string input = readFile(fixture(file.toUtf8().constData()));
    // An empty read means the fixture is missing; it fails here instead of testing empty input.
    QVERIFY(!input.empty());
    // fuzz_sheet_ files hold only a worksheet part and are wrapped into a one-sheet workbook;
    // fuzz_load_ files are loaded as they are.
    if (file.startsWith("fuzz_sheet_")) input = makeXlsx(bookOf(input));
    for (SheetReader reader : kReaders) QCOMPARE(q(loadError(input, reader)), message);
}

// A path that does not exist and a folder both give the "cannot be opened" message quoting the
// path; then a real fixture with two sheets loads through the same call.
void TestHostile::missingFile() {
    try {
        xlsx::Workbook::load("/nonexistent/Sameday iunie.xlsx");
        QFAIL("loaded a file that does not exist");
    } catch (const xlsx::LoadError& e) {
        QCOMPARE(QString(e.what()), QString("Fisierul \"/nonexistent/Sameday iunie.xlsx\" nu poate fi deschis"));
    }
    try {
        xlsx::Workbook::load(XLSX_FIXTURES);
        QFAIL("loaded a folder");
    } catch (const xlsx::LoadError& e) {
        QCOMPARE(QString(e.what()), QString("Fisierul \"%1\" nu poate fi deschis").arg(XLSX_FIXTURES));
    }
    QCOMPARE(xlsx::Workbook::load(fixture("xw_cells.xlsx"))->sheetCount(), size_t{2});
}

void TestHostile::contextNamesFileAndPart_data() {
    QTest::addColumn<QString>("file");
    // file names a fixture.
    QTest::addColumn<QString>("part");  // "" where the fault is the file's, not a part's
    QTest::newRow("not a ZIP package") << "not_zip.xlsx" << "";
    QTest::newRow("no workbook part") << "zip_no_workbook.xlsx" << "";
    QTest::newRow("worksheet past the ratio") << "zip_ratio_bomb.xlsx" << "xl/worksheets/sheet1.xml";
}

void TestHostile::contextNamesFileAndPart() {
    // A load failure carries where it happened beside the message.
    QFETCH(QString, file);
    QFETCH(QString, part);
    const std::string path = fixture(file.toStdString().c_str());
    try {
        xlsx::Workbook::load(path);
        QFAIL("the workbook must be refused");
    } catch (const xlsx::LoadError& error) {
        // The context keeps the full path given to load, and the part name, or an empty string
        // when the fault is the file's own.
        QCOMPARE(QString::fromStdString(error.context().file), QString::fromStdString(path));
        QCOMPARE(QString::fromStdString(error.context().part), part);
    }
}

QTEST_APPLESS_MAIN(TestHostile)
#include "tst_hostile.moc"
