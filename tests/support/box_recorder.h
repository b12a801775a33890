// The message boxes recorded instead of shown, and the questions answered,
// for the recorder's lifetime (ui::setMessagePresenter, ui::setQuestionAnswerer); the presenter before it is put back at the end.
// Header only; its users link wpv_ui.
#pragma once

#include "ui/boxes.h"

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace testsupport {

class BoxRecorder {
public:
    BoxRecorder() {
        previous_ = ui::setMessagePresenter([this](const ui::MessageBox& b) { boxes.push_back(b); });
        previousAnswerer_ = ui::setQuestionAnswerer([this](const ui::MessageBox&) { return yes; });
    }
    ~BoxRecorder() {
        ui::setMessagePresenter(std::move(previous_));
        ui::setQuestionAnswerer(std::move(previousAnswerer_));
    }
    BoxRecorder(const BoxRecorder&) = delete;
    BoxRecorder& operator=(const BoxRecorder&) = delete;

    // The texts of the boxes shown so far, in order.
    QStringList texts() const {
        QStringList out;
        for (const ui::MessageBox& b : boxes) out << b.text;
        return out;
    }
    // The same, "E: ", "W: ", "Q: " or "I: " (error, warning, question,
    // information) before each.
    QStringList kindsAndTexts() const {
        QStringList out;
        for (const ui::MessageBox& b : boxes) {
            const QString kind = b.kind == ui::MessageBox::Kind::Error     ? QStringLiteral("E: ")
                                 : b.kind == ui::MessageBox::Kind::Warning ? QStringLiteral("W: ")
                                 : b.kind == ui::MessageBox::Kind::Question ? QStringLiteral("Q: ")
                                                                           : QStringLiteral("I: ");
            out << kind + b.text;
        }
        return out;
    }

    std::vector<ui::MessageBox> boxes;
    bool yes = false;   // the answer to a question box ("Da" when true)

private:
    ui::MessagePresenter previous_;
    ui::QuestionAnswerer previousAnswerer_;
};

}  // namespace testsupport
