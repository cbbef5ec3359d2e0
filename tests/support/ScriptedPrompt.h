#pragma once

#include "platform/PromptService.h"

#include <QList>
#include <QString>

#include <optional>

// Records every notice and question, and answers questions from a script
// (Yes, or Ok, when the script has run out).
class ScriptedPrompt : public PromptService
{
public:
    struct Shown
    {
        QString text;
        QString title;
        Icon icon;
        bool question;
        // The answer Enter gives; none: the first.
        std::optional<Answer> byDefault = std::nullopt;
    };

    void notify(const QString &text, const QString &title, Icon icon) override;
    Answer ask(const QString &text, const QString &title, Buttons buttons, Icon icon) override;
    Answer ask(const QString &text, const QString &title, Buttons buttons, Icon icon,
               Answer byDefault) override;
    void askLater(const QString &text, const QString &title, Buttons buttons, Icon icon,
                  Callback answered) override;
    // Keeps the summary's latest text apart from the other notices.
    void summarize(const QString &text, const QString &title) override;

    void script(Answer answer) { mAnswers.append(answer); }
    // Questions asked with askLater wait from now on until answerHeld().
    void holdAnswers() { mHolding = true; }
    int heldCount() const { return mHeld.size(); }
    // Answers the oldest waiting question; false when none waits.
    bool answerHeld(Answer answer);
    const QList<Shown> &shown() const { return mShown; }
    QStringList texts() const;
    void clear() { mShown.clear(); }
    // The summary box's text as it stands; empty while none was shown.
    const QString &summary() const { return mSummary; }
    // How often the summary box was written.
    int summaryWrites() const { return mSummaryWrites; }

private:
    Answer next(Buttons buttons);

    QList<Answer> mAnswers;
    QList<Callback> mHeld;
    bool mHolding = false;
    QList<Shown> mShown;
    QString mSummary;
    int mSummaryWrites = 0;
};
