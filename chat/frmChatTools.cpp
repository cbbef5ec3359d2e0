// The chat window's composing tools: the tool bar, the preset hot keys, the
// edit box's own keys, and files or text dropped on the window.
#include "chat/frmChat.h"

#include "chat/BoxDrop.h"
#include "chat/ChatDialogs.h"
#include "chat/FileSendChoice.h"
#include "chat/PresetKeys.h"
#include "chat/frmEmotion.h"
#include "core/AppContext.h"
#include "core/ModCommon.h"
#include "core/WindowRegistry.h"
#include "platform/richtext/RichTextBox.h"
#include "settings/frmUserOpt.h"
#include "widgets/ChatFont.h"
#include "widgets/ChatToolBar.h"
#include "widgets/ComposeBox.h"

#include <QCheckBox>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTextCursor>
#include <QTimer>
#include <QUrl>

namespace {

// The tools a click runs here; the voice tools (7, 8, 9) are wired with the
// voice chat, and tool 3 is never shown.
constexpr std::array kComposeTools{0, 1, 2, 4, 5, 6, 10};

Qt::KeyboardModifiers exactModifiers(const QKeyEvent *event)
{
    return event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
}

} // namespace

void frmChat::createComposeTools()
{
    mDialogs = std::make_unique<ChatDialogs>();
    for (int i : kComposeTools)
        imgChatTools[size_t(i)]->installEventFilter(this);
    // The window sees every key before the control that has the focus.
    for (QWidget *w :
         std::initializer_list<QWidget *>{rtfMesreceive, cmdSend, chkSeal, ChkAllowEnter})
        w->installEventFilter(this);
    // The read-only conversation box takes drops too.
    for (RichTextBox *box : {rtfmesSend, rtfMesreceive})
        ComposeBox::AcceptDrops(box, this);
    // The style tools stand pressed while the edit box writes in their style.
    connect(rtfmesSend, &QTextEdit::currentCharFormatChanged, this,
            [this](const QTextCharFormat &format) {
                ChatToolBar::ShowPressed(imgChatTools[0], format.fontWeight() >= QFont::Bold);
                ChatToolBar::ShowPressed(imgChatTools[1], format.fontItalic());
                ChatToolBar::ShowPressed(imgChatTools[2], format.fontUnderline());
            });
    tmrFileTransfer = new QTimer(this);
    tmrFileTransfer->setInterval(10);
    tmrFileTransfer->setSingleShot(true);
    connect(tmrFileTransfer, &QTimer::timeout, this, [this] { imgChatTools_Click(10); });
}

void frmChat::setDialogs(std::unique_ptr<ChatDialogs> dialogs)
{
    if (dialogs)
        mDialogs = std::move(dialogs);
}

void frmChat::imgChatTools_Click(int Index)
{
    if (!mbolConnect)
        return;
    ChatToolBar::Click(toolDesigns(), Index, *this);
}

void frmChat::toggleStyle(int Index)
{
    mComposer->ToggleStyle(Index);
}

void frmChat::showEmoticons()
{
    mComposer->ToggleEmoticons(imgChatTools[4], pctChatbar);
}

QMenu *frmChat::presetMenu() const
{
    return mComposer->presetMenu();
}

void frmChat::showPresetMenu()
{
    mComposer->ShowPresetMenu(this, imgChatTools[5]);
}

void frmChat::chooseFont()
{
    // An empty box may hold no family of its own; it then writes in the
    // chosen font, not in the desktop's default that the box would report.
    const bool ownFamily = !rtfmesSend->currentCharFormat().fontFamilies().toStringList().isEmpty();
    ChatFont current = ChatFont::AtSelection(*rtfmesSend);
    if (!ownFamily)
        current.name = ChatFont::Read(mCtx.settings()).name;
    const std::optional<ChatFont> chosen = mDialogs->chooseFont(current, this);
    if (chosen)
        chosen->SetWholeMessage(*rtfmesSend, mCtx.settings());
}

void frmChat::chooseFilesToSend()
{
    tmrFileTransfer->stop();
    SendFiles(mDialogs->chooseFiles(this));
}

void frmChat::DoFileTransfer()
{
    tmrFileTransfer->start();
}

void frmChat::SendFiles(const QStringList &paths)
{
    const FileSendChoice choice = FileSendChoice::From(paths);
    if (choice.RefuseTooLong(mCtx.prompt()))
        return;
    for (const QString &request : choice.requests)
        WindowRegistry::ShowSendWindow(mCtx, mUserName, mUserip, request, QStringLiteral("File"));
    if (!choice.refused.isEmpty())
        mCtx.prompt().notify(QStringLiteral("A file whose name holds \"^\" cannot be sent. "
                                            "Rename it and send it again:\r\n") +
                                 choice.refused.join(QStringLiteral("\r\n")),
                             QStringLiteral("Select files"), PromptService::Icon::Information);
}

bool frmChat::windowHotKey(QKeyEvent *event)
{
    const Qt::KeyboardModifiers mods = exactModifiers(event);
    if (mods == Qt::AltModifier && event->key() == Qt::Key_F4) {
        imgClose_Click();
        return true;
    }
    const QString key = PresetKeys::KeyName(event->key(), event->modifiers());
    if (key.isEmpty())
        return false;
    ProcessPresetMsg(key, QString());
    return true;
}

bool frmChat::editBoxKey(QKeyEvent *event)
{
    return ChatComposer::EditKey(
        event, *rtfmesSend, [this](int style) { imgChatTools_Click(style); },
        [this] { SetFontDetails(); });
}

bool frmChat::dropEvent(QObject *watched, QEvent *event)
{
    if (!rtfMesreceive ||
        (watched != rtfmesSend->viewport() && watched != rtfMesreceive->viewport()))
        return false;
    return HandleBoxDrop(
        event, *rtfmesSend, [this](const QStringList &paths) { SendFiles(paths); }, mbolConnect);
}
