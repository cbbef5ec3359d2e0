/*
 * Builds a TestCopy, sets its fake clock to the start moment, then creates a ReminderSubsystem
 * over the copy's context and a faked session control and registers it with the context. The
 * destructor unregisters it before destroying it. Helpers reach the list and pane, write the
 * reminder file as Windows-1252 bytes, read it back after pending writes settle, and build rows as
 * the editor stores them.
 */
#pragma once

#include "support/FakeClock.h"
#include "support/FakeSessionControl.h"
#include "support/ScriptedPrompt.h"
#include "support/TestCopy.h"

#include "core/ModCommon.h"
#include "platform/Cp1252.h"
#include "reminders/ReminderFile.h"
#include "reminders/ReminderList.h"
#include "reminders/ReminderSubsystem.h"
#include "reminders/RemindersPane.h"

#include "platform/FileWriteQueue.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTest>

#include <memory>

// A copy with the reminders subsystem, its session control faked, its clock
// standing at start.
struct ReminderFixture
{
    explicit ReminderFixture(QDateTime start = QDateTime(QDate(2026, 3, 2), QTime(9, 0)),
                             TestCopy::Options options = {})
        : copy(options)
    {
        // The clock is set before the subsystem exists, so the subsystem sees the start moment
        // from construction.
        copy.clock().set(start);
        reminders = std::make_unique<ReminderSubsystem>(copy.ctx(), session);
        copy.ctx().setNotesReminders(reminders.get());
    }
    ~ReminderFixture()
    {
        // The context's pointer is cleared first, so it never refers to a destroyed subsystem.
        copy.ctx().setNotesReminders(nullptr);
        reminders.reset();
    }

    AppContext &ctx() { return copy.ctx(); }
    FakeClock &clock() { return copy.clock(); }
    ReminderList &list() { return reminders->list(); }
    RemindersPane &pane() { return *reminders->remindersPane(); }
    QString path() { return ReminderFile::Path(ctx()); }

    void writeFile(const QString &text)
    {
        QDir().mkpath(ctx().paths.programFolder);
        QFile f(path());
        if (f.open(QIODevice::WriteOnly))
            f.write(Cp1252::fromUnicode(text));
    }
    // The file writer's thread has written what it was handed, and said
    // what failed.
    void settle() { copy.settleWrites(); }
    QByteArray fileBytes(const QString &name = QString())
    {
        // Settles first, so bytes handed to the writer thread are on disk before the file is read.
        settle();
        QFile f(name.isEmpty() ? path() : name);
        // An unopenable file gives the bytes "<missing>", so a comparison that fails shows that
        // text.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // A reminder row as the editor stores it.
    static ReminderRow row(const QString &date, int kind, const QString &text = QString(),
                           bool repeat = false)
    {
        ReminderRow r;
        r.Date = date;
        r.Type = QString::number(kind);
        r.Repeat = repeat ? QStringLiteral("1") : QStringLiteral("0");
        r.Clear = QStringLiteral("0");
        // Kind 0 puts the text in Title, 1 in Details, and 2 or 3 in Application. Other kinds keep
        // no text.
        if (kind == 0)
            r.Title = text;
        else if (kind == 1)
            r.Details = text;
        else if (kind == 2 || kind == 3)
            r.Application = text;
        r.Sort = ReminderDates::Sort(ReminderDates::Parse(date).date());
        return r;
    }

    // Members are destroyed in reverse order, so reminders goes before the session and the copy it
    // was built from.
    TestCopy copy;
    FakeSessionControl session;
    std::unique_ptr<ReminderSubsystem> reminders;
};
