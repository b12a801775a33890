/*
 * A date editor: a line edit with a drop-down button that opens a popup calendar with "Azi" and
 * "Sterge" buttons. Typed text is read against the regional short date pattern. fieldsOf gives the
 * order of the day, month and year fields, parse splits the text into digit and letter runs and
 * assigns them to those fields, and format writes a date back in the same pattern. date_ holds the
 * committed date. The text is committed on editingFinished and before the popup opens. The
 * calendar, "Azi" and "Sterge" all go through setDate, which emits dateChanged only when the value
 * really changes.
 */
#include "dateedit/date_edit.h"

#include <QCalendarWidget>
#include <QLocale>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "regional/regional.h"

namespace dateedit {

namespace {

// Month is a number and MonthName a word. Year4 and Year2 differ only in the width expected when
// digits are typed without separators: four or two.
enum class Field { Day, Month, MonthName, Year4, Year2 };

// The day, month and year fields of a regional date pattern, in order.
std::vector<Field> fieldsOf(const std::string& pattern) {
    std::vector<Field> out;
    // The loop stops one short of the end, so a trailing lone '%' is ignored; for "%d.%m.%Y" it
    // yields Day, Month, Year4, and literal text between directives adds nothing.
    for (size_t i = 0; i + 1 < pattern.size(); ++i) {
        if (pattern[i] != '%') continue;
        char f = pattern[++i];
        // Flags and the E and O modifiers are skipped, so "%-d", "%_m" and "%Oy" still count as
        // their fields.
        while ((f == '-' || f == '_' || f == '0' || f == 'E' || f == 'O') && i + 1 < pattern.size())
            f = pattern[++i];
        switch (f) {
        case 'd':
        case 'e': out.push_back(Field::Day); break;
        case 'm': out.push_back(Field::Month); break;
        case 'b':
        case 'B':
        case 'h': out.push_back(Field::MonthName); break;
        case 'Y': out.push_back(Field::Year4); break;
        case 'y': out.push_back(Field::Year2); break;
        // %D expands to month, day and two-digit year, and %F to four-digit year, month and day.
        // Time or other directives add no field.
        case 'D':
            out.insert(out.end(), {Field::Month, Field::Day, Field::Year2});
            break;
        case 'F':
            out.insert(out.end(), {Field::Year4, Field::Month, Field::Day});
            break;
        default: break;
        }
    }
    return out;
}

// Returns the first month, in calendar order, whose regional full name starts with the word or
// whose first three letters begin the word, case-insensitive; 0 if none. Words under three letters
// never match. Year 2000, day 1 only carry the month into formatPattern.
int monthFromName(const QString& word, const regional::Settings& s) {
    const QString w = word.toLower();
    if (w.size() < 3) return 0;
    for (int m = 1; m <= 12; ++m) {
        const std::chrono::year_month_day ymd{std::chrono::year{2000},
                                              std::chrono::month{static_cast<unsigned>(m)},
                                              std::chrono::day{1}};
        const QString full = QString::fromStdString(regional::formatPattern("%B", ymd, 0, 0, 0, s)).toLower();
        if (full.startsWith(w) || w.startsWith(full.left(3))) return m;
    }
    return 0;
}

}  // namespace

// Fails with an invalid QDate and *ok false (ok may be null) on blank text or any text that does
// not fit the pattern.
QDate DateEdit::parse(const QString& text, bool* ok) {
    if (ok) *ok = false;
    const QString t = text.trimmed();
    if (t.isEmpty()) return {};
    const regional::Settings s = regional::current();
    const std::vector<Field> fields = fieldsOf(s.shortDateFormat);
    // The text in runs of digits and runs of letters.
    QStringList numbers;
    QStringList words;
    std::vector<bool> isWord;
    QString run;
    int kind = 0;   // 1 digits, 2 letters
    auto flush = [&] {
        if (run.isEmpty()) return;
        if (kind == 1) numbers << run; else words << run;
        isWord.push_back(kind == 2);
        run.clear();
    };
    for (QChar ch : t) {
        const int k = ch.isDigit() ? 1 : ch.isLetter() ? 2 : 0;
        if (k != kind) flush();
        kind = k;
        if (k != 0) run += ch;
    }
    flush();
    int day = 0, month = 0, year = 0;
    bool yearShort = false;
    const size_t numericFields = static_cast<size_t>(std::count_if(
        fields.begin(), fields.end(), [](Field f) { return f != Field::MonthName; }));
    // A single digit run is cut by field widths only when the pattern has three numeric fields.
    // With "%d.%m.%Y", "05032024" becomes 05, 03, 2024, and the 7 digits "5032024" fail.
    if (words.isEmpty() && numbers.size() == 1 && fields.size() == 3 && numericFields == 3) {
        // Digits without separators, in the pattern's widths.
        const QString digits = numbers.front();
        int total = 0;
        for (Field f : fields) total += f == Field::Year4 ? 4 : 2;
        if (digits.size() != total) return {};
        int pos = 0;
        numbers.clear();
        for (Field f : fields) {
            const int w = f == Field::Year4 ? 4 : 2;
            numbers << digits.mid(pos, w);
            pos += w;
        }
    }
    // Fields consume runs in pattern order. A MonthName field takes the next word if one is left,
    // otherwise the next number, so "5.3.2024" also fits a "%d %B %Y" pattern.
    qsizetype ni = 0, wi = 0;
    for (Field f : fields) {
        if (f == Field::MonthName) {
            if (wi < words.size()) {
                month = monthFromName(words[wi++], s);
            } else if (ni < numbers.size()) {
                month = numbers[ni++].toInt();
            } else {
                return {};
            }
            continue;
        }
        if (ni >= numbers.size()) return {};
        const QString& n = numbers[ni++];
        // A run longer than its field fails the text: "123" for a day, or "20245" for a year.
        if (n.size() > (f == Field::Year4 ? 4 : 2)) return {};
        switch (f) {
        case Field::Day: day = n.toInt(); break;
        case Field::Month: month = n.toInt(); break;
        case Field::Year4:
        case Field::Year2:
            year = n.toInt();
            // A year typed in one or two digits gets 2000 added even under a Year4 pattern: "24"
            // gives 2024, "5" gives 2005.
            yearShort = n.size() <= 2;
            break;
        case Field::MonthName: break;
        }
    }
    // Leftover runs, such as a time typed after the date, reject the text. So does a pattern with
    // no date fields.
    if (ni != numbers.size() || wi != words.size() || fields.empty()) return {};
    if (yearShort) year += 2000;
    // QDate rejects impossible values such as 31.02, or month 0 from an unmatched month name, so
    // range checks happen only here.
    const QDate d(year, month, day);
    if (!d.isValid()) return {};
    if (ok) *ok = true;
    return d;
}

// An invalid date formats as empty text. Otherwise the result uses the same regional pattern that
// parse reads.
QString DateEdit::format(const QDate& date) {
    if (!date.isValid()) return {};
    const std::chrono::year_month_day ymd{std::chrono::year{date.year()},
                                          std::chrono::month{static_cast<unsigned>(date.month())},
                                          std::chrono::day{static_cast<unsigned>(date.day())}};
    return QString::fromStdString(regional::formatDate(ymd, regional::current()));
}

DateEdit::DateEdit(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("dateText"));
    button_ = new QToolButton(this);
    button_->setObjectName(QStringLiteral("dateButton"));
    button_->setArrowType(Qt::DownArrow);
    // Focus stays in the line edit when the button is clicked, and the widget hands its own focus
    // to the edit.
    button_->setFocusPolicy(Qt::NoFocus);
    button_->setToolTip(QStringLiteral("Calendar"));
    layout->addWidget(edit_, 1);
    layout->addWidget(button_);
    setFocusProxy(edit_);
    setFocusPolicy(Qt::StrongFocus);

