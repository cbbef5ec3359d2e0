// The chat window's own frame: pieces, caption buttons, splitter, tool bar
// pictures, layout, maximise and restore, and the geometry kept between runs.
#include "chat/frmChat.h"

#include "core/AppContext.h"
#include "platform/CaptionFit.h"
#include "platform/Twips.h"
#include "platform/WindowEdges.h"
#include "platform/richtext/RichTextBox.h"
#include "widgets/ChatPictures.h"
#include "widgets/ChatToolBar.h"
#include "widgets/EditMenu.h"
#include "widgets/SkinnedFrame.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

namespace {

using SkinnedFrame::kTwips;
// The frame's measures count a window border of this many pixels right and
// below; this window draws its own frame to the edge and has none, so the
// layout is given the size the window would have with it.
constexpr int kEdgeX = 5;
// The same allowance below the window. ApplyLayout adds kEdgeX and kEdgeY before it lays out, and
// subtracts them again when it raises the window to its least size, so both directions measure the
// same window.
constexpr int kEdgeY = 6;
// The settings section where RestoreGeometry reads, and SaveGeometry writes, ChatWidth, ChatHeight
// and ChatHlimit, all in twips.
const QString kFrameSettings = QStringLiteral("Settings");

// Converts a layout cell in twips to a pixel rectangle. ApplyLayout places every control with it.
QRect pixels(const TwipRect &r)
{
    return SkinnedFrame::Pixels(r);
}

using ChatToolDoes = ChatToolAction;
// The voice tools (7, 8, 9) answer the mouse themselves; tool 3 is never shown.
const ChatToolDesign kTools[11] = {
    {"Bold", 45, 45, true, "BOLD", ChatToolDoes::Style},
    {"Italic", 390, 45, true, "ITALIC", ChatToolDoes::Style},
    {"Underline", 735, 45, true, "UNDERLINE", ChatToolDoes::Style},
    {"Color", 1080, 375, false, "COLOR", ChatToolDoes::None},
    {"Emotions", 1080, 45, true, "EMOTION", ChatToolDoes::Emoticons},
    {"Preset Messages", 1425, 45, true, "PRESETMSG", ChatToolDoes::Presets},
    {"Font", 1770, 45, true, "FONT", ChatToolDoes::Font},
    {"Voice Chat", 2115, 45, true, "VOICEOFF", ChatToolDoes::None},
    {"HandsFree", 2850, 45, false, "HANDSOFF", ChatToolDoes::None},
    {"Speak", 3195, 45, false, "SPEAKOFF", ChatToolDoes::None},
    {"Send file", 2460, 45, true, "SENDFILE", ChatToolDoes::Files},
};
// Each tool is created this size in twips. The design lefts step by 345 (45, 390, 735, …), so
// tools side by side just touch.
constexpr int kToolWidth = 345;
constexpr int kToolHeight = 315;

} // namespace

// Hands the same 11 designs that createControls and LoadSkinImages index by position to other
// code.
std::span<const ChatToolDesign> frmChat::toolDesigns()
{
    return kTools;
}

// Makes the four edge-piece groups from the layout's frame measures. ApplyLayout later places them
// with PlacePieces and redraws them.
void frmChat::createFrame()
{
    SkinnedFrame::CreatePieces(this, {imgTop, imgLeft, imgRight, imgBottom}, mLayout.frame());
}

