// The pieces that the windows' designs are built of: the design font, panels,
// buttons, labels that fit their captions, the button-face background.
#pragma once

#include <QFont>
#include <QRect>
#include <QString>

class QFrame;
class QLabel;
class QPushButton;
class QWidget;

namespace ui {

// The font of a design by family name, in points. Where the family is
// missing, faces of about its widths come before the platform's default sans
// serif (for Segoe UI: Selawik, Arial, Liberation Sans, Nimbus Sans), so
// that captions fit their places.
QFont designFont(const QString& family, int points, bool bold = false);

// A panel: a frame named `name`, without a bevel or with a raised one.
enum class Bevel { None, Raised };
QFrame* panel(QWidget* parent, const char* name, Bevel bevel = Bevel::None);

// A push button at `place` (pixels, as the caller has scaled them) that does
// not become the default button when it takes the focus.
QPushButton* button(QWidget* parent, const char* name, const QString& caption, QRect place);

// A label keeps its designed place and grows, right and down, when its
// caption needs more room in the font at hand.
void fitCaption(QLabel* label);

// The window's background takes the button-face colour.
void useButtonFace(QWidget* window);

// Called for a top-level window just before it is shown: a window larger
// than the work area of its screen (QScreen::availableGeometry, the screen
// without the taskbar), frame included, is made as large as the work area
// allows and placed at its top left, so that no part of it (the status line
// at its bottom, say) lies under the taskbar or beyond the screen; its
// layout and anchors then place the controls in the room there is. A window
// that fits keeps its size (at 100 % the design's) and its place; one that
// was placed partly off the work area is moved onto it.
void fitToScreen(QWidget* window);

}  // namespace ui