    // A Qt::Popup frame is closed by Qt when the user clicks outside it. Being a child, it is
    // destroyed with the editor.
    popup_ = new QFrame(this, Qt::Popup);
    popup_->setObjectName(QStringLiteral("datePopup"));
    popup_->setFrameShape(QFrame::StyledPanel);
    auto* pl = new QVBoxLayout(popup_);
    pl->setContentsMargins(2, 2, 2, 2);
    calendar_ = new QCalendarWidget(popup_);
    calendar_->setObjectName(QStringLiteral("calendar"));
    calendar_->setGridVisible(true);
    calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar_->setFirstDayOfWeek(Qt::Monday);
    // The calendar speaks Romanian beside "Azi" and "Sterge", whatever the
    // process locale: month names (ianuarie ... decembrie) and one letter per
    // day (L M M J V S D; the short names would carry diacritics).
    calendar_->setLocale(QLocale(QLocale::Romanian, QLocale::Romania));
    calendar_->setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
    pl->addWidget(calendar_);
    auto* buttons = new QHBoxLayout;
    auto* today = new QPushButton(QStringLiteral("Azi"), popup_);
    today->setObjectName(QStringLiteral("dateToday"));
    auto* clearButton = new QPushButton(QStringLiteral("Sterge"), popup_);
    clearButton->setObjectName(QStringLiteral("dateClear"));
    buttons->addStretch(1);
    buttons->addWidget(today);
    buttons->addWidget(clearButton);
    pl->addLayout(buttons);

