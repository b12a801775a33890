// The pieces that the windows' designs are built of: the design sizes (pixels
// at 96 dpi) on the display, the design fonts, panels, buttons, group boxes,
// labels that fit their captions, the button-face background, and the
// places of windows and controls.
#pragma once

#include <QFont>
#include <QRect>
#include <QString>

class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QWidget;

namespace ui {

// A design's sizes are pixels at 96 dpi; these give a length, or a place, on
// the display of `widget` (its logical dpi).
int scaled(const QWidget* widget, int designPixels);
QRect scaled(const QWidget* widget, QRect design);

// The designs ask for Segoe UI (main and collections windows), Tahoma (login
// window) and MS Sans Serif (the grid). Where the system lacks a face, the
// program brings one of the same metrics, so every window has the designed
// widths on every machine: Tahoma and MS Sans Serif from the faces of
// Debian's fonts-wine (in /usr/share/wine/fonts, a folder fontconfig does not
// list), Segoe UI as Liberation Sans (fonts-liberation2: Arial's metrics,
// within a pixel of the designed caption widths). Done once; the windows keep
// asking for the designed names.
void loadDesignFonts();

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

// A group box as the designs draw it: the frame starts half a caption line
// below the box's top and the caption sits on the frame's top edge, so the
// controls placed from the top (designed in the box's own coordinates) lie
// inside the frame. Qt's own style puts the frame under the caption line.
void designGroupBox(QGroupBox* box);

// A label keeps its designed place and grows, right and down, when its
// caption needs more room in the font at hand.
void fitCaption(QLabel* label);

// The window's background takes the button-face colour.
void useButtonFace(QWidget* window);

// Keeps a child widget at its present distance from its parent's right edge
// (and top) as the parent or the widget itself is resized. designParentWidth
// is the parent's width for which the widget's present place was designed.
void anchorTopRight(QWidget* widget, int designParentWidth);

// Makes a window of the program one that belongs to its parent, the main
// window, the way every platform understands it: a dialog-type window (with
// title, system menu, minimise, maximise and close buttons) transient for the
// parent. It stays above the main window and has no taskbar entry of its own.
// (A plain Qt::Window with a parent is owned on Windows, but X11 gets no
// WM_TRANSIENT_FOR for it, and a click on the main window covers it.)
void makeOwnedWindow(QWidget* window);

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
