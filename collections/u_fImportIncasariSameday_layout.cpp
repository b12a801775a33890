// The collections window below its design's size (down to 640 x 480): every
// control stays visible and usable.
//
// - The buttons right of the title and of the search group keep their design
//   places while they fit beside each other ("Export Excel" against the right
//   edge); when the window is too narrow for that, they flow in the order of
//   their design rows into as many rows as they need, right of the search
//   group, and the grid starts under the last row.
// - The inspection panel keeps its 271 pixels while the log view keeps room
//   for its grid; a lower window takes from the panel first, down to a
//   minimum that still shows some rows of the workbook.
// - "Incepand cu data awb" keeps a gap to the date box in any face: a wider
//   face than the design's (as under Wine) sets its letters closer, and one
//   wider still moves the date box and "Cauta" right, the group growing.
#include "collections/u_fImportIncasariSameday.h"

#include "dateedit/date_edit.h"
#include "grid/data_grid.h"

#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace {

// At 96 dpi.
constexpr int kPanel1Design = 271;
constexpr int kPanel1Least = 140;
// What the log view keeps before the panel gives up room: the top rows and a
// grid with some rows.
constexpr int kPanel2Least = 400;
constexpr int kRightGap = 8;
constexpr int kGap = 8;
constexpr int kFirstRowTop = 8;
constexpr int kSecondRowTop = 46;
constexpr int kRowPitch = 31;
constexpr int kGridTop = 82;
constexpr int kLeastLabelWidth = 120;
// The search group's design, and the least gap after its label.
constexpr QRect kGroupPlace(8, 31, 309, 45);
constexpr QRect kLabelPlace(7, 19, 116, 15);
constexpr QRect kDatePlace(127, 16, 89, 23);
constexpr QRect kSearchPlace(222, 15, 75, 25);
constexpr int kLabelGap = 5;
constexpr int kLeastGap = 2;

}  // namespace

void TfImportIncasariSameday::keepLayoutBelowDesign() {
    installEventFilter(this);
    Label7->installEventFilter(this);
    fitSearchRow();
    for (QObject* child : Panel2->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (w == nullptr || w == Label3 || w == GroupBox1 || w == cxGrid1 || w == LabelPreluare) continue;
        topPlaces_.push_back({w, w->geometry()});
        w->installEventFilter(this);
    }
    std::stable_sort(topPlaces_.begin(), topPlaces_.end(), [](const TopPlace& a, const TopPlace& b) {
        return a.design.y() != b.design.y() ? a.design.y() < b.design.y() : a.design.x() < b.design.x();
    });
}

bool TfImportIncasariSameday::layoutEvent(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == this && type == QEvent::Resize) {
        const int room = height() - scaled(kPanel2Least);
        Panel1->setFixedHeight(std::clamp(room, scaled(kPanel1Least), scaled(kPanel1Design)));
        return true;
    }
    if (watched == Label7 && type == QEvent::FontChange) {
        // Once the label has taken the font in (its size hint follows it).
        QMetaObject::invokeMethod(
            this,
            [this] {
                fitSearchRow();
                layOutTop();
            },
            Qt::QueuedConnection);
        return true;
    }
    if ((type == QEvent::ShowToParent || type == QEvent::HideToParent) && watched != Panel1 && watched != Panel2 &&
        watched != this) {
        for (const TopPlace& p : topPlaces_)
            if (p.widget == watched) {
                layOutTop();
                placeStatusLine();
                return true;
            }
    }
    return false;
}

// The label's caption closer set (down to a pixel less between letters) when
// the face at hand is wider than the design's; beyond that the date box and
// "Cauta" move right.
void TfImportIncasariSameday::fitSearchRow() {
    static bool fitting = false;   // setting the label's font comes back here
    if (fitting) return;
    fitting = true;
    QRect label(scaled(kLabelPlace.x()), scaled(kLabelPlace.y()), scaled(kLabelPlace.width()),
                scaled(kLabelPlace.height()));
    QRect date(scaled(kDatePlace.x()), scaled(kDatePlace.y()), scaled(kDatePlace.width()), scaled(kDatePlace.height()));
    QRect search(scaled(kSearchPlace.x()), scaled(kSearchPlace.y()), scaled(kSearchPlace.width()),
                 scaled(kSearchPlace.height()));
    QRect group(scaled(kGroupPlace.x()), scaled(kGroupPlace.y()), scaled(kGroupPlace.width()),
                scaled(kGroupPlace.height()));
    // The letters closer by a quarter pixel at a time, at most by one: the
    // label's margins counted (the face may round a fraction away).
    // The font is set only when it changes: setting it again would come
    // back here through the label's events, without end.
    const QString caption = Label7->text();
    QFont font = Label7->font();
    const int margins = Label7->sizeHint().width() - QFontMetrics(font).horizontalAdvance(caption);
    const int room = date.x() - scaled(kLabelGap) - label.x();
    for (double spacing = 0; spacing >= -1.0; spacing -= 0.25) {
        font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
        if (QFontMetrics(font).horizontalAdvance(caption) + margins <= room) break;
    }
    if (font != Label7->font()) Label7->setFont(font);
    const QSize need = Label7->sizeHint();
    // The design's places stay while the label leaves at least kLeastGap
    // (a face a little wider than the design's, as Wine's); beyond that the
    // date box and "Cauta" make the whole gap.
    if (const int over = label.x() + need.width() + scaled(kLabelGap) - date.x();
        over > 0 && label.x() + need.width() + scaled(kLeastGap) > date.x()) {
        date.translate(over, 0);
        search.translate(over, 0);
        group.setWidth(group.width() + over);
    }
    label.setWidth(std::max(label.width(), need.width()));
    label.setRight(std::min(label.right(), date.left() - 2));
    label.setHeight(std::max(label.height(), need.height()));
    Label7->setGeometry(label);
    cxDateEditDataIncep->setGeometry(date);
    ButtonCauta->setGeometry(search);
    GroupBox1->setGeometry(group);
    fitting = false;
}

