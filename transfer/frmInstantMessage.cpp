/*
 * Builds and drives the offline-message window: a recipient combo from the recent-users list, a
 * rich-text box with a formatting toolbar, and a list of files to attach. The controls are made in
 * the constructor. The combo is filled on the first show, after the opener has named the
 * recipient. Files from the attach dialog or from a drop on the text box all go through
 * SetAttachedFiles. It filters them and refreshes the file field and the code-page hint. The font
 * the user confirms is saved to settings and restored each time the message is emptied.
 */
#include "transfer/frmInstantMessage.h"

#include "chat/ChatComposer.h"
#include "chat/ChatDialogs.h"
#include "chat/frmEmotion.h"
#include "core/AppContext.h"
#include "core/MainWindowLink.h"
#include "core/ModCommon.h"
#include "platform/CodePageHint.h"
#include "platform/richtext/RichTextBox.h"
#include "settings/frmUserOpt.h"
#include "transfer/InstantMessageText.h"
#include "transfer/TransferProtocol.h"
#include "widgets/ChatFont.h"
#include "widgets/EditMenu.h"

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {

// Title of the notices shown when an attachment is refused.
const QString kOfflineTitle = QStringLiteral("Offline Message");
// The names the attach dialog may hand back at once.
constexpr int kMaxNamesLength = 16000;

} // namespace

frmInstantMessage::frmInstantMessage(AppContext &ctx)
    : QWidget(nullptr, Qt::Window)
    , mCtx(ctx)
    , mDialogs(std::make_unique<ChatDialogs>())
{
    // Closing deletes the window, which turns the subsystem's pointer to it null.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Velmora - Offline Message"));
    createControls();
}

frmInstantMessage::~frmInstantMessage()
{
    // The emotion picker is shared through the context and may still be showing against this
    // window's text box.
    if (mCtx.EmotionForm)
        mCtx.EmotionForm->HideEmotion();
}

void frmInstantMessage::setDialogs(std::unique_ptr<ChatDialogs> dialogs)
{
    mDialogs = std::move(dialogs);
}

