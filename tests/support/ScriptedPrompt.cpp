/*
 * Every notice and question appends a Shown entry, marked as a question or not. ask and askLater
 * take their answer from next, which uses the script first. Once holdAnswers has been called,
 * askLater queues its callback in mHeld instead, and answerHeld later calls the oldest one.
 */
#include "ScriptedPrompt.h"

#include <QStringList>

void ScriptedPrompt::notify(const QString &text, const QString &title, Icon icon)
{
    mShown.append({text, title, icon, false});
}

PromptService::Answer ScriptedPrompt::ask(const QString &text, const QString &title,
                                          Buttons buttons, Icon icon)
{
    mShown.append({text, title, icon, true});
    return next(buttons);
}

PromptService::Answer ScriptedPrompt::ask(const QString &text, const QString &title,
                                          Buttons buttons, Icon icon, Answer byDefault)
{
    // byDefault is only recorded; the answer still comes from the script or the buttons.
    mShown.append({text, title, icon, true, byDefault});
    return next(buttons);
}

void ScriptedPrompt::askLater(const QString &text, const QString &title, Buttons buttons, Icon icon,
                              Callback answered)
{
    mShown.append({text, title, icon, true});
    if (mHolding) {
        mHeld.append(std::move(answered));
        return;
    }
    const Answer answer = next(buttons);
    if (answered)
        answered(answer);
}

bool ScriptedPrompt::answerHeld(Answer answer)
{
    if (mHeld.isEmpty())
        return false;
    const Callback answered = mHeld.takeFirst();
    if (answered)
        answered(answer);
    return true;
}

QStringList ScriptedPrompt::texts() const
{
    QStringList out;
    for (const Shown &s : mShown)
        out.append(s.text);
    return out;
}

PromptService::Answer ScriptedPrompt::next(Buttons buttons)
{
    if (!mAnswers.isEmpty())
        return mAnswers.takeFirst();
    // With the script used up: Yes for YesNo and YesNoCancel, Ok for any other buttons.
    return buttons == Buttons::YesNo || buttons == Buttons::YesNoCancel ? Answer::Yes : Answer::Ok;
}

void ScriptedPrompt::summarize(const QString &text, const QString &title)
{
    (void)title;
    // The summary stays out of mShown, so texts() never lists it and clear() leaves it.
    mSummary = text;
    ++mSummaryWrites;
}
