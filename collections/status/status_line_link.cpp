/*
 * Makes a left click on the take-over status line choose the noted entry of the counts line. It
 * does this only while the window reports that the last take-over noted rows. NotesLink is an
 * event filter parented to the label, so it is deleted with the label.
 */
#include "collections/status/status_line_link.h"

#include "collections/status/collection_status_view.h"
#include "collections/u_fImportIncasariSameday.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QObject>

namespace collections {

namespace {

// Watches the line's left clicks; a child of the line.
class NotesLink : public QObject {
public:
    NotesLink(TfImportIncasariSameday& window, StatusSummary& counts)
        : QObject(window.LabelPreluare), window_(window), counts_(counts) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease && window_.takeoverNoted() &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            counts_.showNoted();
            // The release is consumed here. Other events, other buttons, and clicks while nothing
            // is noted pass on unchanged.
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TfImportIncasariSameday& window_;
    StatusSummary& counts_;
};

}  // namespace

void linkStatusLineToNotes(TfImportIncasariSameday& window, StatusSummary& counts) {
    window.LabelPreluare->installEventFilter(new NotesLink(window, counts));
}

}  // namespace collections