void frmInstantMessage::createControls()
{
    lblDescription = new QLabel(QStringLiteral("Send &Offline message to:"));
    cboUser = new QComboBox;
    cboUser->setEditable(true);
    // Typed names are not added to the list. Key presses in the line edit are filtered so single
    // characters drive ModCommon::AutoCompleteCombo.
    cboUser->setInsertPolicy(QComboBox::NoInsert);
    lblDescription->setBuddy(cboUser);
    cboUser->lineEdit()->installEventFilter(this);

    tbrChatbar = new QToolBar;
    tbrChatbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Each action carries its key, and every button is routed through tbrChatbar_ButtonClick by
    // that key.
    const auto addTool = [this](const QString &key, const QString &text) {
        QAction *action = tbrChatbar->addAction(text);
        action->setData(key);
        action->setToolTip(text);
        connect(action, &QAction::triggered, this, [this, key] { tbrChatbar_ButtonClick(key); });
        return action;
    };
    addTool(QStringLiteral("BOLD"), QStringLiteral("Bold"));
    addTool(QStringLiteral("ITALIC"), QStringLiteral("Italic"));
    addTool(QStringLiteral("UNDERLINE"), QStringLiteral("Underline"));
    tbrChatbar->addSeparator();
    addTool(QStringLiteral("FONT"), QStringLiteral("Font"));
    tbrChatbar->addSeparator();
    addTool(QStringLiteral("EMOTION"), QStringLiteral("Emotions"));

    rtfmesSend = new RichTextBox;
    // Key presses are caught on the box itself and drops on its viewport, which is where
    // eventFilter looks for each.
    rtfmesSend->installEventFilter(this);
    rtfmesSend->viewport()->installEventFilter(this);
    rtfmesSend->setAcceptDrops(true);
    // Presets and "Copy last message" belong to conversations, not to this box.
    (new EditMenu(mCtx, rtfmesSend, this))->Install(rtfmesSend, EditMenu::Role::Source);

    lblSend = new QLabel(QStringLiteral("Select &file(s) to send"));
    txtFiles = new QLineEdit;
    txtFiles->setReadOnly(true);
    // Names the code page lacks letters of reach our copies whole; others
    // see references, which the user is told before he sends.
    lblFileNames = new CodePageHint(mCtx.wireCodePage(), nullptr);
    lblFileNames->setObjectName(QStringLiteral("lblFileNames"));
    lblFileNames->hide();
    cmdOffline = new QToolButton;
    cmdOffline->setText(QStringLiteral("..."));
    cmdOffline->setToolTip(QStringLiteral("Select file(s) to send"));
    lblSend->setBuddy(cmdOffline);
    cmdSend = new QPushButton(QStringLiteral("&Send"));
    cmdSend->setDefault(true);
    // The button stays off until the recipient text is non-empty, whether that text is typed or
    // set in Form_Load.
    cmdSend->setEnabled(false);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"));

    // startFileTransfer starts this timer, so the modal file dialog opens from the event loop
    // after the caller has returned. cmdOffline_Click stops the timer first, so the dialog opens
    // once.
    tmrFileTransfer = new QTimer(this);
    tmrFileTransfer->setInterval(10);
    connect(tmrFileTransfer, &QTimer::timeout, this, &frmInstantMessage::cmdOffline_Click);

    connect(cboUser, &QComboBox::editTextChanged, this,
            [this](const QString &text) { cmdSend->setEnabled(!text.isEmpty()); });
    connect(cmdOffline, &QToolButton::clicked, this, &frmInstantMessage::cmdOffline_Click);
    connect(cmdSend, &QPushButton::clicked, this, &frmInstantMessage::cmdSend_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QWidget::close);
    auto *escape = new QAction(this);
    escape->setShortcut(Qt::Key_Escape);
    // Escape closes the window, and closing deletes it.
    connect(escape, &QAction::triggered, this, &QWidget::close);
    addAction(escape);
    ImgHelp = new QLabel;
    ImgHelp->setObjectName(QStringLiteral("ImgHelp"));
    ImgHelp->setFixedSize(19, 20);
    ImgHelp->setAlignment(Qt::AlignCenter);
    ImgHelp->setPixmap(mCtx.mainWindow().GetPicture(QStringLiteral("HELP")));
    ImgHelp->setCursor(Qt::WhatsThisCursor);
    ImgHelp->setToolTip(QStringLiteral("Help"));
    // A mouse release on the icon opens help, as eventFilter handles it.
    ImgHelp->installEventFilter(this);
    auto *help = new QAction(this);
    help->setShortcut(Qt::Key_F1);
    // F1 answers anywhere in this window, not only in the focused control.
    help->setShortcutContext(Qt::WindowShortcut);
    connect(help, &QAction::triggered, this, &frmInstantMessage::showHelp);
    addAction(help);

    auto *grid = new QGridLayout(this);
    grid->addWidget(lblDescription, 0, 0, 1, 2);
    grid->addWidget(cboUser, 1, 0, 1, 2);
    grid->addWidget(tbrChatbar, 2, 0, 1, 2);
    grid->addWidget(rtfmesSend, 3, 0, 1, 2);
    grid->addWidget(lblSend, 4, 0, 1, 2);
    grid->addWidget(txtFiles, 5, 0);
    grid->addWidget(cmdOffline, 5, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ImgHelp);
    buttons->addStretch();
    buttons->addWidget(cmdSend);
    buttons->addWidget(cmdCancel);
    grid->addWidget(lblFileNames, 6, 0, 1, 2);
    grid->addLayout(buttons, 7, 0, 1, 2);
    grid->setRowStretch(3, 1);
    resize(420, 380);
    // Starts the box empty and in the saved message font.
    SetFontDetails();
}

void frmInstantMessage::showEvent(QShowEvent *event)
{
    // The opener names the recipient before the window is first shown.
    if (!mLoaded) {
        // The flag keeps a later show from filling the combo a second time.
        mLoaded = true;
        Form_Load();
    }
    QWidget::showEvent(event);
}

