// Set-up and closing of the group window.
#include "groupchat/frmGroupChat.h"

#include "chat/ChatFont.h"
#include "chat/ChatLogFile.h"
#include "chat/EditMenu.h"
#include "core/AppContext.h"
#include "core/WindowRegistry.h"
#include "groupchat/GroupCloseSettings.h"
#include "platform/richtext/RichTextBox.h"
#include "settings/frmUserOpt.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

using GroupCloseSettings::kTwipsPerPixel;

namespace {

const QString kSettings = QStringLiteral("Settings");
constexpr int kMinTwips = 5000;
constexpr int kSendAreaTwips = 1800;

} // namespace

frmGroupChat::frmGroupChat(AppContext &ctx)
    : mCtx(ctx)
{
    mRemovemethod = QStringLiteral("Self");
    setAttribute(Qt::WA_DeleteOnClose);
    createControls();
    Form_Load();
}

frmGroupChat::~frmGroupChat()
{
    Form_Unload();
}

void frmGroupChat::createControls()
{
    tvwGroupUsers = new QTreeWidget(this);
    tvwGroupUsers->setHeaderHidden(true);
    tvwGroupUsers->setMinimumWidth(130);
    tvwGroupUsers->setFont(QFont(QStringLiteral("Tahoma"), 8));
    rtfMesreceive = new RichTextBox(this);
    rtfMesreceive->setReadOnly(true);
    rtfmesSend = new RichTextBox(this);
    rtfmestemp = new RichTextBox(this);
    rtfmestemp->hide();
    auto *editMenu = new EditMenu(mCtx, rtfmesSend, this);
    editMenu->Install(rtfMesreceive, EditMenu::Role::Preview);
    editMenu->Install(rtfmesSend, EditMenu::Role::Source);
    editMenu->ProcessPresetMsg = [this](const QString &key, const QString &message) {
        ProcessPresetMsg(key, message);
    };
    cmdSend = new QPushButton(tr("&Send"), this);
    ChkAllowEnter = new QCheckBox(QStringLiteral("&Allow Enter"), this);
    lblstatus = new QLabel(this);
    lblstatus->setTextFormat(Qt::PlainText);
    tmrWatch = new QTimer(this);
    tmrWatch->setInterval(1000);

    auto *sendArea = new QWidget(this);
    auto *sendLayout = new QVBoxLayout(sendArea);
    sendLayout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QHBoxLayout;
    bar->addWidget(lblstatus, 1);
    bar->addWidget(ChkAllowEnter);
    sendLayout->addLayout(bar);
    auto *typing = new QHBoxLayout;
    typing->addWidget(rtfmesSend, 1);
    typing->addWidget(cmdSend);
    sendLayout->addLayout(typing, 1);

    splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(rtfMesreceive);
    splitter->addWidget(sendArea);
    splitter->setChildrenCollapsible(false);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(splitter, 3);
    layout->addWidget(tvwGroupUsers, 1);

    connect(cmdSend, &QPushButton::clicked, this, &frmGroupChat::cmdSend_Click);
    connect(tmrWatch, &QTimer::timeout, this, &frmGroupChat::tmrWatch_Timer);
    connect(ChkAllowEnter, &QCheckBox::clicked, this, &frmGroupChat::ChkAllowEnter_Click);
    connect(tvwGroupUsers, &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem *item) { tvwGroupUsers_Expanded(item, true); });
    connect(tvwGroupUsers, &QTreeWidget::itemCollapsed, this,
            [this](QTreeWidgetItem *item) { tvwGroupUsers_Expanded(item, false); });
    // The window sees every key before its controls.
    for (QWidget *w : {static_cast<QWidget *>(rtfmesSend), static_cast<QWidget *>(rtfMesreceive),
                       static_cast<QWidget *>(tvwGroupUsers), static_cast<QWidget *>(cmdSend),
                       static_cast<QWidget *>(ChkAllowEnter)})
        w->installEventFilter(this);
}

