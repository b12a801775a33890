// Windows date and time pictures turned into format directives, checked by
// what they print for a date and a time that tell every field apart.
#include <QtTest>

#include <chrono>
#include <string>

#include "regional/regional.h"
#include "regional/windows_picture.h"

class TestWindowsPicture : public QObject {
    Q_OBJECT

private slots:
    void picture_data();
    void picture();
};

void TestWindowsPicture::picture_data() {
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("date");   // 2024-03-05
    QTest::addColumn<QString>("time");   // 14:05:09
    QTest::newRow("Romanian date") << "dd.MM.yyyy" << "05.03.2024" << "";
    QTest::newRow("US date") << "M/d/yyyy" << "3/5/2024" << "";
    QTest::newRow("British date") << "d/M/yyyy" << "5/3/2024" << "";
    QTest::newRow("ISO date") << "yyyy-MM-dd" << "2024-03-05" << "";
    QTest::newRow("two-digit year") << "dd/MM/yy" << "05/03/24" << "";
    QTest::newRow("month names") << "ddd d MMM, dddd MMMM" << "Tue 5 Mar, Tuesday March" << "";
    QTest::newRow("quoted text") << "d 'de' MMMM yyyy" << "5 de March 2024" << "";
    QTest::newRow("quote in quotes") << "'o''clock' d" << "o'clock 5" << "";
    QTest::newRow("era left out") << "dd.MM.yyyy gg" << "05.03.2024 " << "";
    QTest::newRow("percent is literal") << "d%M" << "5%3" << "";
    QTest::newRow("24-hour") << "HH:mm:ss" << "" << "14:05:09";
    QTest::newRow("24-hour unpadded") << "H:m:s" << "" << "14:5:9";
    QTest::newRow("12-hour") << "h:mm:ss tt" << "" << "2:05:09 PM";
    QTest::newRow("12-hour padded") << "hh:mm:ss t" << "" << "02:05:09 PM";
    QTest::newRow("dots") << "H.mm.ss" << "" << "14.05.09";
}

void TestWindowsPicture::picture() {
    QFETCH(QString, picture);
    QFETCH(QString, date);
    QFETCH(QString, time);
    regional::Settings s;
    const std::string format = regional::formatFromWindowsPicture(picture.toStdString());
    s.shortDateFormat = format;
    s.longTimeFormat = format;
    using namespace std::chrono;
    if (!date.isEmpty())
        QCOMPARE(QString::fromStdString(regional::formatDate(year_month_day{year{2024}, March, day{5}}, s)), date);
    if (!time.isEmpty())
        QCOMPARE(QString::fromStdString(regional::formatTime(14, 5, 9, s)), time);
}

QTEST_APPLESS_MAIN(TestWindowsPicture)
#include "tst_windows_picture.moc"