void frmInstantMessage::Form_Load()
{
    // The options form centres this window only when one exists in the context.
    if (mCtx.UserOpt)
        UserOptForm(mCtx).CenterForm(this);
    int selected = 0;
    const QString wanted = mSelUser.toUpper();
    const QStringList keys = mCtx.lvwLastUsers.keys();
    // Recipients are matched without regard to case. If none matches, the first entry stays
    // selected. Example: keys "ann" and "bob" with mSelUser "BOB" give selected = 1, the count
    // just before "bob" is added.
    for (const QString &key : keys) {
        const LastUserEntry *entry = mCtx.lvwLastUsers.find(key);
        const QString proper = ModCommon::ProperCase(key);
        const QString name = entry ? entry->displayName : QString();
        if (key.toUpper() == wanted)
            selected = cboUser->count();
        // A user with a display name is listed as "name <key>", both parts through
        // ModCommon::ProperCase; otherwise as the key alone.
        cboUser->addItem(name.isEmpty() ? proper
                                        : ModCommon::ProperCase(name) + QStringLiteral(" <") +
                                              proper + QLatin1Char('>'));
    }
    if (cboUser->count() > 0)
        cboUser->setCurrentIndex(selected);
    else
        cboUser->setEditText(QString());
    // Send is set from the final text directly, rather than left to the signals fired while the
    // combo was filled.
    cmdSend->setEnabled(!cboUser->currentText().isEmpty());
}

void frmInstantMessage::startFileTransfer()
{
    tmrFileTransfer->start();
}

void frmInstantMessage::focusInput()
{
    activateWindow();
    rtfmesSend->setFocus();
}

void frmInstantMessage::SetFontDetails()
{
    rtfmesSend->clear();
    ChatFont::Read(mCtx.settings()).ApplyTo(*rtfmesSend);
}

void frmInstantMessage::tbrChatbar_ButtonClick(const QString &key)
{
    // Bold, italic and underline map to style 0, 1 and 2. Any key not listed does nothing.
    if (key == QLatin1String("BOLD") || key == QLatin1String("ITALIC") ||
        key == QLatin1String("UNDERLINE"))
        // Formatting always applies to the whole message, and is what the
        // next message starts with.
        ChatComposer::ToggleStyle(mCtx, *rtfmesSend,
                                  key == QLatin1String("BOLD")     ? 0
                                  : key == QLatin1String("ITALIC") ? 1
                                                                   : 2);
    else if (key == QLatin1String("FONT"))
        chooseFont();
    else if (key == QLatin1String("EMOTION"))
        toggleEmotions();
}

void frmInstantMessage::chooseFont()
{
    // The dialog starts from the message's own look, its colour included, and
    // what the user confirms there is the whole message's look and the next one's.
    const std::optional<ChatFont> chosen =
        mDialogs->chooseFont(ChatFont::AtSelection(*rtfmesSend), this);
    // A cancelled dialog leaves both the message and the settings unchanged.
    if (!chosen)
        return;
    // Selects the whole text so the chosen look covers all of it, then collapses the selection.
    rtfmesSend->setSelStart(0);
    rtfmesSend->setSelLength(rtfmesSend->Text().size());
    chosen->ApplyTo(*rtfmesSend);
    rtfmesSend->setSelLength(0);
    // Saving here is what lets SetFontDetails, and later windows, start in this font.
    chosen->Write(mCtx.settings());
}

void frmInstantMessage::toggleEmotions()
{
    frmEmotion *picker = mCtx.EmotionForm;
    // Without a shared picker the button does nothing; a visible picker is hidden, so the button
    // toggles it.
    if (!picker)
        return;
    if (picker->isVisible()) {
        picker->HideEmotion();
        return;
    }
    const QPoint below = rtfmesSend->mapToGlobal(QPoint(0, 0));
    // Places the picker 23 pixels right of and 38 pixels below the box's top-left corner on
    // screen.
    picker->move(below.x() + 23, below.y() + 38);
    picker->ShowEmotion(rtfmesSend);
}

void frmInstantMessage::cmdOffline_Click()
{
    // Stopping first keeps a timer-started call from reopening the dialog.
    tmrFileTransfer->stop();
    const QStringList picked = QFileDialog::getOpenFileNames(
        this, QStringLiteral("Select file(s) to send"), QString(), QStringLiteral("All files(*)"));
    // A cancelled dialog leaves the current attachments as they were.
    if (picked.isEmpty())
        return;
    qsizetype names = 0;
    // Each name counts its length plus one; three names of 9 characters count 30.
    for (const QString &path : picked)
        names += QFileInfo(path).fileName().size() + 1;
    // Over the limit, the whole choice is refused and the earlier list is kept.
    if (names > kMaxNamesLength) {
        mCtx.prompt().notify(QStringLiteral("Selected files exits the maximum transfer limit!"),
                             QStringLiteral("Select files"), PromptService::Icon::Information);
        return;
    }
    SetAttachedFiles(picked);
}

