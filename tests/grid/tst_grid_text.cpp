// The grid's text helpers: the fast general-number form against the regional
// one, date-time display formats, civil dates and case folding.
#include <QtTest>

#include <cmath>
#include <random>

#include "grid/internal/grid_text.h"
#include "regional/regional.h"

// Checks the grid's text helpers through Qt Test's data-driven slots, where each _data slot
// declares columns and rows and the slot of the same name runs once per row. General numbers are
// checked in two ways: fixed rows go through both the appending fast form and
// regional::formatGeneralNumber, and 200000 seeded random values per scale must come out identical
// from the two. Display and number patterns are parsed once into a format object, which then
// appends text for given fields or a value. Civil dates, case folding and the ASCII check are
// compared against what QDate and QString compute themselves.
class TestGridText : public QObject {
    Q_OBJECT

private slots:
    // Every row is expected from both formatters, and the separator column is a string so a
    // multi-character separator can be tried. In the row of 12345678901234567 the value is kept to
    // fifteen significant digits in exponent form: 1.23456789012345|67 rounds to 1.23456789012346,
    // giving "1,23456789012346E16".
    void generalNumber_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("expected");
        QTest::newRow("hundredths") << 1234.55 << "," << "1234,55";
        QTest::newRow("tenths") << 150.5 << "," << "150,5";
        QTest::newRow("whole") << 20.0 << "," << "20";
        QTest::newRow("zero") << 0.0 << "," << "0";
        // A negative zero must print without a minus sign.
        QTest::newRow("negative zero") << -0.0 << "," << "0";
        QTest::newRow("negative") << -89.99 << "." << "-89.99";
        QTest::newRow("one hundredth") << 0.01 << "," << "0,01";
        QTest::newRow("trailing zero dropped") << 0.1 << "," << "0,1";
        // The binary sum is 0.30000000000000004, so the expected "0,3" shows that the output is
        // rounded before the stray last digit.
        QTest::newRow("inexact sum 0.1+0.2") << 0.1 + 0.2 << "," << "0,3";
        QTest::newRow("thousandths") << 1.005 << "," << "1,005";
        QTest::newRow("big") << 9999999999999.99 << "," << "9999999999999,99";
        QTest::newRow("beyond the fast form") << 12345678901234567.0 << "," << "1,23456789012346E16";
        QTest::newRow("tiny") << 0.00001 << "," << "1E-5";
        QTest::newRow("long separator") << 2.5 << " dec " << "2 dec 5";
    }
    // The output starts as "x", so the first check also shows that appendGeneralNumber adds to
    // what the string already holds instead of replacing it.
    void generalNumber() {
        QFETCH(double, value);
        QFETCH(QString, separator);
        QFETCH(QString, expected);
        regional::Settings s;
        s.decimalSeparator = separator.toStdString();
        std::string out = "x";
        grid::appendGeneralNumber(value, s, out);
        QCOMPARE(QString::fromStdString(out), QStringLiteral("x") + expected);
        QCOMPARE(QString::fromStdString(regional::formatGeneralNumber(value, s)), expected);
    }

    // Each scale divides random whole numbers, so values have at most that many decimal places,
    // for example 100 for sums in hundredths.
    void generalNumberAgreesWithRegional_data() {
        QTest::addColumn<int>("scale");
        QTest::newRow("money, hundredths") << 100;
        QTest::newRow("tenths") << 10;
        QTest::newRow("thousandths") << 1000;
        QTest::newRow("millionths") << 1000000;
    }
    void generalNumberAgreesWithRegional() {
        QFETCH(int, scale);
        regional::Settings s;
        s.decimalSeparator.assign(1, ',');   // (GCC 12 warns wrongly on assigning a literal here)
        // Seeding with the scale makes each row draw the same 200000 values on every run.
        std::mt19937_64 rng(static_cast<uint64_t>(scale));
        std::uniform_int_distribution<long long> cents(-1000000000000LL, 1000000000000LL);
        int mismatches = 0;
        for (int i = 0; i < 200000; ++i) {
            // For example, 123456 at scale 100 becomes the double nearest 1234.56.
            const double v = static_cast<double>(cents(rng)) / scale;
            std::string fast;
            grid::appendGeneralNumber(v, s, fast);
            // Because of the short-circuit, the count only goes up on a mismatch, and the warning
            // is printed only while the count is 1 to 4. Later mismatches are counted silently.
            if (fast != regional::formatGeneralNumber(v, s) && ++mismatches < 5)
                qWarning("%s vs %s", fast.c_str(), regional::formatGeneralNumber(v, s).c_str());
        }
        QCOMPARE(mismatches, 0);
    }

    // Every row formats the same moment, whose fields all differ, so a token mapped to the wrong
    // field shows in the output.
    void displayFormat_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("expected");   // for 2024-03-05 07:08:09
        QTest::newRow("log format") << "yyyy-mm-dd hh:nn:ss" << "2024-03-05 07:08:09";
        QTest::newRow("minutes as mm after hours") << "dd.mm.yyyy hh:mm" << "05.03.2024 07:08";
        QTest::newRow("short fields") << "d/m/yy h:n:s" << "5/3/24 7:8:9";
        QTest::newRow("upper case letters") << "YYYY-MM-DD" << "2024-03-05";
        QTest::newRow("quoted text") << "\"ziua\" d" << "ziua 5";
        QTest::newRow("single quotes") << "'ora' hh" << "ora 07";
        QTest::newRow("literals only") << "--" << "--";
    }
    void displayFormat() {
        QFETCH(QString, pattern);
        QFETCH(QString, expected);
        const grid::DisplayFormat f(pattern.toStdString());
        std::string out;
        f.append(2024, 3, 5, 7, 8, 9, out);
        QCOMPARE(QString::fromStdString(out), expected);
    }

    // The value "general" marks a pattern that NumberFormat does not accept, which leaves the
    // format empty.
    void numberFormat_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");   // Romanian separators; "general": the general form
        QTest::newRow("grouped, two decimals") << "#,##0.00" << 7964.29 << "7.964,29";
        QTest::newRow("padded to two decimals") << "#,##0.00" << 1234.5 << "1.234,50";
        QTest::newRow("not grouped") << "0.00" << 7964.29 << "7964,29";
        // The fraction .4 is rounded away, and the groups fall every three digits from the right.
        QTest::newRow("no decimals") << "#,##0" << 1234567.4 << "1.234.567";
        QTest::newRow("a date pattern is none") << "yyyy-mm-dd" << 1234.5 << "general";
        QTest::newRow("text after the point is none") << "0.0x" << 1234.5 << "general";
    }
    void numberFormat() {
        QFETCH(QString, pattern);
        QFETCH(double, value);
        QFETCH(QString, expected);
        regional::Settings ro;
        ro.decimalSeparator = ",";
        ro.digitGroupSeparator = ".";
        const grid::NumberFormat f(pattern.toStdString());
        // This checks first that empty() matches the marker; append is only called for a format
        // that accepted its pattern.
        QCOMPARE(f.empty(), expected == QLatin1String("general"));
        std::string out;
        if (!f.empty()) f.append(value, ro, out);
        if (!f.empty()) QCOMPARE(QString::fromStdString(out), expected);
    }

    void civilDates_data() {
        QTest::addColumn<qint64>("days");
        QTest::addColumn<QDate>("date");
        QTest::newRow("epoch") << qint64(0) << QDate(1970, 1, 1);
        QTest::newRow("leap day 2024") << qint64(19782) << QDate(2024, 2, 29);
        QTest::newRow("before the epoch") << qint64(-1) << QDate(1969, 12, 31);
        QTest::newRow("year 2000") << qint64(10957) << QDate(2000, 1, 1);
    }
    // The days are counted from 1970-01-01, and the second check holds the table itself to QDate's
    // count. For example, 19782 days reach 2024-02-29.
    void civilDates() {
        QFETCH(qint64, days);
        QFETCH(QDate, date);
        int y = 0, m = 0, d = 0;
        grid::civilFromDays(days, y, m, d);
        QCOMPARE(QDate(y, m, d), date);
        QCOMPARE(QDate(1970, 1, 1).daysTo(date), days);
    }

    void folding_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("ASCII") << "ALBA Iulia" << "alba iulia";
        QTest::newRow("Romanian letters") << "ŞĂLAJ Țară" << "şălaj țară";
        QTest::newRow("Greek") << "ΑΘΗΝΑ" << "αθηνα";
        QTest::newRow("digits and signs kept") << "A-1,5%" << "a-1,5%";
        QTest::newRow("empty") << "" << "";
    }
    void folding() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(QString::fromStdString(grid::folded(text.toStdString())), expected);
        // The expected value is true only when every character is below 0x80: Latin-1 letters take
        // two bytes in UTF-8, and other letters turn into '?' in Latin-1, so the two encodings
        // differ.
        QCOMPARE(grid::isAscii(text.toStdString()), text.toLatin1() == text.toUtf8() && !text.contains(QChar(0xFFFD)));
    }

    // The literals are split so that B is not read as part of the \xff escape. Both the stray 0xff
    // byte and the lone trailing 0xc3 must stay where they are while the ASCII letters around them
    // fold.
    void foldingKeepsMalformedBytes() {
        const std::string bad("A\xff" "B\xc3");
        const std::string expected("a\xff" "b\xc3");
        QCOMPARE(grid::folded(bad), expected);
    }
};

// Builds the test runner without an application object, since none of these slots need one.
QTEST_APPLESS_MAIN(TestGridText)
#include "tst_grid_text.moc"