void frmChat::createControls()
{
    // The conversation box and the scratch box must exist before the feed, which is built on both.
    // Only the send box gets this window's event filter, so eventFilter sees its keys.
    rtfMesreceive = ChatComposer::CreateConversationBox(this);
    rtfmesSend = new RichTextBox(this);
    rtfmesSend->setObjectName(QStringLiteral("rtfmesSend"));
    rtfmesSend->installEventFilter(this);
    rtfmestemp = ChatComposer::CreateScratchBox(this);
    mFeed = new ConversationFeed(mCtx, *rtfMesreceive, *rtfmestemp, *this, this);
    editMenu = new EditMenu(mCtx, rtfmesSend, this);
    editMenu->Install(rtfMesreceive, EditMenu::Role::Preview);
    editMenu->Install(rtfmesSend, EditMenu::Role::Source);
    connect(editMenu, &EditMenu::ProcessPresetMsg, this, &frmChat::ProcessPresetMsg);

    pctChatbar = ChatToolBar::CreateStrip(this, imgback);
    // Tools are made in kTools order, so imgChatTools[i] is kTools[i]. SetImageStatus and
    // eventFilter rely on indices 7 to 9 being the voice tools.
    for (int i = 0; i < 11; ++i)
        imgChatTools[i] = ChatToolBar::CreateTool(pctChatbar, kTools[i], kToolWidth, kToolHeight);
    // Tags start as "Off". SetImageStatus stores "On" or "Off" here and reads the tag again when a
    // voice tool is only re-enabled.
    mToolTags[7] = mToolTags[8] = mToolTags[10] = QStringLiteral("Off");

    ChkAllowEnter = new QCheckBox(pctChatbar);
    lblAllowEnter = new QLabel(QStringLiteral("&Allow Enter"), pctChatbar);
    lblAllowEnter->setBuddy(ChkAllowEnter);
    chkSeal = new QCheckBox(pctChatbar);
    lblSeal = new QLabel(QStringLiteral("&Seal"), pctChatbar);
    lblSeal->setBuddy(chkSeal);
    // The captions keep their design width unless the desktop's font needs
    // more; the layout places the check boxes from these widths.
    lblAllowEnter->installEventFilter(this);
    lblSeal->installEventFilter(this);
    mLayout.AllowEnterCaption =
        qMax(mLayout.AllowEnterCaption, lblAllowEnter->sizeHint().width() * kTwips);
    mLayout.SealCaption = qMax(mLayout.SealCaption, lblSeal->sizeHint().width() * kTwips);
    connect(ChkAllowEnter, &QCheckBox::clicked, this, &frmChat::ChkAllowEnter_Click);

    // The splitter between the conversation and the edit box. picVSplit is the bar drawn while
    // dragging, hidden until a press on imgmdResize.
    imgmdResize = new QWidget(this);
    imgmdResize->setCursor(Qt::SizeVerCursor);
    imgmdResize->installEventFilter(this);
    picVSplit = new QWidget(this);
    picVSplit->setAutoFillBackground(true);
    QPalette bar = picVSplit->palette();
    bar.setColor(QPalette::Window, QColor(171, 200, 242));
    picVSplit->setPalette(bar);
    picVSplit->hide();

    cmdSend = new QPushButton(this);
    cmdSend->setIconSize(QSize(40, 40));
    QFont small = cmdSend->font();
    small.setPointSize(7);
    cmdSend->setFont(small);
    connect(cmdSend, &QPushButton::clicked, this, &frmChat::cmdSend_Click);

    cmdSeal = new QPushButton(this);
    cmdSeal->setFlat(true);
    cmdSeal->setToolTip(QStringLiteral("Sealed message"));
    cmdSeal->hide();
    connect(cmdSeal, &QPushButton::clicked, this, &frmChat::cmdSeal_Click);

    // Plain text, so a peer's name in the typing notice is never read as markup.
    lblstatus = new QLabel(this);
    lblstatus->setTextFormat(Qt::PlainText);
    lblstatus->setStyleSheet(QStringLiteral("color: white;"));
    // Filtered so that a press on the title moves the window and a double click maximises or
    // restores it.
    lblTitle = new QLabel(this);
    lblTitle->installEventFilter(this);
    // Word wrap is what lets fitChatUser put one character on each line.
    lblChatUser = new QLabel(this);
    lblChatUser->setTextFormat(Qt::PlainText);
    lblChatUser->setWordWrap(true);
    lblChatUser->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lblChatUser->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));
    mCaption.Create(
        this, imgClose, imgMinimize, [this] { imgClose_Click(); }, [this] { imgMinimize_Click(); });
}

// Pictures are fetched at each tool's current size, so createControls must have sized the tools
// first. The last three calls also hide tools 8 and 9, because tool 7 goes "Off".
void frmChat::LoadSkinImages()
{
    for (int i = 0; i < 11; ++i) {
        imgChatTools[i]->setCursor(Qt::PointingHandCursor);
        imgChatTools[i]->setPixmap(ChatPictures::GetPicture(QString::fromLatin1(kTools[i].picture),
                                                            imgChatTools[i]->size()));
    }
    mCaption.Load();
    SetImageStatus(7, QStringLiteral("Off"));
    SetImageStatus(8, QStringLiteral("Off"));
    SetImageStatus(9, QStringLiteral("Off"));
}

