/*
 * The message-box prompt keeps one summary box in mSummary. Being a QPointer, mSummary turns null
 * when the box deletes itself on close, so the next summarize opens a new box.
 */
#pragma once

#include "platform/PromptService.h"

#include <QMessageBox>
#include <QPointer>

// The prompt service of the program: Qt message boxes.
class MessageBoxPrompt : public PromptService
{
public:
    void notify(const QString &text, const QString &title, Icon icon) override;
    void notifyFor(const QString &text, const QString &title, Icon icon,
                   std::chrono::milliseconds shownFor) override;
    Answer ask(const QString &text, const QString &title, Buttons buttons, Icon icon) override;
    Answer ask(const QString &text, const QString &title, Buttons buttons, Icon icon,
               Answer byDefault) override;
    void askLater(const QString &text, const QString &title, Buttons buttons, Icon icon,
                  Callback answered) override;
    void summarize(const QString &text, const QString &title) override;

private:
    // Set while the box is open; summarize then updates its text and raises it rather than opening
    // a second box.
    QPointer<QMessageBox> mSummary;
};
