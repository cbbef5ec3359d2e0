#include "platform/MessageBoxPrompt.h"

#include "platform/DesignFont.h"
#include "platform/WindowCascade.h"

#include <QMessageBox>
#include <QTimer>

namespace {

// Notices that come in a row open where each box opens, right on top of the
// one before, which then cannot be seen at all: each box steps aside from
// the boxes already open, as the offers of received items do.
class NoticeBox : public QMessageBox
{
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent *event) override
    {
        // Placed and sized by now, not yet on the screen.
        QMessageBox::showEvent(event);
        move(WindowCascade::FreeSpot(*this, pos()));
    }
};

QMessageBox::Icon toIcon(PromptService::Icon icon)
{
    switch (icon) {
    case PromptService::Icon::Information:
        return QMessageBox::Information;
    case PromptService::Icon::Warning:
        return QMessageBox::Warning;
    case PromptService::Icon::Critical:
        return QMessageBox::Critical;
    case PromptService::Icon::Question:
        return QMessageBox::Question;
    case PromptService::Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons toButtons(PromptService::Buttons buttons)
{
    switch (buttons) {
    case PromptService::Buttons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case PromptService::Buttons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case PromptService::Buttons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case PromptService::Buttons::Ok:
        break;
    }
    return QMessageBox::Ok;
}

QMessageBox::StandardButton toButton(PromptService::Answer answer)
{
    switch (answer) {
    case PromptService::Answer::Yes:
        return QMessageBox::Yes;
    case PromptService::Answer::No:
        return QMessageBox::No;
    case PromptService::Answer::Cancel:
        return QMessageBox::Cancel;
    case PromptService::Answer::Ok:
        break;
    }
    return QMessageBox::Ok;
}

PromptService::Answer toAnswer(int button)
{
    switch (button) {
    case QMessageBox::Yes:
        return PromptService::Answer::Yes;
    case QMessageBox::No:
        return PromptService::Answer::No;
    case QMessageBox::Cancel:
        return PromptService::Answer::Cancel;
    default:
        return PromptService::Answer::Ok;
    }
}

QMessageBox *makeBox(const QString &text, const QString &title, PromptService::Buttons buttons,
                     PromptService::Icon icon)
{
    // A box can come before the main window, which otherwise loads the font.
    DesignFont::Install();
    auto *box = new NoticeBox(toIcon(icon), title, text, toButtons(buttons));
    box->setTextFormat(Qt::PlainText);
    return box;
}

} // namespace

void MessageBoxPrompt::notify(const QString &text, const QString &title, Icon icon)
{
    askLater(text, title, Buttons::Ok, icon, nullptr);
}

void MessageBoxPrompt::notifyFor(const QString &text, const QString &title, Icon icon,
                                 std::chrono::milliseconds shownFor)
{
    QMessageBox *box = makeBox(text, title, Buttons::Ok, icon);
    // Closes itself: the session that is ending does not wait for the user.
    QTimer::singleShot(shownFor, box, &QMessageBox::accept);
    box->exec();
    delete box;
}

PromptService::Answer MessageBoxPrompt::ask(const QString &text, const QString &title,
                                            Buttons buttons, Icon icon)
{
    QMessageBox *box = makeBox(text, title, buttons, icon);
    const int result = box->exec();
    delete box;
    return toAnswer(result);
}

PromptService::Answer MessageBoxPrompt::ask(const QString &text, const QString &title,
                                            Buttons buttons, Icon icon, Answer byDefault)
{
    QMessageBox *box = makeBox(text, title, buttons, icon);
    box->setDefaultButton(toButton(byDefault));
    const int result = box->exec();
    delete box;
    return toAnswer(result);
}

void MessageBoxPrompt::askLater(const QString &text, const QString &title, Buttons buttons,
                                Icon icon, Callback answered)
{
    QMessageBox *box = makeBox(text, title, buttons, icon);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(box, &QMessageBox::finished, box, [answered](int result) {
        if (answered)
            answered(toAnswer(result));
    });
    box->open();
}

void MessageBoxPrompt::summarize(const QString &text, const QString &title)
{
    if (mSummary) {
        mSummary->setText(text);
        mSummary->raise();
        return;
    }
    mSummary = makeBox(text, title, Buttons::Ok, Icon::Information);
    mSummary->setAttribute(Qt::WA_DeleteOnClose);
    // Above the windows the notices it sums up came in, which stay on top
    // (a colleague's reminder): what was held back is said in sight.
    mSummary->setWindowFlag(Qt::WindowStaysOnTopHint);
    mSummary->open();
}
