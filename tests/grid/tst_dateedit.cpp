// The date editor: regional short date in and out, the calendar, the empty state.
#include <QCalendarWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

#include "dateedit/date_edit.h"
#include "regional/regional.h"
#include "support/romanian_regional.h"

namespace {

// These are the Romanian settings without digit grouping, with only the short date pattern
// replaced. Patterns use fields such as %d, %m and %Y.
regional::Settings withShortDate(const char* pattern) {
    regional::Settings s = testsupport::romanianSettings(testsupport::Grouping::None);
    s.shortDateFormat = pattern;
    return s;
}

}  // namespace

class TestDateEdit : public QObject {
    Q_OBJECT

private slots:
    // init runs before every test function, so each one starts from day.month.year even after a
    // data row set another pattern. cleanupTestCase removes the override after the last test.
    void init() { regional::setOverride(withShortDate("%d.%m.%Y")); }
    void cleanupTestCase() { regional::setOverride(std::nullopt); }

    // Under any process locale (the tests run under C) the calendar names
    // its months in Romanian, beside "Azi" and "Sterge", with one letter a day.
    void calendarSpeaksRomanian_data() {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("month");
        QTest::newRow("January") << QDate(2024, 1, 15) << "ianuarie";
        QTest::newRow("March") << QDate(2024, 3, 5) << "martie";
        QTest::newRow("December") << QDate(2025, 12, 31) << "decembrie";
    }
    void calendarSpeaksRomanian() {
        QFETCH(QDate, date);
        QFETCH(QString, month);
        // The default locale is set to C, so the Romanian names cannot come from the process
        // locale; the editor has to give the calendar its locale itself.
        QLocale::setDefault(QLocale::c());
        dateedit::DateEdit edit;
        edit.setDate(date);
        QCalendarWidget* cal = edit.calendar();
        cal->setCurrentPage(date.year(), date.month());
        // The month button is found by the object name Qt gives it inside QCalendarWidget.
        auto* monthButton = cal->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
        QVERIFY(monthButton != nullptr);
        QCOMPARE(monthButton->text(), month);
        // Qt numbers days from 1 for Monday, so the narrow Monday must be L.
        QCOMPARE(cal->locale().dayName(1, QLocale::NarrowFormat), QStringLiteral("L"));
        QCOMPARE(cal->horizontalHeaderFormat(), QCalendarWidget::SingleLetterDayNames);
        // Every narrow day name must consist of ASCII characters only.
        for (int d = 1; d <= 7; ++d) {
            const QString name = cal->locale().dayName(d, QLocale::NarrowFormat);
            for (const QChar ch : name) QVERIFY2(ch.unicode() < 128, qPrintable(name));
        }
    }