// Only tools 7 to 9 take a status. For example, tool 9 with "Enabled" and a stored tag "On" shows
// SPEAKON and is enabled. Tool 7 with "Off" shows VOICEOFF and hides 8 and 9.
void frmChat::SetImageStatus(int Index, const QString &Status)
{
    if (Index < 7 || Index > 9)
        return;
    const bool on = Status == QLatin1String("On");
    const bool off = Status == QLatin1String("Off");
    const bool enabled = Status == QLatin1String("Enabled");
    const bool disabled = Status == QLatin1String("Disabled");
    // "Enabled" and "Disabled" leave the tag as it was, so re-enabling brings back the last on or
    // off picture.
    if (on || off)
        mToolTags[Index] = Status;
    const bool tagOn = mToolTags[Index] == QLatin1String("On");
    QString key;
    QLabel *tool = imgChatTools[Index];
    // Tool 8 shows HANDSOFF for every status but "On", including unknown ones, and its enabled
    // state is never touched here.
    if (Index == 8) {
        key = on ? QStringLiteral("HANDSON") : QStringLiteral("HANDSOFF");
    } else {
        const QString name = Index == 7 ? QStringLiteral("VOICE") : QStringLiteral("SPEAK");
        if (on)
            key = name + QStringLiteral("ON");
        else if (off)
            key = name + QStringLiteral("OFF");
        else if (enabled)
            key = name + (tagOn ? QStringLiteral("ON") : QStringLiteral("OFF"));
        else if (disabled)
            key = name + QStringLiteral("DIS");
        else
            return; // no picture for any other status
        if (enabled)
            tool->setEnabled(true);
        if (disabled)
            tool->setEnabled(false);
        // Turning voice off hides hands-free and speak; nothing in this method shows them again.
        if (Index == 7 && off) {
            imgChatTools[8]->hide();
            imgChatTools[9]->hide();
        }
    }
    tool->setPixmap(ChatPictures::GetPicture(key, tool->size()));
}

// ApplyLayout and the splitter drag both take the height from here, so they lay out against the
// same figure.
int frmChat::LayoutHeightTwips() const
{
    return (height() + kEdgeY) * kTwips;
}

// Skipped while loading or minimised. When the layout asks for more height or width, the window is
// only resized and the method returns. The resize comes back through resizeEvent for a fresh pass,
// height first and then width.
void frmChat::ApplyLayout()
{
    using L = ChatFrameLayout;
    if (mLoading || isMinimized())
        return;
    const int W = (width() + kEdgeX) * kTwips;
    const int H = LayoutHeightTwips();
    const L::Result result = mLayout.Layout(W, H, kTwips);
    if (result == L::Result::RaiseHeight) {
        // Minus the edge, so the next pass's (height + kEdgeY) × kTwips comes to MinHeight again.
        resize(width(), Twips::ToPixels(L::MinHeight) - kEdgeY);
        return;
    }
    if (result == L::Result::RaiseWidth) {
        resize(Twips::ToPixels(L::MinWidth) - kEdgeX, height());
        return;
    }
    const auto place = [this](QWidget *w, int c) {
        w->setGeometry(pixels(mLayout[c]));
    };
    SkinnedFrame::PlacePieces({imgTop, imgLeft, imgRight, imgBottom}, mLayout.frame());
    place(rtfMesreceive, L::rtfMesreceive);
    place(pctChatbar, L::pctChatbar);
    place(imgback, L::imgback);
    place(imgmdResize, L::imgmdResize);
    place(rtfmesSend, L::rtfmesSend);
    place(cmdSend, L::cmdSend);
    place(cmdSeal, L::cmdSeal);
    place(lblstatus, L::lblstatus);
    place(lblTitle, L::lblTitle);
    place(lblChatUser, L::lblChatUser);
    place(imgClose, L::imgClose);
    place(imgMinimize, L::imgMinimize);
    place(ChkAllowEnter, L::ChkAllowEnter);
    place(chkSeal, L::chkSeal);
    place(lblAllowEnter, L::lblAllowEnter);
    place(lblSeal, L::lblSeal);
    // Runs after the label is placed, so the caption is fitted to its new size.
    CaptionFit::Fit(lblAllowEnter, QStringLiteral("&Allow Enter"));
    fitChatUser();
    SkinnedFrame::RedrawPieces(this);
    // The seal picture is fetched at the button's size, so it is fetched again on every layout.
    cmdSeal->setIcon(QIcon(ChatPictures::GetPicture(QStringLiteral("SEAL"), cmdSeal->size())));
    cmdSeal->setIconSize(cmdSeal->size());
    // Cleared around maximising and around a splitter drop, so those geometries do not replace the
    // bounds that restoring returns to.
    if (mRememberBounds)
        mRestoreBounds = geometry();
}

