// The error, information and warning boxes and their replaceable presenter.
#include "ui/boxes.h"

#include "error/innermost.h"
#include "text/full_stop.h"
#include "ui/application.h"
#include "ui/plain_text.h"

#include <QMessageBox>
#include <QWidget>

#include <utility>

namespace ui {

namespace {

MessagePresenter& presenterSlot() {
    static MessagePresenter p;
    return p;
}

void present(MessageBox::Kind kind, const QString& text) {
    MessageBox box;
    box.kind = kind;
    box.caption = applicationTitle();
    box.text = shownText(text);   // messages carry names and texts from outside
    box.owner = boxOwner();
    if (const MessagePresenter& p = presenterSlot()) {
        p(box);
        return;
    }
    const QMessageBox::Icon icon = kind == MessageBox::Kind::Error     ? QMessageBox::Critical
                                   : kind == MessageBox::Kind::Warning ? QMessageBox::Warning
                                                                       : QMessageBox::NoIcon;
    QMessageBox m(icon, box.caption, box.text, QMessageBox::Ok, box.owner.data());
    m.setTextFormat(Qt::PlainText);
    m.setWindowModality(Qt::ApplicationModal);
    m.exec();
}

}  // namespace

QString withFullStop(const QString& message) {
    if (message.isEmpty() || !text::needsFullStop(message.back().unicode())) return message;
    return message + QLatin1Char('.');
}

QString errorText(const std::exception& e) {
    return withFullStop(QString::fromStdString(wpv::innermostMessage(e)));
}

void showError(const std::exception& e) { present(MessageBox::Kind::Error, errorText(e)); }

void showError(std::exception_ptr e) {
    if (!e) return;
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        showError(ex);
    } catch (...) {
        QString text = QString::fromStdString(wpv::innermostMessage(e));
        if (text.isEmpty()) text = QStringLiteral("Exceptie necunoscuta");
        present(MessageBox::Kind::Error, withFullStop(text));
    }
}

void showInfo(const QString& text) { present(MessageBox::Kind::Information, text); }

void showWarning(const QString& text) { present(MessageBox::Kind::Warning, text); }

MessagePresenter setMessagePresenter(MessagePresenter presenter) {
    return std::exchange(presenterSlot(), std::move(presenter));
}

}  // namespace ui
