// Windows date and time pictures turned into format directives, checked by
// what they print for a date and a time that tell every field apart.
#include <QtTest>

#include <chrono>
#include <optional>
#include <string>

#include "regional/regional.h"
#include "regional/windows_picture.h"

// Checks the conversion between Windows date and time pictures and the format strings regional
// formatting uses, in both directions. Pictures are turned into formats and printed for 2024-03-05
// 14:05:09. Formats are turned back into pictures, both as round trips and from POSIX-style
// directives. On builds other than Windows, installed locales are read, and their formats, month
// names and two-digit-year limit are compared.
class TestWindowsPicture : public QObject {
    Q_OBJECT

private slots:
    void picture_data();
    void picture();
    void pictureOfFormat_data();
    void pictureOfFormat();
    void localeGivesPicture_data();
    void localeGivesPicture();
};

// A row with an empty time checks only the date, and one with an empty date checks only the time.
void TestWindowsPicture::picture_data() {
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("date");   // 2024-03-05
    QTest::addColumn<QString>("time");   // 14:05:09
    QTest::newRow("Romanian date") << "dd.MM.yyyy" << "05.03.2024" << "";
    QTest::newRow("US date") << "M/d/yyyy" << "3/5/2024" << "";
    QTest::newRow("British date") << "d/M/yyyy" << "5/3/2024" << "";
    QTest::newRow("ISO date") << "yyyy-MM-dd" << "2024-03-05" << "";
    QTest::newRow("two-digit year") << "dd/MM/yy" << "05/03/24" << "";
    // With a default Settings, the names come out in the English shown here.
    QTest::newRow("month names") << "ddd d MMM, dddd MMMM" << "Tue 5 Mar, Tuesday March" << "";
    QTest::newRow("quoted text") << "d 'de' MMMM yyyy" << "5 de March 2024" << "";
    // A doubled quote inside quoted text prints as a single quote.
    QTest::newRow("quote in quotes") << "'o''clock' d" << "o'clock 5" << "";
    // The era prints nothing, and the space before it stays.
    QTest::newRow("era left out") << "dd.MM.yyyy gg" << "05.03.2024 " << "";
    QTest::newRow("percent is literal") << "d%M" << "5%3" << "";
    QTest::newRow("24-hour") << "HH:mm:ss" << "" << "14:05:09";
    QTest::newRow("24-hour unpadded") << "H:m:s" << "" << "14:5:9";
    QTest::newRow("12-hour") << "h:mm:ss tt" << "" << "2:05:09 PM";
    // Here a single t prints the full PM, just as tt does in the row above.
    QTest::newRow("12-hour padded") << "hh:mm:ss t" << "" << "02:05:09 PM";
    QTest::newRow("dots") << "H.mm.ss" << "" << "14.05.09";
}

void TestWindowsPicture::picture() {
    QFETCH(QString, picture);
    QFETCH(QString, date);
    QFETCH(QString, time);
    regional::Settings s;
    // The one converted format goes into both the date and time fields, so either formatter reads
    // it.
    const std::string format = regional::formatFromWindowsPicture(picture.toStdString());
    s.shortDateFormat = format;
    s.longTimeFormat = format;
    using namespace std::chrono;
    if (!date.isEmpty())
        QCOMPARE(QString::fromStdString(regional::formatDate(year_month_day{year{2024}, March, day{5}}, s)), date);
    if (!time.isEmpty())
        QCOMPARE(QString::fromStdString(regional::formatTime(14, 5, 9, s)), time);
}

