// The message boxes: the error box (the default error display), the
// information, warning and yes/no boxes, and the presenter that tests replace to
// answer them; the program itself shows the real Qt boxes.
#pragma once

#include <QPointer>
#include <QString>

#include <exception>
#include <functional>

class QWidget;

namespace ui {

// A text that is not empty and whose last character has a code above that of
// the full stop (46) gets a full stop appended (text/full_stop.h).
QString withFullStop(const QString& text);

// The full text of the error box for an exception: its innermost message
// (wpv::innermostMessage, UTF-8) with a full stop.
QString errorText(const std::exception& e);

// Shows the error box: text errorText(e), caption applicationTitle(), stop
// icon, one OK button, owned by boxOwner(), modal. Returns when it is closed.
void showError(const std::exception& e);
void showError(std::exception_ptr e);

// Shows an information box: text as given, caption applicationTitle(), no
// icon, one OK button, owned by boxOwner(), modal.
void showInfo(const QString& text);

// Shows a warning box: as showInfo, with the warning icon. For an action
// that did its work but not all of it well.
void showWarning(const QString& text);

// Shows a question box: text as given, caption applicationTitle(), the
// question icon, the buttons "Da" and "Nu" ("Nu" the default, as Esc),
// owned by boxOwner(), modal. Returns true for "Da".
bool askYesNo(const QString& text);

// What a box shows; handed to the presenter. Its text is shown as text, never
// as markup, with the characters that would reorder it shown by their codes
// (ui::shownText): messages carry file names, server texts and user names.
struct MessageBox {
    enum class Kind { Error, Information, Warning, Question };
    Kind kind = Kind::Error;
    QString caption;
    QString text;
    QPointer<QWidget> owner;
};
using MessagePresenter = std::function<void(const MessageBox&)>;

// Replaces how boxes are shown (tests record them instead). An empty presenter
// restores the real QMessageBox. Returns the previous presenter. A question
// shown so is answered by the answerer below, or "Nu" without one.
MessagePresenter setMessagePresenter(MessagePresenter presenter);
// Answers the questions that a presenter set above shows (tests answer for the
// user). Returns the previous answerer.
using QuestionAnswerer = std::function<bool(const MessageBox&)>;
QuestionAnswerer setQuestionAnswerer(QuestionAnswerer answerer);

}  // namespace ui
