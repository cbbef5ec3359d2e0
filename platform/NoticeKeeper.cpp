#include "platform/NoticeKeeper.h"

#include "platform/SettingsStore.h"

#include <QFileInfo>

#include <algorithm>
#include <cstdio>

namespace {

const QString kSection = QStringLiteral("ExitNotices");
// An exit raises a notice per failing step; a few dozen say all there is.
constexpr int kMaxKept = 20;

QString KeyOf(int number)
{
    return QStringLiteral("Notice%1").arg(number);
}

QString OneLine(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

void WriteToStandardError(const QString &line)
{
    std::fputs((line + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

PromptService::Answer UnansweredAnswer(PromptService::Buttons buttons)
{
    switch (buttons) {
    case PromptService::Buttons::YesNo:
        return PromptService::Answer::No;
    case PromptService::Buttons::OkCancel:
    case PromptService::Buttons::YesNoCancel:
        return PromptService::Answer::Cancel;
    case PromptService::Buttons::Ok:
        break;
    }
    return PromptService::Answer::Ok;
}

} // namespace

NoticeKeeper::NoticeKeeper(PromptService &shown, SettingsStore &store, ErrorOutput errorOutput)
    : mShown(shown)
    , mStore(store)
    , mErrorOutput(errorOutput ? std::move(errorOutput) : ErrorOutput(WriteToStandardError))
    , mRoom(QFileInfo(store.fileName()).absolutePath() + QStringLiteral("/ExitNotices.txt"))
{}

QStringList NoticeKeeper::TakeKept()
{
    QStringList kept = mRoom.Take();
    for (int i = 1; i <= kMaxKept; ++i) {
        if (const std::optional<QString> text = mStore.find(kSection, KeyOf(i)))
            kept.append(*text);
    }
    if (!kept.isEmpty() && !mStore.DeleteSection(kSection))
        ReportError(QStringLiteral("Notices of the last exit could not be cleared: ") +
                    mStore.writeError());
    return kept;
}

void NoticeKeeper::ReportError(const QString &text)
{
    mErrorOutput(QStringLiteral("velmora: ") + OneLine(text));
}

void NoticeKeeper::WriteFailed(const QString &error)
{
    // The exit reports each file it could not write on its own.
    if (mWriteProblemTold || mExiting)
        return;
    mWriteProblemTold = true;
    notify(QStringLiteral("Velmora could not write to its files: ") + error +
               QStringLiteral("\nWhat changes from now on may not be kept."),
           QStringLiteral("Velmora"), Icon::Warning);
}

void NoticeKeeper::Keep(const QString &text)
{
    ReportError(text);
    if (mRoom.Add(OneLine(text)))
        return;
    // The settings beside the room will most likely not take it either, and
    // the next start would show nothing: it is said now, briefly.
    if (!mExitBoxes)
        mExitBoxes = QDeadlineTimer(kExitBoxes);
    if (const qint64 left = mExitBoxes->remainingTime(); left > 0)
        mShown.notifyFor(text, QStringLiteral("Velmora"), Icon::Warning,
                         std::min(kExitBox, std::chrono::milliseconds(left)));
    for (int i = 1; i <= kMaxKept; ++i) {
        if (mStore.find(kSection, KeyOf(i)))
            continue;
        if (!mStore.SaveSetting(kSection, KeyOf(i), OneLine(text)))
            ReportError(QStringLiteral("The notice above could not be kept for the next start: ") +
                        mStore.writeError());
        return;
    }
}

// A kept notice is its text alone: its title and icon only dress a message box.
void NoticeKeeper::notify(const QString &text, const QString &title, Icon icon)
{
    if (!mExiting) {
        mShown.notify(text, title, icon);
        return;
    }
    Keep(text);
}

PromptService::Answer NoticeKeeper::ask(const QString &text, const QString &title, Buttons buttons,
                                        Icon icon)
{
    if (!mExiting)
        return mShown.ask(text, title, buttons, icon);
    Keep(text);
    return UnansweredAnswer(buttons);
}

PromptService::Answer NoticeKeeper::ask(const QString &text, const QString &title, Buttons buttons,
                                        Icon icon, Answer byDefault)
{
    if (!mExiting)
        return mShown.ask(text, title, buttons, icon, byDefault);
    Keep(text);
    return UnansweredAnswer(buttons);
}

void NoticeKeeper::askLater(const QString &text, const QString &title, Buttons buttons, Icon icon,
                            Callback answered)
{
    if (!mExiting) {
        mShown.askLater(text, title, buttons, icon, std::move(answered));
        return;
    }
    // Nobody will answer: the callback is dropped, as it would be with a
    // message box that the program's end takes away.
    Keep(text);
}

void NoticeKeeper::summarize(const QString &text, const QString &title)
{
    // During the exit there is nobody to read a summary of peers' notices.
    if (!mExiting)
        mShown.summarize(text, title);
}
