// The error, information, warning and yes/no boxes and their replaceable presenter.
#include "ui/boxes.h"

#include "error/innermost.h"
#include "text/full_stop.h"
#include "ui/application.h"
#include "ui/plain_text.h"

#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

#include <utility>

namespace ui {

namespace {

// A function-local static, made empty at first use. While it is empty, present() and askYesNo()
// show the real QMessageBox.
MessagePresenter& presenterSlot() {
    static MessagePresenter p;
    return p;
}

QuestionAnswerer& answererSlot() {
    static QuestionAnswerer a;
    return a;
}

// The box is described first, so a presenter and the real box see the same caption, the same
// shownText text and the same owner.
void present(MessageBox::Kind kind, const QString& text) {
    MessageBox box;
    box.kind = kind;
    box.caption = applicationTitle();
    box.text = shownText(text);   // messages carry names and texts from outside
    box.owner = boxOwner();
    // A non-empty presenter takes the box over, and no Qt box is shown.
    if (const MessagePresenter& p = presenterSlot()) {
        p(box);
        return;
    }
    // Error maps to the stop icon and Warning to the warning icon; Information gets no icon.
    const QMessageBox::Icon icon = kind == MessageBox::Kind::Error     ? QMessageBox::Critical
                                   : kind == MessageBox::Kind::Warning ? QMessageBox::Warning
                                                                       : QMessageBox::NoIcon;
    QMessageBox m(icon, box.caption, box.text, QMessageBox::Ok, box.owner.data());
    // Plain text, so the message is never read as rich text or markup.
    m.setTextFormat(Qt::PlainText);
    m.setWindowModality(Qt::ApplicationModal);
    m.exec();
}

}  // namespace

QString withFullStop(const QString& message) {
    // Empty text is returned unchanged. Otherwise text::needsFullStop, given the last character,
    // decides whether a '.' is appended.
    if (message.isEmpty() || !text::needsFullStop(message.back().unicode())) return message;
    return message + QLatin1Char('.');
}

QString errorText(const std::exception& e) {
    return withFullStop(QString::fromStdString(wpv::innermostMessage(e)));
}

void showError(const std::exception& e) { present(MessageBox::Kind::Error, errorText(e)); }

void showError(std::exception_ptr e) {
    // A null exception_ptr shows no box.
    if (!e) return;
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        showError(ex);
    } catch (...) {
        // For an exception not derived from std::exception, the message comes from the pointer
        // itself. An empty message falls back to a fixed text.
        QString text = QString::fromStdString(wpv::innermostMessage(e));
        if (text.isEmpty()) text = QStringLiteral("Exceptie necunoscuta");
        present(MessageBox::Kind::Error, withFullStop(text));
    }
}

void showInfo(const QString& text) { present(MessageBox::Kind::Information, text); }

void showWarning(const QString& text) { present(MessageBox::Kind::Warning, text); }

bool askYesNo(const QString& text) {
    MessageBox box;
    box.kind = MessageBox::Kind::Question;
    box.caption = applicationTitle();
    box.text = shownText(text);
    box.owner = boxOwner();
    if (const MessagePresenter& p = presenterSlot()) {
        p(box);
        const QuestionAnswerer& answer = answererSlot();
        // With a presenter set, the answerer decides. Without an answerer the question counts as
        // "Nu" (false).
        return answer && answer(box);
    }
    QMessageBox m(QMessageBox::Question, box.caption, box.text, QMessageBox::Yes | QMessageBox::No,
                  box.owner.data());
    m.setTextFormat(Qt::PlainText);
    m.setWindowModality(Qt::ApplicationModal);
    m.button(QMessageBox::Yes)->setText(QStringLiteral("Da"));
    m.button(QMessageBox::No)->setText(QStringLiteral("Nu"));
    // "Nu" is both the default and the escape button, so Enter and Esc both answer no.
    m.setDefaultButton(QMessageBox::No);
    m.setEscapeButton(QMessageBox::No);
    return m.exec() == QMessageBox::Yes;
}

QuestionAnswerer setQuestionAnswerer(QuestionAnswerer answerer) {
    // Returns the previous answerer, so a test can put it back when it is done;
    // setMessagePresenter works the same way.
    return std::exchange(answererSlot(), std::move(answerer));
}

MessagePresenter setMessagePresenter(MessagePresenter presenter) {
    return std::exchange(presenterSlot(), std::move(presenter));
}

}  // namespace ui