    // Field order comes from the pattern, and / and - are accepted as separators, as are
    // surrounding spaces. Digits alone work when their count fits the fields (05032024 is 2+2+4,
    // while 0503202 has seven digits). A two-digit year of 24 is read as 2024.
    void parse_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("expected");   // null: not a date
        QTest::newRow("day.month.year") << "%d.%m.%Y" << "05.03.2024" << QDate(2024, 3, 5);
        QTest::newRow("without leading zeros") << "%d.%m.%Y" << "5.3.2024" << QDate(2024, 3, 5);
        QTest::newRow("digits only") << "%d.%m.%Y" << "05032024" << QDate(2024, 3, 5);
        QTest::newRow("two-digit year") << "%d.%m.%Y" << "5.3.24" << QDate(2024, 3, 5);
        QTest::newRow("other separators") << "%d.%m.%Y" << " 5/3-2024 " << QDate(2024, 3, 5);
        // 30 February does not exist and fails, while 29 February 2024 falls in a leap year and
        // passes.
        QTest::newRow("no such day") << "%d.%m.%Y" << "30.02.2024" << QDate();
        QTest::newRow("leap day") << "%d.%m.%Y" << "29.02.2024" << QDate(2024, 2, 29);
        QTest::newRow("a field missing") << "%d.%m.%Y" << "05.03" << QDate();
        QTest::newRow("a field too many") << "%d.%m.%Y" << "05.03.2024.1" << QDate();
        QTest::newRow("letters") << "%d.%m.%Y" << "azi" << QDate();
        QTest::newRow("wrong digit count") << "%d.%m.%Y" << "0503202" << QDate();
        QTest::newRow("year first") << "%Y-%m-%d" << "2024-03-05" << QDate(2024, 3, 5);
        QTest::newRow("month first") << "%m/%d/%Y" << "3/5/2024" << QDate(2024, 3, 5);
        // The month name field accepts the English abbreviation Mar.
        QTest::newRow("month name") << "%d %b %Y" << "5 Mar 2024" << QDate(2024, 3, 5);
        QTest::newRow("ISO shorthand") << "%F" << "2024-12-31" << QDate(2024, 12, 31);
    }
    void parse() {
        QFETCH(QString, pattern);
        QFETCH(QString, text);
        QFETCH(QDate, expected);
        // The pattern is set per row; toLatin1 is enough for these ASCII patterns.
        regional::setOverride(withShortDate(pattern.toLatin1().constData()));
        bool ok = false;
        QCOMPARE(dateedit::DateEdit::parse(text, &ok), expected);
        // ok must agree with the result: it is true exactly when a valid date came back.
        QCOMPARE(ok, expected.isValid());
        if (expected.isValid()) {
            // What the editor shows reads back as the same date.
            QCOMPARE(dateedit::DateEdit::parse(dateedit::DateEdit::format(expected)), expected);
        }
    }

    void showsTheRegionalShortDate_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("shown");
        // 1 February 2025 has a day and month that differ, so swapped fields would show; %y gives
        // 25.
        QTest::newRow("day first") << "%d.%m.%Y" << "01.02.2025";
        QTest::newRow("ISO") << "%Y-%m-%d" << "2025-02-01";
        QTest::newRow("month first, short year") << "%m/%d/%y" << "02/01/25";
    }
    void showsTheRegionalShortDate() {
        QFETCH(QString, pattern);
        QFETCH(QString, shown);
        regional::setOverride(withShortDate(pattern.toLatin1().constData()));
        dateedit::DateEdit e;
        e.setDate(QDate(2025, 2, 1));
        QCOMPARE(e.text(), shown);
        QCOMPARE(e.date(), QDate(2025, 2, 1));
        QVERIFY(!e.isEmpty());
    }

    void userEmptiesTheEditor() {
        dateedit::DateEdit e;
        e.setDate(QDate(2024, 1, 31));
        e.show();
        // The editor is shown and its line edit focused, so the key clicks go through the real
        // editing path.
        QVERIFY(QTest::qWaitForWindowExposed(&e));
        QSignalSpy changed(&e, &dateedit::DateEdit::dateChanged);
        QLineEdit* line = e.lineEdit();
        line->setFocus();
        line->selectAll();
        // Backspace over the selected text empties it, and the date is already null before Return.
        QTest::keyClick(line, Qt::Key_Backspace);
        // Already empty while typing, and after the editing ends.
        QVERIFY(e.date().isNull());
        QTest::keyClick(line, Qt::Key_Return);
        QVERIFY(e.isEmpty());
        QVERIFY(e.date().isNull());
        QCOMPARE(e.text(), QString());
        // Emptying emits dateChanged exactly once, with a null date, across both the Backspace and
        // the Return.
        QCOMPARE(changed.count(), 1);
        QVERIFY(changed.first().first().toDate().isNull());
        // A date typed back in is taken.
        QTest::keyClicks(line, "2.2.2024");
        QTest::keyClick(line, Qt::Key_Return);
        QCOMPARE(e.date(), QDate(2024, 2, 2));
        // After Return the text is rewritten in the regional format with leading zeros.
        QCOMPARE(e.text(), QStringLiteral("02.02.2024"));
        QCOMPARE(changed.count(), 2);
    }

    void textThatIsNoDateIsNotTaken() {
        dateedit::DateEdit e;
        e.setDate(QDate(2024, 1, 31));
        e.show();
        QVERIFY(QTest::qWaitForWindowExposed(&e));
        QLineEdit* line = e.lineEdit();
        line->setFocus();
        line->selectAll();
        // Month 13 is typed. The date keeps its old value while typing, and Return puts back the
        // text of the last valid date.
        QTest::keyClicks(line, "31.13.2024");
        QCOMPARE(e.date(), QDate(2024, 1, 31));
        QTest::keyClick(line, Qt::Key_Return);
        QCOMPARE(e.text(), QStringLiteral("31.01.2024"));
        QCOMPARE(e.date(), QDate(2024, 1, 31));
        // Escape drops what was typed.
        line->selectAll();
        QTest::keyClicks(line, "1.1.2020");
        // Escape puts the text back to the last accepted date.
        QTest::keyClick(line, Qt::Key_Escape);
        QCOMPARE(e.text(), QStringLiteral("31.01.2024"));
    }

    void setDateWithNullEmpties() {
        dateedit::DateEdit e;
        e.setDate(QDate(2024, 5, 6));
        QSignalSpy changed(&e, &dateedit::DateEdit::dateChanged);
        e.setDate(QDate());
        QVERIFY(e.isEmpty());
        QCOMPARE(e.text(), QString());
        // A null or an invalid date both empty the editor. The spy counts one change, so the
        // second call on an already empty editor emits nothing.
        e.setDate(QDate(2024, 13, 1));   // invalid: empty too
        QVERIFY(e.isEmpty());
        QCOMPARE(changed.count(), 1);
    }

    void calendarPopup() {
        dateedit::DateEdit e;
        e.setDate(QDate(2024, 3, 1));
        e.show();
        QVERIFY(QTest::qWaitForWindowExposed(&e));
        // The calendar, clear and today buttons are found by their object names dateButton,
        // dateClear and dateToday, so those names must stay.
        auto* button = e.findChild<QToolButton*>(QStringLiteral("dateButton"));
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(e.isPopupVisible());
        // Opening the calendar selects the editor's current date.
        QCOMPARE(e.calendar()->selectedDate(), QDate(2024, 3, 1));
        // Picking a day takes it and closes the calendar.
        emit e.calendar()->clicked(QDate(2024, 3, 15));
        QVERIFY(!e.isPopupVisible());
        QCOMPARE(e.date(), QDate(2024, 3, 15));
        // "Sterge" empties, "Azi" gives today.
        e.showPopup();
        QTest::mouseClick(e.findChild<QPushButton*>(QStringLiteral("dateClear")), Qt::LeftButton);
        QVERIFY(e.isEmpty());
        QVERIFY(!e.isPopupVisible());
        e.showPopup();
        // After clearing, the calendar opens on today because the editor holds no date.
        QCOMPARE(e.calendar()->selectedDate(), QDate::currentDate());
        QTest::mouseClick(e.findChild<QPushButton*>(QStringLiteral("dateToday")), Qt::LeftButton);
        QCOMPARE(e.date(), QDate::currentDate());
        // F4 opens it from the keyboard.
        e.lineEdit()->setFocus();
        QTest::keyClick(e.lineEdit(), Qt::Key_F4);
        QVERIFY(e.isPopupVisible());
        // Closing the popup keeps it from staying open after the test ends.
        e.hidePopup();
    }
};

// A full application object is needed for the widgets these tests show.
QTEST_MAIN(TestDateEdit)
#include "tst_dateedit.moc"
