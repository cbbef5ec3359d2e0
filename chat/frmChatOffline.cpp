#include "chat/frmChatOffline.h"

#include "chat/ConversationLog.h"
#include "chat/ReplaceRTFPictures.h"
#include "chat/ScratchLayout.h"
#include "chat/ScrollBarReserve.h"
#include "core/AppContext.h"
#include "core/ChatWindow.h"
#include "core/ModCommon.h"
#include "core/UserDirectory.h"
#include "core/WindowCascade.h"
#include "core/WindowRegistry.h"
#include "core/clsUser.h"
#include "platform/Clock.h"
#include "platform/Twips.h"
#include "platform/richtext/RichTextBox.h"
#include "settings/frmUserOpt.h"
#include "widgets/ChatPictures.h"
#include "widgets/EditMenu.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTextCursor>

using ModCommon::ProperCase;

namespace {

constexpr int kMinWidth = 6000;
constexpr int kMinHeight = 3500;

QRect pixels(int left, int top, int width, int height)
{
    return Twips::ToPixels(left, top, width, height);
}

} // namespace

frmChatOffline::frmChatOffline(AppContext &ctx)
    // A title and a close box, but neither minimise nor maximise: the viewer
    // is read and answered, not kept.
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , mCtx(ctx)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Offline Message - Velmora"));
    resize(Twips::ToPixels(7005), Twips::ToPixels(4275));

    frBorder = new QFrame(this);
    frBorder->setFrameShape(QFrame::StyledPanel);
    frBorder->setGeometry(pixels(75, 0, 6870, 3765));
    picHold = new QWidget(frBorder);
    picHold->setGeometry(pixels(45, 135, 6765, 3555));
    imgTitle = new QLabel(picHold);
    imgTitle->setScaledContents(true);
    imgTitle->setGeometry(pixels(45, 0, 525, 480));
    imgTitle->setPixmap(ChatPictures::GetPicture(QStringLiteral("OFFLINEMSG"), imgTitle->size()));
    lblTitle = new QLabel(QStringLiteral("&Message from :"), picHold);
    lblTitle->setGeometry(pixels(645, 150, 1110, 195));
    lblTitle->adjustSize();
    lblUserName = new QLabel(picHold);
    lblUserName->setTextFormat(Qt::PlainText);
    lblUserName->setGeometry(pixels(1800, 165, 4725, 240));
    // The caption may be wider in the desktop's font than it was designed.
    lblUserName->move(qMax(lblUserName->x(), lblTitle->geometry().right() + 6), lblUserName->y());
    QFont bold = lblUserName->font();
    bold.setBold(true);
    lblUserName->setFont(bold);
    rtfMesshow = new RichTextBox(picHold);
    rtfMesshow->setLocked(true);
    rtfMesshow->setGeometry(pixels(15, 495, 6735, 3060));
    lblTitle->setBuddy(rtfMesshow);
    (new EditMenu(mCtx, nullptr, this))->Install(rtfMesshow, EditMenu::Role::Offline);
    rtfmestemp = new RichTextBox(this);
    rtfmestemp->hide();
    // It only composes and is never seen: laying its lines out is wasted work,
    // and a long message would pay for it at every step.
    ScratchLayout::Install(*rtfmestemp);

    QFont tahoma(QStringLiteral("Tahoma"));
    cmdReply = new QPushButton(QStringLiteral("&Reply"), this);
    cmdReply->setFont(tahoma);
    cmdReply->setGeometry(pixels(4755, 3855, 1035, 360));
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setFont(tahoma);
    cmdCancel->setGeometry(pixels(5880, 3855, 1035, 360));
    ImgHelp = new QLabel(this);
    ImgHelp->setGeometry(pixels(75, 3900, 285, 300));
    ImgHelp->setCursor(Qt::WhatsThisCursor);
    ImgHelp->setToolTip(QStringLiteral("Help"));
    ImgHelp->installEventFilter(this);

    connect(cmdReply, &QPushButton::clicked, this, &frmChatOffline::cmdReply_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmChatOffline::cmdCancel_Click);
}

QString frmChatOffline::senderText() const
{
    return ProperCase(mUser) + QLatin1Char('@') +
           ProperCase(UserDirectory::HostNameByHost(mCtx, mHost));
}

