// Texts from outside (a report's cell, a note, a user or file name) that a
// window must show as themselves: markup, entities, a huge image, a right-
// to-left override and other characters that reorder or hide text. One table
// for every place that shows such text; `shown` is what a person must read.
#pragma once

#include <QString>
#include <QTextDocument>
#include <QtTest>

namespace hostile {

// Adds the columns "text" (as it comes) and "shown" (as it must read) and a
// row per hostile value, for a test's _data function.
inline void addTexts() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    const auto row = [](const char* name, const QString& text, const QString& shown) {
        QTest::newRow(name) << text << shown;
    };
    row("plain", QStringLiteral("Ion Popescu"), QStringLiteral("Ion Popescu"));
    row("bold", QStringLiteral("<b>Ion</b> Pop"), QStringLiteral("<b>Ion</b> Pop"));
    row("font after text", QStringLiteral("Nota: <font color=red size=7>URGENT</font>"),
        QStringLiteral("Nota: <font color=red size=7>URGENT</font>"));
    row("local image", QStringLiteral("<img src=\"file:///etc/hostname\">"),
        QStringLiteral("<img src=\"file:///etc/hostname\">"));
    row("huge image", QStringLiteral("<img src=\"x\" width=\"30000\" height=\"30000\">"),
        QStringLiteral("<img src=\"x\" width=\"30000\" height=\"30000\">"));
    row("entity", QStringLiteral("a &lt;b&gt; &amp;amp; c"), QStringLiteral("a &lt;b&gt; &amp;amp; c"));
    row("markup, spaces kept", QStringLiteral("<i>doua  spatii</i>"), QStringLiteral("<i>doua  spatii</i>"));
    row("right-to-left override", QStringLiteral("factura\u202Eslx.exe"), QStringLiteral("factura[U+202E]slx.exe"));
    row("override in markup", QStringLiteral("<u>a\u202Eb</u>"), QStringLiteral("<u>a[U+202E]b</u>"));
    row("isolates and marks", QStringLiteral("a\u2067b\u2069c\u200Fd\u061C"),
        QStringLiteral("a[U+2067]b[U+2069]c[U+200F]d[U+061C]"));
    row("control characters", QStringLiteral("a\u0007b\u001Bc\u0085d"), QStringLiteral("a[U+0007]b[U+001B]c[U+0085]d"));
}

// What Qt shows for a text it decides the format of itself (a tooltip): rich
// text when Qt::mightBeRichText says so, rendered; otherwise the text. An
// image in it would read as U+FFFC.
inline QString renderedByQt(const QString& handed) {
    if (!Qt::mightBeRichText(handed)) return handed;
    QTextDocument doc;
    doc.setHtml(handed);
    return doc.toPlainText();
}

}  // namespace hostile