void frmInstantMessage::SetAttachedFiles(const QStringList &paths)
{
    QStringList files;
    for (const QString &path : paths) {
        const QFileInfo info(path);
        // Empty paths are skipped silently; each refused folder or file gets its own notice.
        if (path.isEmpty())
            continue;
        if (info.isDir()) {
            mCtx.prompt().notify(QStringLiteral("Folders cannot be sent: ") + info.fileName(),
                                 kOfflineTitle, PromptService::Icon::Information);
            continue;
        }
        // The limit is 2147483647 bytes, the largest size ItemHeader can announce to 32-bit peers.
        if (info.size() > ItemTransferProtocol::kMaxItemSize) {
            mCtx.prompt().notify(QStringLiteral("File : ") + info.fileName() +
                                     QStringLiteral(" is 2 GB or larger and cannot be sent."),
                                 kOfflineTitle, PromptService::Icon::Information);
            continue;
        }
        files << info.absoluteFilePath();
    }
    // The list is replaced, not added to, so a choice in which every file was refused empties it.
    mAttachedFiles = files;
    txtFiles->setText(InstantMessageText::FormatFileList(mAttachedFiles));
    QStringList names;
    for (const QString &path : mAttachedFiles)
        names << QFileInfo(path).fileName();
    // The hint checks bare names, as those are what travel in item headers.
    lblFileNames->checkFileNames(names);
}

void frmInstantMessage::showHelp()
{
    // With no help file set, nothing happens.
    if (!mCtx.HelpFile.isEmpty())
        ModCommon::ShellOpen(mCtx.launcher(), mCtx.HelpFile);
}

bool frmInstantMessage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ImgHelp && event->type() == QEvent::MouseButtonRelease) {
        showHelp();
        return true;
    }
    if (watched == cboUser->lineEdit() && event->type() == QEvent::KeyPress) {
        const QString typed = static_cast<QKeyEvent *>(event)->text();
        // A lone printable, non-space ASCII character completes the recipient and is consumed;
        // space, control keys and other characters edit normally.
        if (typed.size() == 1 && typed[0].unicode() >= 33 && typed[0].unicode() <= 126) {
            ModCommon::AutoCompleteCombo(cboUser, typed[0]);
            return true;
        }
    }
    if (watched == rtfmesSend && event->type() == QEvent::KeyPress)
        return rtfmesSend_KeyDown(static_cast<QKeyEvent *>(event));
    if (watched == rtfmesSend->viewport() && event->type() == QEvent::Drop)
        return rtfmesSend_Drop(static_cast<QDropEvent *>(event));
    return QWidget::eventFilter(watched, event);
}

bool frmInstantMessage::rtfmesSend_KeyDown(QKeyEvent *key)
{
    // The callbacks let style shortcuts toggle the whole message and let a reset key restore the
    // saved font.
    return ChatComposer::EditKey(
        key, *rtfmesSend,
        [this](int style) { ChatComposer::ToggleStyle(mCtx, *rtfmesSend, style); },
        [this] { SetFontDetails(); });
}

bool frmInstantMessage::rtfmesSend_Drop(QDropEvent *drop)
{
    const QMimeData *data = drop->mimeData();
    // Only local files become attachments; other URLs are dropped from the list.
    if (data->hasUrls()) {
        QStringList paths;
        for (const QUrl &url : data->urls()) {
            if (url.isLocalFile())
                paths << url.toLocalFile();
        }
        if (!paths.isEmpty()) {
            SetAttachedFiles(paths);
            drop->acceptProposedAction();
            return true;
        }
    }
    // Dropped text is appended at the end of the message, wherever it was released.
    if (data->hasText()) {
        QTextCursor end = rtfmesSend->textCursor();
        end.movePosition(QTextCursor::End);
        end.insertText(data->text());
        drop->acceptProposedAction();
        return true;
    }
    drop->ignore();
    // Returning true even for an ignored drop keeps the box's own drop handling from running.
    return true;
}
