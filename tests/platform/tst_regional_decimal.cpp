// Decimal numbers in the workstation's form: rounding, grouping and the
// separators, and the separators a locale gives.
#include <QtTest>

#include <string>

#include "regional/regional.h"
#include "support/romanian_regional.h"

// Checks regional decimal formatting. It covers decimal strings rounded to a given count of
// places, the separators a named locale gives, and doubles the program sums itself. Each _data
// slot supplies rows to the slot of the same name. testsupport::romanianSettings gives a dot
// between groups and a decimal comma, while a default Settings gives a decimal point with no
// grouping.
class TestRegionalDecimal : public QObject {
    Q_OBJECT

private slots:
    void decimal_data();
    void decimal();
    void localeSeparators_data();
    void localeSeparators();
    void fixed_data();
    void fixed();
};

// The input is text, so a value longer than a double can hold keeps every digit. Text that is not
// a single number comes back unchanged.
void TestRegionalDecimal::decimal_data() {
    QTest::addColumn<QString>("plain");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("romanian");   // "." between groups, decimal comma
    QTest::addColumn<QString>("ungrouped");  // no group separator, decimal point
    QTest::newRow("zero") << "0" << 2 << "0,00" << "0.00";
    QTest::newRow("three digits") << "123" << 0 << "123" << "123";
    QTest::newRow("four digits") << "1234" << 0 << "1.234" << "1234";
    QTest::newRow("seven digits") << "1234567" << 0 << "1.234.567" << "1234567";
    QTest::newRow("sum with cents") << "123456.78" << 2 << "123.456,78" << "123456.78";
    QTest::newRow("one decimal padded") << "10.5" << 2 << "10,50" << "10.50";
    QTest::newRow("rounded down") << "2.344" << 2 << "2,34" << "2.34";
    QTest::newRow("half rounded up") << "2.345" << 2 << "2,35" << "2.35";
    // Rounding 999999.995 to two places carries into a seventh whole digit, which opens a new
    // group: 1.000.000,00.
    QTest::newRow("carry into a new group") << "999999.995" << 2 << "1.000.000,00" << "1000000.00";
    QTest::newRow("negative") << "-1234.5" << 2 << "-1.234,50" << "-1234.50";
    // Halves are rounded away from zero on both sides, so -0.005 becomes -0,01.
    QTest::newRow("negative half away from zero") << "-0.005" << 2 << "-0,01" << "-0.01";
    // A negative value that rounds to zero loses its minus sign.
    QTest::newRow("negative rounding to zero") << "-0.001" << 2 << "0,00" << "0.00";
    QTest::newRow("no whole part") << ".5" << 1 << "0,5" << "0.5";
    QTest::newRow("leading zeros") << "000123" << 0 << "123" << "123";
    QTest::newRow("beyond a double") << "1234567890123456.78" << 2 << "1.234.567.890.123.456,78"
                                     << "1234567890123456.78";
    QTest::newRow("no number") << "abc" << 2 << "abc" << "abc";
    QTest::newRow("two points") << "1.2.3" << 2 << "1.2.3" << "1.2.3";
    QTest::newRow("empty") << "" << 2 << "" << "";
}

// The same input is formatted twice, once with Romanian separators and once with the default ones.
void TestRegionalDecimal::decimal() {
    QFETCH(QString, plain);
    QFETCH(int, decimals);
    QFETCH(QString, romanian);
    QFETCH(QString, ungrouped);
    QCOMPARE(QString::fromStdString(regional::formatDecimal(plain.toStdString(), decimals,
                                                            testsupport::romanianSettings())),
             romanian);
    QCOMPARE(QString::fromStdString(regional::formatDecimal(plain.toStdString(), decimals, regional::Settings{})),
             ungrouped);
}

void TestRegionalDecimal::localeSeparators_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("number");   // 1234567.891 with two decimals
    QTest::newRow("C") << "C" << "1234567.89";
    QTest::newRow("Romanian") << "ro_RO.UTF-8" << "1.234.567,89";
}

void TestRegionalDecimal::localeSeparators() {
    QFETCH(QString, locale);
    QFETCH(QString, number);
    const std::optional<regional::Settings> s = regional::fromLocale(locale.toUtf8().constData());
    // fromLocale returns no value when the locale is not installed, so the row is skipped rather
    // than failed.
    if (!s) QSKIP("this machine does not have the locale");
    // 1234567.891 rounded to two places is 1234567.89, which is then grouped by the locale's
    // separators.
    QCOMPARE(QString::fromStdString(regional::formatDecimal("1234567.891", 2, *s)), number);
}

// Sums the program adds up itself (doubles): two decimals, grouped.
void TestRegionalDecimal::fixed_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("romanian");
    QTest::newRow("zero") << 0.0 << "0,00";
    QTest::newRow("a sum of cents") << 0.1 + 0.2 << "0,30";
    QTest::newRow("grouped") << 1230.0 << "1.230,00";
    QTest::newRow("millions") << 7964123.289 << "7.964.123,29";
    QTest::newRow("negative") << -1234.5 << "-1.234,50";
    // The nearest double to 1.005 lies just below it, so it rounds down to 1,00.
    QTest::newRow("the binary value decides") << 1.005 << "1,00";
    QTest::newRow("large") << 1e15 << "1.000.000.000.000.000,00";
}

// The separators are set here directly, not taken from testsupport::romanianSettings.
void TestRegionalDecimal::fixed() {
    QFETCH(double, value);
    QFETCH(QString, romanian);
    regional::Settings ro;
    ro.decimalSeparator = ",";
    ro.digitGroupSeparator = ".";
    QCOMPARE(QString::fromStdString(regional::formatFixed(value, 2, ro)), romanian);
}

QTEST_APPLESS_MAIN(TestRegionalDecimal)
#include "tst_regional_decimal.moc"
