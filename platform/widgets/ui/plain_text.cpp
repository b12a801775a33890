/*
 * Marks each character that would hide or reorder nearby text with its code in brackets, for
 * display. plainToolTip runs shownText first, then escapes it only when Qt would take it for
 * markup.
 */
#include "ui/plain_text.h"

#include <QTextDocument>

namespace ui {

namespace {

bool hidesOrReorders(char16_t c) {
    if (c < 0x20) return c != u'\t' && c != u'\n' && c != u'\r';
    if (c >= 0x7F && c <= 0x9F) return true;
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x206F);
}

}  // namespace

QString shownText(const QString& text) {
    // Finds the first such character; text with none returns unchanged, and the clean prefix is
    // copied whole.
    qsizetype i = 0;
    while (i < text.size() && !hidesOrReorders(text.at(i).unicode())) ++i;
    if (i == text.size()) return text;
    QString out = text.first(i);
    for (; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        // 0x1B gives "[U+001B]": four hex digits, zero-padded, upper-cased.
        if (hidesOrReorders(c))
            out += QStringLiteral("[U+%1]").arg(static_cast<uint>(c), 4, 16, QLatin1Char('0')).toUpper();
        else
            out += text.at(i);
    }
    return out;
}

QString plainToolTip(const QString& text) {
    const QString shown = shownText(text);
    if (!Qt::mightBeRichText(shown)) return shown;
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + shown.toHtmlEscaped() + QStringLiteral("</p>");
}

}  // namespace ui