// A format back into a picture: what the company database is told. Every
// picture of the table above comes back as it was (the era aside), and the
// formats of the POSIX locales read as their pictures.
void TestWindowsPicture::pictureOfFormat_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("picture");
    // Each picture is run forward into a format, and the row expects the same picture back. The
    // era picture is left out because it is dropped on the way.
    const char* const roundTrip[] = {"dd.MM.yyyy", "M/d/yyyy", "d/M/yyyy", "yyyy-MM-dd", "dd/MM/yy",
                                     "ddd d MMM, dddd MMMM", "d%M",
                                     "HH:mm:ss", "H:m:s", "h:mm:ss tt", "hh:mm:ss tt", "H.mm.ss",
                                     "yyyy. MM. dd.", "dd-MMM-yy", "d/M/yy"};
    for (const char* p : roundTrip)
        QTest::addRow("%s", p) << QString::fromStdString(regional::formatFromWindowsPicture(p)) << QString(p);
    // Dropping the padding with - gives a single d or M, and the letters after the year come back
    // as quoted text.
    QTest::newRow("Bulgarian") << QString::fromUtf8("%-d.%-m.%Y \u0433.") << QString::fromUtf8("d.M.yyyy' \u0433.'");
    // A space-padded day has no picture of its own, so it becomes the unpadded d.
    QTest::newRow("space-padded day") << "%e.%m.%Y" << "d.MM.yyyy";
    // %r expands to a padded 12-hour time with the AM/PM marker.
    QTest::newRow("12-hour time") << "%r" << "hh:mm:ss tt";
    QTest::newRow("24-hour unpadded") << "%k:%M:%S" << "H:mm:ss";
    // Each compound directive is spelled out field by field: %D, %F and %T.
    QTest::newRow("spelled out") << "%D %F %T" << "MM/dd/yy yyyy-MM-dd HH:mm:ss";
    // The _, O and E flags are ignored, leaving the plain field.
    QTest::newRow("flags") << "%_d.%Om.%EY" << "d.MM.yyyy";
    // Literal text between fields is quoted, so its letters are not read as fields.
    QTest::newRow("letters quoted") << "%d de %B" << "dd' de 'MMMM";
    QTest::newRow("quote doubled") << "o'clock %-d" << "'o''clock 'd";
    // A directive with no picture equivalent is kept as quoted literal text, % included.
    QTest::newRow("unknown directive kept") << "%d %j" << "dd' %j'";
}

void TestWindowsPicture::pictureOfFormat() {
    QFETCH(QString, format);
    QFETCH(QString, picture);
    QCOMPARE(QString::fromStdString(regional::windowsPictureFromFormat(format.toStdString())), picture);
}

// What the POSIX half gives for the locales of the workstations the
// take-over is tested under (scripts/install-deps generates them).
void TestWindowsPicture::localeGivesPicture_data() {
    // The march column joins the full and abbreviated names with a space.
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("shortDate");
    QTest::addColumn<QString>("longTime");
    QTest::addColumn<QString>("march");   // full, then abbreviated
    QTest::newRow("ro-RO") << "ro_RO.UTF-8" << "dd.MM.yyyy" << "HH:mm:ss" << "martie mar";
    QTest::newRow("en-US") << "en_US.UTF-8" << "MM/dd/yyyy" << "hh:mm:ss tt" << "March Mar";
    QTest::newRow("en-GB") << "en_GB.UTF-8" << "dd/MM/yy" << "HH:mm:ss" << "March Mar";
    QTest::newRow("de-DE") << "de_DE.UTF-8" << "dd.MM.yyyy" << "HH:mm:ss" << QString::fromUtf8("M\u00e4rz M\u00e4r");
    QTest::newRow("fr-FR") << "fr_FR.UTF-8" << "dd/MM/yyyy" << "HH:mm:ss" << "mars mars";
    QTest::newRow("hu-HU") << "hu_HU.UTF-8" << "yyyy-MM-dd" << "HH:mm:ss" << QString::fromUtf8("m\u00e1rcius m\u00e1rc");
    QTest::newRow("bg-BG") << "bg_BG.UTF-8" << "d.MM.yyyy" << "H:mm:ss"
                           << QString::fromUtf8("\u043c\u0430\u0440\u0442 \u043c\u0430\u0440");
    QTest::newRow("nl-NL") << "nl_NL.UTF-8" << "dd-MM-yy" << "HH:mm:ss" << "maart mrt";
    // The C locale reads as an ISO date and a 24-hour time.
    QTest::newRow("C") << "C" << "yyyy-MM-dd" << "HH:mm:ss" << "March Mar";
}

void TestWindowsPicture::localeGivesPicture() {
#ifdef _WIN32
    // On Windows the whole body below is compiled out.
    QSKIP("the POSIX half; the Windows one is tested by tst_windows_platform");
#else
    QFETCH(QString, locale);
    const std::optional<regional::Settings> s = regional::fromLocale(locale.toStdString().c_str());
    // A locale that is not installed skips the row.
    if (!s) QSKIP("locale missing: run scripts/install-deps");
    QTEST(QString::fromStdString(regional::windowsPictureFromFormat(s->shortDateFormat)), "shortDate");
    QTEST(QString::fromStdString(regional::windowsPictureFromFormat(s->longTimeFormat)), "longTime");
    // The month arrays are indexed from zero, so index 2 is March.
    QTEST(QString::fromStdString(s->monthNames[2] + " " + s->abbreviatedMonthNames[2]), "march");
    // Every locale in the table must give 2049 as the two-digit-year maximum.
    QCOMPARE(s->twoDigitYearMax, 2049);
#endif
}

QTEST_APPLESS_MAIN(TestWindowsPicture)
#include "tst_windows_picture.moc"
