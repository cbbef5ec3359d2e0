/*
 * Provides fake windows for each kind the core asks a WindowFactory for, plus the factory that
 * makes them. The factory registers itself on the AppContext when it is built and unregisters when
 * it is destroyed. Each create call allocates a window, keeps a QPointer to it in a list for its
 * kind, and returns it. A test can therefore reach every window the core opened, and sees null
 * once something deleted it. The destructor deletes whatever is still alive, and group windows are
 * also entered in the context's GroupChats registry under their key.
 */
#pragma once

#include "FakeChatWindow.h"

#include "core/AppContext.h"
#include "core/GroupChatWindow.h"
#include "core/MessageRecord.h"
#include "core/OfflineChatWindow.h"
#include "core/ReceiveWindow.h"
#include "core/ReminderDisplay.h"
#include "core/SendWindow.h"
#include "core/WindowFactory.h"
#include "core/WindowRegistry.h"

#include <QPointer>
#include <QTcpSocket>
#include <QWidget>

// An offline-message viewer that keeps what it was asked to show.
class FakeOfflineWindow : public QWidget, public OfflineChatWindow
{
public:
    QWidget *widget() override { return this; }
    void SetChatMsg(const QString &StrDispName) override
    {
        // Each shown line is the display name, a colon, then the pending mMsgData, which is then
        // cleared so the next call starts empty.
        shown << StrDispName + QLatin1Char(':') + mMsgData;
        mMsgData.clear();
    }
    QStringList shown;
};

// A receive window that keeps its connection and what arrived on it.
class FakeReceiveWindow : public QWidget, public ReceiveWindow
{
public:
    QWidget *widget() override { return this; }
    void acceptConnection(QTcpSocket *socket) override
    {
        // The window takes ownership of the socket; transferEnded reads true once the socket is
        // deleted and connection turns null.
        socket->setParent(this);
        connection = socket;
    }
    bool transferEnded() const override { return connection.isNull(); }
    void takeWaiting() override {}
    QPointer<QTcpSocket> connection;
};

// A group-chat window that records the calls the core makes.
class FakeGroupWindow : public QWidget, public GroupChatWindow
{
public:
    QWidget *widget() override { return this; }
    // Membership comes only from AddGroupUser; RemoveGroupUser records the call but leaves members
    // unchanged.
    bool IsMember(const QString &key) const override { return members.contains(key); }
    void AddGroupUser(const QString &lhost) override
    {
        calls << "add " + lhost;
        members << lhost;
    }
    void RemoveGroupUser(const QString &lhost) override { calls << "remove " + lhost; }
    void DisplayMessage(const QString &lData) override { calls << "message " + lData; }
    void ChangeStatus(const QString &lData) override { calls << "status " + lData; }
    void InviteUser(const QString &key) override { calls << "invite " + key; }
    void SendNotesToGroupUser(const QString &notes, const QStringList &userIps) override
    {
        calls << "notes " + notes + " to " + userIps.join(QLatin1Char(';'));
    }
    QStringList calls;
    QStringList members;
};

// The reminder window, with what it was given.
class FakeReminderDisplay : public QWidget, public ReminderDisplay
{
public:
    QWidget *widget() override { return this; }
    void LoadSettings(int pType, const QString &ltime) override
    {
        // The fields are joined with bars: the type first, then the sender, details and
        // sender-data fields as they were set on the window, then the time.
        loaded << QStringLiteral("%1|%2|%3|%4|%5")
                      .arg(pType)
                      .arg(mSender, mdetails, mSenderData, ltime);
    }
    QStringList loaded;
};

// An item-sending window that only remembers what it was asked to send.
class FakeSendWindow : public QWidget, public SendWindow
{
public:
    QWidget *widget() override { return this; }
    void Start() override { started = true; }
    // "user host details caller", as the window was given them.
    QString request() const
    {
        // An empty field still leaves its separating space, so the four positions stay countable.
        return QStringList{mUser, mHost, mSendFileDetails, mCaller}.join(QLatin1Char(' '));
    }
    bool started = false;
};

// Creates fake windows and remembers them; each chat window learns its title
// from the copy's NewChatTitle, as the real one does.
class FakeWindowFactory : public WindowFactory
{
public:
    explicit FakeWindowFactory(AppContext &ctx)
        : mCtx(ctx)
    {
        // From here on the context sends window creation to this factory; the destructor detaches
        // it again before deleting any window.
        ctx.setWindowFactory(this);
    }
    ~FakeWindowFactory() override
    {
        mCtx.setWindowFactory(nullptr);
        // Deleting through data() does nothing for a window already gone, whose QPointer reads
        // null, so a window the core closed is not deleted twice.
        for (const auto &w : chats)
            delete w.data();
        for (const auto &w : offline)
            delete w.data();
        for (const auto &w : receivers)
            delete w.data();
        for (const auto &w : groups)
            delete w.data();
        delete reminder.data();
        for (const auto &w : sends)
            delete w.data();
    }

    ChatWindow *CreateChatWindow() override
    {
        auto *w = new FakeChatWindow;
        // The title is read from the context at the moment of creation; titles and chats grow
        // together, so the same index names the same window.
        titles << mCtx.NewChatTitle;
        chats << w;
        return w;
    }
    OfflineChatWindow *CreateOfflineChatWindow() override
    {
        auto *w = new FakeOfflineWindow;
        offline << w;
        return w;
    }

    ReceiveWindow *CreateReceiveWindow() override
    {
        auto *w = new FakeReceiveWindow;
        receivers << w;
        return w;
    }
    // Opens the window of the group the invitation names (its f4).
    GroupChatWindow *OpenGroupChat(const QString &msg) override
    {
        invitations << msg;
        MessageRecord r;
        QString separator;
        // ParseMessage fills r from the invitation text; only its f4 field is used, as the group
        // key, and separator is not read.
        ParseMessage(msg, r, separator);
        return OpenGroup(r.f4);
    }
    // A test may call this directly to open a group without an invitation; nothing is added to
    // invitations then.
    FakeGroupWindow *OpenGroup(const QString &key)
    {
        auto *w = new FakeGroupWindow;
        groups << w;
        WindowRegistry::Register(mCtx, mCtx.GroupChats, key, w);
        return w;
    }
    ReminderDisplay *RemoteReminderWindow() override
    {
        // One reminder window exists at a time: it is made on the first request and reused until
        // it is deleted, after which the next request makes a new one.
        if (!reminder)
            reminder = new FakeReminderDisplay;
        return reminder;
    }
    SendWindow *CreateSendWindow() override
    {
        auto *w = new FakeSendWindow;
        sends << w;
        return w;
    }

    QStringList titles;
    QStringList invitations;
    // Each list keeps its entries after their windows are deleted, reading null, so an index keeps
    // matching the order of creation.
    QList<QPointer<FakeReceiveWindow>> receivers;
    QList<QPointer<FakeGroupWindow>> groups;
    QPointer<FakeReminderDisplay> reminder;
    QList<QPointer<FakeChatWindow>> chats;
    QList<QPointer<FakeOfflineWindow>> offline;
    QList<QPointer<FakeSendWindow>> sends;

private:
    AppContext &mCtx;
};