    // The calendar click and activation, "Azi" and "Sterge" each hide the popup before setting the
    // date. An invalid QDate clears the date.
    connect(button_, &QToolButton::clicked, this, [this] { showPopup(); });
    connect(edit_, &QLineEdit::editingFinished, this, [this] { commitText(); });
    connect(calendar_, &QCalendarWidget::clicked, this, [this](QDate d) {
        hidePopup();
        setDate(d);
    });
    connect(calendar_, &QCalendarWidget::activated, this, [this](QDate d) {
        hidePopup();
        setDate(d);
    });
    connect(today, &QPushButton::clicked, this, [this] {
        hidePopup();
        setDate(QDate::currentDate());
    });
    connect(clearButton, &QPushButton::clicked, this, [this] {
        hidePopup();
        setDate(QDate());
    });
    // Catches F4, Alt+Down and Escape in the line edit before it handles them itself.
    edit_->installEventFilter(this);
}

DateEdit::~DateEdit() = default;

// Blank text is no date even if date_ is set. Text that parses counts before it is committed; text
// that does not parse falls back to the committed date.
QDate DateEdit::date() const {
    const QString t = edit_->text();
    if (t.trimmed().isEmpty()) return {};
    bool ok = false;
    const QDate typed = parse(t, &ok);
    return ok ? typed : date_;
}

void DateEdit::setDate(const QDate& date) {
    // Every invalid date becomes the same null QDate, so changes between invalid values are not
    // reported.
    const QDate d = date.isValid() ? date : QDate();
    const bool changed = d != date_;
    date_ = d;
    showDate();
    if (changed) emit dateChanged(date_);
}

QString DateEdit::text() const { return edit_->text(); }

// Redisplays the committed date in the new pattern; date_ itself is unchanged.
void DateEdit::regionalSettingsChanged() { showDate(); }

void DateEdit::showDate() {
    const QString t = format(date_);
    if (edit_->text() != t) edit_->setText(t);
}

// Blank text clears the date. Unparsable text is replaced by the display of the committed date
// rather than clearing it.
void DateEdit::commitText() {
    const QString t = edit_->text();
    if (t.trimmed().isEmpty()) {
        setDate(QDate());
        return;
    }
    bool ok = false;
    const QDate d = parse(t, &ok);
    if (ok)
        setDate(d);
    else
        showDate();   // not a date: the editor keeps its date
}

// Commits the typed text first, so the calendar opens on it, or on today when there is no date.
// The popup goes below the editor, or above it when it would pass the bottom of the screen's
// available area, and is moved left when it would pass the right edge.
void DateEdit::showPopup() {
    commitText();
    calendar_->setSelectedDate(date_.isValid() ? date_ : QDate::currentDate());
    popup_->adjustSize();
    QPoint at = mapToGlobal(QPoint(0, height()));
    if (const QScreen* screen = this->screen()) {
        const QRect avail = screen->availableGeometry();
        if (at.y() + popup_->height() > avail.bottom()) at.setY(mapToGlobal(QPoint(0, 0)).y() - popup_->height());
        if (at.x() + popup_->width() > avail.right()) at.setX(avail.right() - popup_->width());
    }
    popup_->move(at);
    popup_->show();
    calendar_->setFocus(Qt::PopupFocusReason);
}

void DateEdit::hidePopup() { popup_->hide(); }

bool DateEdit::isPopupVisible() const { return popup_->isVisible(); }

QSize DateEdit::sizeHint() const {
    const QSize e = edit_->sizeHint();
    return QSize(e.width() + button_->sizeHint().width(), e.height());
}

bool DateEdit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit_ && event->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_F4 || (k->key() == Qt::Key_Down && (k->modifiers() & Qt::AltModifier))) {
            showPopup();
            return true;
        }
        // Escape is consumed only when there is typed text to drop. Otherwise it passes on, for
        // example to a dialog.
        if (k->key() == Qt::Key_Escape && edit_->text() != format(date_)) {
            showDate();   // drops what was typed
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace dateedit