void frmChatOffline::SetChatMsg(const QString &StrDispName)
{
    const QString sender = senderText();
    // The sender's program sends his display name in capitals; every other
    // window shows a user's name with only its first letter in capitals.
    lblUserName->setText(StrDispName.isEmpty() ? sender : ProperCase(StrDispName));
    lblUserName->setToolTip(sender);
    if (!isVisible()) {
        // In the middle of the screen, clear of the file windows that a log-in
        // brings at the top left; a second sender's viewer steps aside.
        if (mCtx.UserOpt)
            UserOptForm(mCtx).CenterForm(this);
        move(WindowCascade::FreeSpot(*this, pos()));
    }
    show();

    // The sender's text is shown only through our own RTF reader.
    rtfmestemp->clear();
    rtfmestemp->setSelRTF(mMsgData);
    ::ReplaceRTFPictures(*rtfmestemp->document());
    rtfmestemp->selectAll();
    // A later message goes above the earlier ones.
    rtfMesshow->setSelStart(0);
    const bool earlier = !rtfMesshow->document()->isEmpty();
    {
        const ScrollBarReserve reserve(*rtfMesshow, rtfmestemp->document()->characterCount(),
                                       rtfmestemp->document()->blockCount());
        // One edit: the box lays the message out once.
        QTextCursor top(rtfMesshow->document());
        top.beginEditBlock();
        top.movePosition(QTextCursor::Start);
        if (earlier) {
            top.insertBlock();
            top.movePosition(QTextCursor::Start);
        }
        rtfMesshow->setTextCursor(top);
        rtfMesshow->setSelRTF(rtfmestemp->SelRTF());
        top.endEditBlock();
    }
    QTextCursor end(rtfMesshow->document());
    end.movePosition(QTextCursor::End);
    rtfMesshow->setTextCursor(end);
    rtfmestemp->clear();
    mMsgData.clear();
}

void frmChatOffline::cmdReply_Click()
{
    QString user = mUser;
    QString host = mHost;
    if (UserDirectory::IsUserActive(mCtx, user, host)) {
        QString lookup = mHost;
        const QString ip = UserDirectory::HostIpByHost(mCtx, lookup);
        if (mCtx.Users.contains(ip)) {
            const clsUser &peer = *mCtx.Users.value(ip);
            if (ChatWindow *chat = WindowRegistry::OpenChatWindow(mCtx, peer.Username(),
                                                                  peer.Hostname(), peer.HostIp)) {
                chat->widget()->setVisible(true);
                chat->widget()->show();
                chat->widget()->raise();
            }
        }
    } else {
        WindowRegistry::ShowInstantMessageWindow(mCtx, mUser + QLatin1Char('@') + mHost, false);
    }
    close();
}

void frmChatOffline::cmdCancel_Click()
{
    close();
}

void frmChatOffline::closeEvent(QCloseEvent *event)
{
    if (!mClosed) {
        mClosed = true;
        // The next message of this sender opens a new viewer.
        for (const QString &key : mCtx.OfflineChats.keys()) {
            if (mCtx.OfflineChats.value(key) == static_cast<QWidget *>(this))
                mCtx.OfflineChats.remove(key);
        }
        WriteOfflineLog();
    }
    event->accept();
}

void frmChatOffline::WriteOfflineLog()
{
    WriteConversationLog(mCtx, *rtfMesshow,
                         QStringLiteral("Offline Message from : ") + senderText(),
                         QStringLiteral("Write Offline message in to log failed : "));
}

void frmChatOffline::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int pixel = 1;
    // Compared in whole pixels, as the least size is set: 3500 twips are 233
    // pixels, which are 3495 twips again.
    if (height() < Twips::ToPixels(kMinHeight)) {
        resize(width(), Twips::ToPixels(kMinHeight));
        return;
    }
    if (width() < Twips::ToPixels(kMinWidth)) {
        resize(Twips::ToPixels(kMinWidth), height());
        return;
    }
    const int SW = width();
    const int SH = height();
    frBorder->setGeometry(Twips::ToPixels(40), 0, SW - Twips::ToPixels(80),
                          SH - (12 * pixel + cmdReply->height()));
    picHold->resize(frBorder->width() - 8 * pixel,
                    frBorder->height() - (4 * pixel + lblTitle->y()) - picHold->y());
    cmdReply->move(SW - (cmdCancel->width() + cmdReply->width() + 10 * pixel),
                   frBorder->y() + frBorder->height() + 6 * pixel);
    cmdCancel->move(cmdReply->x() + cmdReply->width() + 6 * pixel, cmdReply->y());
    rtfMesshow->resize(picHold->width() - rtfMesshow->x(), picHold->height() - rtfMesshow->y());
    ImgHelp->move(ImgHelp->x(), frBorder->y() + frBorder->height() + 8 * pixel);
    ImgHelp->setPixmap(ChatPictures::GetPicture(QStringLiteral("HELP"), ImgHelp->size()));
}

bool frmChatOffline::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ImgHelp && event->type() == QEvent::MouseButtonRelease) {
        if (!mCtx.HelpFile.isEmpty())
            ModCommon::ShellOpen(mCtx.launcher(), mCtx.HelpFile);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