// For example, a label 150 pixels high with a 15-pixel line spacing gives 10 lines. A 13-character
// name is then cut to 9 characters plus "…". The qMax calls keep a zero spacing from dividing and
// keep a zero-line label down to "…".
void frmChat::fitChatUser()
{
    // One letter a line down the narrow right panel: a blank after every
    // character lets the label wrap between all of them. A blank of the name
    // itself would vanish in the wrap, so it goes in as a non-breaking space
    // that stands as an empty line. A name longer than the panel ends in "…"
    // and shows whole as the tool tip.
    lblChatUser->ensurePolished();
    const int lines = lblChatUser->height() / qMax(1, lblChatUser->fontMetrics().lineSpacing());
    QString shown = mChatUserCaption;
    const bool cut = shown.size() > lines;
    if (cut)
        shown = shown.left(qMax(0, lines - 1)) + QChar(0x2026);
    QString spaced;
    for (QChar c : shown) {
        spaced.append(c == QLatin1Char(' ') ? QChar(QChar::Nbsp) : c);
        spaced.append(QLatin1Char(' '));
    }
    lblChatUser->setText(spaced);
    lblChatUser->setToolTip(cut ? mChatUserCaption : QString());
}

// A press on the window itself may start a move or a size; only when frameMousePress does not take
// it does Qt's default handling run.
void frmChat::mousePressEvent(QMouseEvent *event)
{
    if (!frameMousePress(this, event))
        QWidget::mousePressEvent(event);
}

// Every resize lays out again, including the resizes that ApplyLayout itself asks for.
void frmChat::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    ApplyLayout();
}

// Sizes are kept in twips, with defaults of 6250 by 4500. A stored value that is not a number
// reads as 0 and is raised to the least size.
void frmChat::RestoreGeometry()
{
    using L = ChatFrameLayout;
    SettingsStore &s = mCtx.settings();
    int w = qRound(s.GetSetting(kFrameSettings, QStringLiteral("ChatWidth"), "6250").toDouble());
    int h = qRound(s.GetSetting(kFrameSettings, QStringLiteral("ChatHeight"), "4500").toDouble());
    w = qMax(w, L::MinWidth);
    h = qMax(h, L::MinHeight);
    resize(Twips::ToPixels(QSize(w, h)));
}

// For example, a 1920 by 1080 screen gives an offset of 64, 49 and a size of 1792 by 936. With no
// screen at all, a 1024 by 768 area is assumed.
QRect frmChat::maximizedBounds() const
{
    const QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen();
    const QRect full = s ? s->geometry() : QRect(0, 0, 1024, 768);
    // Most of the screen but not all of it: the window stays a movable,
    // sizable window rather than the desktop's maximised state.
    return QRect(full.topLeft() + QPoint(full.width() / 30, full.height() / 22),
                 QSize(full.width() * 14 / 15, full.height() * 13 / 15));
}

// A size at or above the maximised bounds is not stored, so the last smaller size stays on disk.
// The splitter's top is stored in twips as ChatHlimit.
void frmChat::SaveGeometry()
{
    SettingsStore &s = mCtx.settings();
    const QRect max = maximizedBounds();
    if (width() < max.width())
        s.SaveSetting(kFrameSettings, QStringLiteral("ChatWidth"),
                      QString::number(width() * kTwips));
    if (height() < max.height())
        s.SaveSetting(kFrameSettings, QStringLiteral("ChatHeight"),
                      QString::number(height() * kTwips));
    s.SaveSetting(kFrameSettings, QStringLiteral("ChatHlimit"),
                  QString::number(mLayout[ChatFrameLayout::imgmdResize].T));
}

// mWindowState only toggles between "Normal" and "Maximized". Restore bounds are taken before
// maximising, and recording is off while setGeometry relays the window out.
void frmChat::MaximizeOrRestore()
{
    if (mWindowState == QLatin1String("Normal")) {
        mRestoreBounds = geometry();
        mRememberBounds = false;
        setGeometry(maximizedBounds());
        mWindowState = QStringLiteral("Maximized");
        mRememberBounds = true;
    } else {
        // On at once, so the restored geometry is recorded by the layout that setGeometry sets
        // off.
        mRememberBounds = true;
        setGeometry(mRestoreBounds);
        mWindowState = QStringLiteral("Normal");
    }
}

