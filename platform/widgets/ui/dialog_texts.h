// Qt's own dialogs in Romanian: the texts of the file dialogs (their labels,
// buttons, tooltips, column headers and questions), the standard buttons of
// message boxes and the edit boxes' context menu. Qt ships no Romanian
// translation of its own, so the program carries these (without diacritics,
// as every text of the program); a text not listed stays as Qt has it.
#pragma once

#include <QTranslator>

namespace ui {

class DialogTexts : public QTranslator {
public:
    using QTranslator::QTranslator;
    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override { return false; }
};

// Installs one DialogTexts for the whole run (ui::Application does, at
// start). Done once.
void installDialogTexts();

}  // namespace ui