// The design places when every shown control fits there; otherwise the flow.
void TfImportIncasariSameday::layOutTop() {
    const int width = Panel2->width();
    const int right = width - scaled(kRightGap);
    std::vector<QRect> places;
    bool fits = true;
    for (const TopPlace& p : topPlaces_) {
        QRect r = p.design;
        if (p.widget == ButtonExportExcel) r.moveRight(right - 1);
        places.push_back(r);
    }
    // A label (the progress line) gives up its width to the next control on its row.
    for (size_t i = 0; i < places.size(); ++i) {
        if (!qobject_cast<QLabel*>(topPlaces_[i].widget.data())) continue;
        int limit = right;
        for (size_t j = 0; j < places.size(); ++j)
            if (j != i && !topPlaces_[j].widget->isHidden() && places[j].intersects(places[i]) &&
                places[j].x() > places[i].x())
                limit = std::min(limit, places[j].x() - scaled(kGap));
        places[i].setRight(std::min(places[i].right(), limit - 1));
        if (!topPlaces_[i].widget->isHidden() && places[i].width() < scaled(kLeastLabelWidth)) fits = false;
    }
    const QRect left = Label3->geometry().united(GroupBox1->geometry());
    for (size_t i = 0; i < places.size() && fits; ++i) {
        if (topPlaces_[i].widget->isHidden()) continue;
        if (places[i].right() >= right || places[i].intersects(left)) fits = false;
        for (size_t j = i + 1; j < places.size() && fits; ++j)
            if (!topPlaces_[j].widget->isHidden() && places[i].intersects(places[j])) fits = false;
    }
    const int top = fits ? scaled(kGridTop) : flowTop(places, left.right() + 1 + scaled(14), right);
    for (size_t i = 0; i < places.size(); ++i) topPlaces_[i].widget->setGeometry(places[i]);
    QRect grid = cxGrid1->geometry();
    grid.setTop(top);
    cxGrid1->setGeometry(grid);
}

// The shown controls in rows from `from` to `right`; a row below the search
// group starts at the window's left margin. Returns the top of the grid under
// them.
int TfImportIncasariSameday::flowTop(std::vector<QRect>& places, int from, int right) const {
    const int margin = scaled(kGroupPlace.x());
    const int belowGroup = GroupBox1->geometry().bottom() + 1;
    auto isLabel = [this](size_t i) { return qobject_cast<QLabel*>(topPlaces_[i].widget.data()) != nullptr; };
    auto rowLeft = [&](int top) { return top >= belowGroup ? margin : from; };
    int rowTop = scaled(kFirstRowTop);
    int row = 0;
    int x = rowLeft(rowTop);
    int bottom = rowTop;
    for (size_t i = 0; i < places.size(); ++i) {
        if (topPlaces_[i].widget->isHidden()) continue;
        QRect& r = places[i];
        const int least = isLabel(i) ? scaled(kLeastLabelWidth) : r.width();
        // To the next row while it does not fit (beside the search group, a
        // control too wide for the room there goes below it).
        while ((x > rowLeft(rowTop) || rowTop < belowGroup) && x + least > right) {
            rowTop += row == 0 ? scaled(kSecondRowTop - kFirstRowTop) : scaled(kRowPitch);
            ++row;
            x = rowLeft(rowTop);
        }
        int width = r.width();
        if (isLabel(i)) {
            // Room for the controls after it on the row, when they fit there.
            int reserve = 0;
            for (size_t j = i + 1; j < places.size(); ++j)
                if (!topPlaces_[j].widget->isHidden() && !isLabel(j)) reserve += places[j].width() + scaled(kGap);
            const int rest = right - x - reserve >= least ? right - x - reserve : right - x;
            width = std::min(topPlaces_[i].design.width(), rest);
        }
        r = QRect(x, rowTop + (isLabel(i) ? scaled(4) : 0), width, r.height());
        x += width + scaled(kGap);
        bottom = std::max(bottom, rowTop + scaled(25));
    }
    return std::max(scaled(kGridTop), bottom + scaled(6));
}