// The hover look is cleared first. With mbolConnect false, the edit box no longer answers keys and
// the compose checks fail while the window closes.
void frmChat::imgClose_Click()
{
    mCaption.SetHover(imgClose, false);
    mbolConnect = false;
    close();
}

void frmChat::imgMinimize_Click()
{
    SkinnedFrame::ShowCaptionButton(imgMinimize, QStringLiteral("MIN"), false);
    showMinimized();
}

// The title label and every top piece count as title, which is where FramePress lets the window be
// dragged.
bool frmChat::frameMousePress(QWidget *piece, QMouseEvent *event)
{
    const bool title =
        piece == lblTitle || std::find(imgTop.begin(), imgTop.end(), piece) != imgTop.end();
    return SkinnedFrame::FramePress(this, piece, event, title);
}

// The order matters. Keys come first: hot keys, then the edit box's own keys, and keys of other
// widgets pass on. Then drops, tool clicks and the splitter. Then presses on frame pieces, title
// double clicks, caption hover, and finally releases on caption buttons and labels.
bool frmChat::eventFilter(QObject *watched, QEvent *event)
{
    auto *w = qobject_cast<QWidget *>(watched);
    const QEvent::Type type = event->type();
    // Only key presses aimed at this window's own widgets are looked at.
    if (type == QEvent::KeyPress && w && w->window() == this) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (windowHotKey(key))
            return true;
        if (watched == rtfmesSend) {
            if (editBoxKey(key))
                return true;
            bool handled = false;
            rtfmesSend_KeyPress(key, handled);
            return handled;
        }
        return false;
    }
    if (dropEvent(watched, event))
        return true;
    if (type == QEvent::MouseButtonRelease) {
        const auto tool = std::find(imgChatTools.begin(), imgChatTools.end(), w);
        // When no tool matches, the index comes out as 11, but it is used only when a tool was
        // found.
        const int index = int(tool - imgChatTools.begin());
        // The voice tools (7, 8, 9) answer the mouse themselves.
        if (tool != imgChatTools.end() && (index < 7 || index > 9)) {
            imgChatTools_Click(index);
            return true;
        }
    }
    if (watched == imgmdResize) {
        // The bar gets every kind of event; only mouse events may be read as one.
        const int H = LayoutHeightTwips();
        if (type == QEvent::MouseButtonPress) {
            picVSplit->setGeometry(imgmdResize->geometry());
            picVSplit->show();
            picVSplit->raise();
            mDragging = true;
            return true;
        }
        if (type == QEvent::MouseMove && mDragging) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            // The mouse position is local to the bar. It goes to DragBarTop in twips, and the
            // ghost bar moves to the top that comes back.
            const int top = mLayout.DragBarTop(H, int(mouse->position().y()) * kTwips);
            picVSplit->move(picVSplit->x(), Twips::ToPixels(top));
            return true;
        }
        if (type == QEvent::MouseButtonRelease && mDragging) {
            picVSplit->hide();
            mDragging = false;
            // The layout is redone only when DropSplitter accepts the new top.
            if (mLayout.DropSplitter(H, picVSplit->y() * kTwips)) {
                mRememberBounds = false;
                ApplyLayout();
                mRememberBounds = true;
            }
            return true;
        }
        return false;
    }
    // Frame art is any widget with an "art" property.
    if (type == QEvent::MouseButtonPress && w && (w->property("art").isValid() || w == lblTitle))
        return frameMousePress(w, static_cast<QMouseEvent *>(event));
    if (type == QEvent::MouseButtonDblClick &&
        (w == lblTitle || std::find(imgTop.begin(), imgTop.end(), w) != imgTop.end())) {
        MaximizeOrRestore();
        return true;
    }
    if (type == QEvent::MouseMove) {
        // Hover tracking never consumes the move. The flag tells the caption whether the widget is
        // a right-edge piece.
        mCaption.Track(w, std::find(imgRight.begin(), imgRight.end(), w) != imgRight.end());
        return false;
    }
    if (type == QEvent::MouseButtonRelease) {
        // A release on a caption button is settled before the labels get their turn.
        if (mCaption.Release(w))
            return true;
        if (w == lblAllowEnter) {
            lblAllowEnter_Click();
            return true;
        }
        if (w == lblSeal) {
            lblSeal_Click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
