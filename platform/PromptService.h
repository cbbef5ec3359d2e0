#pragma once

#include <QString>

#include <chrono>
#include <functional>

// Every notice and question to the user goes through here: message boxes in
// the program, a script in the tests. Texts are always shown as plain text.
class PromptService
{
public:
    enum class Icon { None, Information, Warning, Critical, Question };
    enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
    enum class Answer { Ok, Cancel, Yes, No };
    using Callback = std::function<void(Answer)>;

    virtual ~PromptService() = default;

    // A notice that does not wait for the user.
    virtual void notify(const QString &text, const QString &title, Icon icon) = 0;
    // A notice that is read now or not at all (the program is ending): it
    // waits for the user, but no longer than shownFor.
    virtual void notifyFor(const QString &text, const QString &title, Icon icon,
                           std::chrono::milliseconds shownFor)
    {
        Q_UNUSED(shownFor);
        notify(text, title, icon);
    }
    // A question the user answers before the caller goes on (user-started actions only).
    virtual Answer ask(const QString &text, const QString &title, Buttons buttons, Icon icon) = 0;
    // The same where Enter gives byDefault, not the first answer: a question
    // whose Yes loses something the user cannot have back.
    virtual Answer ask(const QString &text, const QString &title, Buttons buttons, Icon icon,
                       Answer byDefault)
    {
        Q_UNUSED(byDefault);
        return ask(text, title, buttons, icon);
    }
    // A question whose answer arrives later; for handlers of network events.
    virtual void askLater(const QString &text, const QString &title, Buttons buttons, Icon icon,
                          Callback answered) = 0;
    // A notice that stands for many: one box whose text is replaced by each
    // call while it is open, a new one once the user has closed it.
    virtual void summarize(const QString &text, const QString &title)
    {
        notify(text, title, Icon::Information);
    }
};
