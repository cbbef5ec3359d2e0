#pragma once

#include "chat/ChatLogFile.h"
#include "chat/ChatSubsystem.h"
#include "chat/frmChat.h"
#include "chat/frmHistory.h"
#include "core/AppContext.h"
#include "core/MessageRecord.h"
#include "core/ModSend.h"
#include "core/ProgramStart.h"
#include "core/WindowRegistry.h"
#include "core/frmStart.h"
#include "platform/richtext/RtfReader.h"
#include "settings/frmUserOpt.h"

#include "support/RecordSink.h"
#include "support/TestCopy.h"
#include "support/TestNetwork.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>

#include <memory>

// A running copy whose chat windows are the real ones.
class ChatTestCopy
{
public:
    // messageBoxes: notices and questions in real message boxes (TestCopy).
    ChatTestCopy(int host, const QString &user, const QString &displayName,
                 const QList<int> &others = {}, bool messageBoxes = false)
    {
        TestCopy::Options o;
        o.messageBoxes = messageBoxes;
        o.hostNumber = host;
        o.logOnName = user;
        for (int h : QList<int>{host} + others)
            o.broadcastTargets << TestNetwork::hostAddress(h);
        copy = std::make_unique<TestCopy>(o);
        copy->ctx().settings().SaveSetting("Options", "DisplayName", displayName);
        chat = std::make_unique<ChatSubsystem>(copy->ctx());
        copy->ctx().setWindowFactory(chat.get());
        started = ModCommon::Main(copy->ctx());
        logFolder = copy->root() + QStringLiteral("/logs");
        if (started) {
            UserOptForm(copy->ctx()).txtLogPath.Text = logFolder;
            UserOptForm(copy->ctx()).ChkGenOpt[3].Value = 0;
        }
    }
    ~ChatTestCopy()
    {
        if (started)
            copy->ctx().startForm->Form_Unload();
        chat.reset();
        copy->ctx().setWindowFactory(nullptr);
    }

    AppContext &ctx() { return copy->ctx(); }
    frmChat *window(const QString &key)
    {
        return qobject_cast<frmChat *>(WindowRegistry::Find(ctx().ChatWindows, key));
    }

    // The plain text of today's log ("" when there is none).
    QString logText()
    {
        copy->settleWrites();
        QFile f(logFolder + QLatin1Char('/') + ChatLogFile::FileName(ctx().clock().now().date()));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QTextDocument doc;
        RtfReader::read(doc, f.readAll());
        return doc.toPlainText();
    }

    // Writes today's log with the given RTF body and opens the history over
    // it, loaded; null when it does not open.
    frmHistory *openHistoryOver(const QString &rtfBody)
    {
        QDir().mkpath(logFolder);
        QFile f(logFolder + QLatin1Char('/') + ChatLogFile::FileName(ctx().clock().now().date()));
        if (!f.open(QIODevice::WriteOnly))
            return nullptr;
        f.write(QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Tahoma;}}\\f0 %1}")
                    .arg(rtfBody)
                    .toLatin1());
        f.close();
        ctx().windows().ShowHistory();
        frmHistory *history = chat->historyWindow();
        if (history && history->isLoading()) {
            QSignalSpy loaded(history, &frmHistory::historyLoaded);
            if (!loaded.wait(5000))
                return nullptr;
        }
        return history;
    }

    std::unique_ptr<TestCopy> copy;
    std::unique_ptr<ChatSubsystem> chat;
    bool started = false;
    QString logFolder;
};

// A bare peer, user BOB on host PC1 without a display name, at host number 5.
class BobPeer : public RecordSink
{
public:
    BobPeer()
        : RecordSink(TestNetwork::hostAddress(5))
    {}

    QString ip() const { return TestNetwork::address(5); }

    MessageRecord record(const QString &command) const
    {
        MessageRecord r;
        r.f0 = command;
        r.f2 = ip();
        if (command == QLatin1String("LGN")) {
            r.f1 = "PC1";
            r.f3 = "BOB";
            r.f5 = "SALES";
            r.f7 = "Male";
        } else if (command == QLatin1String("QUT")) {
            r.f1 = "PC1";
            r.f3 = "BOB";
        } else if (command == QLatin1String("STA")) {
            r.f3 = "PC1";
            r.f4 = "BOB";
        } else if (command == QLatin1String("CHT")) {
            r.f3 = "PC1";
            r.f7 = "BOB";
            r.f8 = "SALES";
        }
        return r;
    }

    // Logs in to the copy and waits until it knows him.
    bool logIn(ChatTestCopy &to)
    {
        sendRecord(record("LGN"), to.copy->address());
        return QTest::qWaitFor([&] { return to.ctx().Users.contains(ip()); }, 5000);
    }

    // One CHT piece; the last one carries "end" and the seal flag.
    void chat(ChatTestCopy &to, const QString &piece, bool last = true, bool sealed = false)
    {
        MessageRecord r = record("CHT");
        r.f1 = piece;
        if (last) {
            r.f5 = sealed ? "1" : "0";
            r.f6 = "end";
        }
        sendRecord(r, to.copy->address());
    }

    // Sends a marker from the copy's socket to him and waits until it arrives:
    // whatever the copy sent him before has arrived by then. So "nothing came"
    // is asserted after this, not after a pause.
    bool flush(ChatTestCopy &from)
    {
        MessageRecord marker;
        marker.f0 = QStringLiteral("ZZZ");
        marker.f1 = QString::number(++mFlushes);
        ModSend::SendUdpMessage(from.ctx(), BuildMessage(marker), ip());
        return QTest::qWaitFor(
            [&] {
                const QList<MessageRecord> seen = records(marker.f0);
                return !seen.isEmpty() && seen.last().f1 == marker.f1;
            },
            5000);
    }

    QList<MessageRecord> records(const QString &command) const
    {
        QList<MessageRecord> out;
        for (const Received &r : received) {
            if (r.record.f0 == command)
                out << r.record;
        }
        return out;
    }

private:
    int mFlushes = 0;
};