void frmGroupChat::Form_Load()
{
    setWindowTitle(QStringLiteral("Group Chat"));
    SettingsStore &s = mCtx.settings();
    const int width =
        std::max(kMinTwips, int(s.GetSetting(kSettings, "ChatWidthGroup", "5000").toFloat()));
    const int height =
        std::max(kMinTwips, int(s.GetSetting(kSettings, "ChatHeightGroup", "5000").toFloat()));
    resize(width / kTwipsPerPixel, height / kTwipsPerPixel);
    // The split line stays at least kSendAreaTwips from the top and the bottom.
    bool ok = false;
    int limit = s.GetSetting(kSettings, "ChatHlimitGroup", QString()).toInt(&ok);
    if (!ok)
        limit = height - kSendAreaTwips;
    limit = std::clamp(limit, kSendAreaTwips, std::max(kSendAreaTwips, height - kSendAreaTwips));
    splitter->setSizes({limit / kTwipsPerPixel, (height - limit) / kTwipsPerPixel});

    connect(mCtx.gEvent.get(), &clsEvent::Usermodify, this, &frmGroupChat::mEvent_Usermodify);
    connect(mCtx.gEvent.get(), &clsEvent::Groupmodify, this, &frmGroupChat::RefreshGroupUsers);

    gInviteList.add(mCtx.CurrentUser->HostIp, mCtx.CurrentUser->HostIp);
    rtfMesreceive->clear();
    rtfMesreceive->setSelColor(Qt::black);
    rtfMesreceive->setSelFontName(QStringLiteral("Verdana"));
    rtfMesreceive->setSelFontSize(9);
    SetFontDetails();
    RefreshGroupUsers();
    ChkAllowEnter->setChecked(s.GetSetting(kSettings, "AllowEnter", "0").toInt() == 1);
}

void frmGroupChat::SetFontDetails()
{
    rtfmesSend->clear();
    ChatFont::Read(mCtx.settings()).ApplyTo(*rtfmesSend);
}

void frmGroupChat::ChkAllowEnter_Click()
{
    mCtx.settings().SaveSetting(kSettings, "AllowEnter", ChkAllowEnter->isChecked() ? "1" : "0");
}

void frmGroupChat::closeEvent(QCloseEvent *event)
{
    Form_Unload();
    event->accept();
}

void frmGroupChat::Form_Unload()
{
    if (mClosed)
        return;
    mClosed = true;
    tmrWatch->stop();
    SaveMeasures();
    WriteGroupChatLog();
    if (mRemovemethod != QLatin1String("Remote")) {
        SendCloseMessage();
        if (WindowRegistry::Find(mCtx.GroupChats, mGroupkey) == this)
            mCtx.GroupChats.remove(mGroupkey);
    }
    // No later broker event reaches the closed window.
    disconnect(mCtx.gEvent.get(), nullptr, this, nullptr);
}

void frmGroupChat::SaveMeasures()
{
    SettingsStore &s = mCtx.settings();
    const QSize screenSize = screen() ? screen()->geometry().size() : QSize(1024, 768);
    const int width = this->width() * kTwipsPerPixel;
    const int height = this->height() * kTwipsPerPixel;
    if (GroupCloseSettings::SavesWidth(width, screenSize.width()))
        s.SaveSetting(kSettings, "ChatWidthGroup", QString::number(width));
    if (GroupCloseSettings::SavesHeight(height, screenSize.height()))
        s.SaveSetting(kSettings, "ChatHeightGroup", QString::number(height));
    const QList<int> sizes = splitter->sizes();
    if (!sizes.isEmpty())
        s.SaveSetting(kSettings, "ChatHlimitGroup",
                      QString::number(sizes.first() * kTwipsPerPixel));
    s.SaveSetting(kSettings, "AllowEnter", ChkAllowEnter->isChecked() ? "1" : "0");
}

void frmGroupChat::WriteGroupChatLog()
{
    if (rtfMesreceive->Text().isEmpty())
        return;
    const QString participants = GetGroupParticipants();
    if (participants.isEmpty())
        return;
    const QString folder = mCtx.UserOpt ? mCtx.UserOpt->txtLogPath.Text : QString();
    QString error;
    if (!ChatLogFile::AppendEntry(folder, QStringLiteral("Group Chat to : ") + participants,
                                  rtfMesreceive->TextRTF().toLatin1(), mCtx.clock().now(), &error))
        mCtx.prompt().notify(QStringLiteral("Write to log failed : ") + error,
                             QStringLiteral("Velmora"), PromptService::Icon::Information);
}

QString frmGroupChat::GetGroupParticipants() const
{
    QStringList names;
    for (int g = 0; g < tvwGroupUsers->topLevelItemCount(); ++g) {
        const QTreeWidgetItem *group = tvwGroupUsers->topLevelItem(g);
        for (int i = 0; i < group->childCount(); ++i) {
            const QTreeWidgetItem *node = group->child(i);
            const QString key = node->data(0, KeyRole).toString();
            if (key == mCtx.CurrentUser->HostIp)
                continue;
            const UserPtr u = mCtx.Users.value(key);
            names
                << (u ? u->Username() + QLatin1Char('@') + u->Hostname() : node->text(0)).toUpper();
        }
    }
    return names.join(QLatin1Char(','));
}
