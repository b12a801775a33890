// Text that comes from a report, the database or a user, as the windows show
// it: as text, never as markup, and in the order it was written.
//
// Labels show it with Qt::PlainText and boxes likewise; a tooltip has no
// format of its own (Qt takes it for rich text when Qt::mightBeRichText says
// so), so it is handed over through plainToolTip.
#pragma once

#include <QString>

namespace ui {

// The text with every character that would reorder or hide what is around it
// shown by its code in brackets ("[U+202E]"): the bidirectional controls
// (U+061C, U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069), the
// deprecated format characters U+206A to U+206F, and the control characters
// but tab, line feed and carriage return (U+0000 to U+001F, U+007F to U+009F).
// A file name "factura<U+202E>slx.exe" reads "factura[U+202E]slx.exe", not
// "facturaexe.xls". Text without such a character comes back as it is.
QString shownText(const QString& text);

// A tooltip that Qt shows as shownText(text), whatever the text holds: a text
// that Qt would take for rich text is handed over escaped, in a paragraph
// that keeps its white space and line breaks; any other as it is.
QString plainToolTip(const QString& text);

}  // namespace ui
