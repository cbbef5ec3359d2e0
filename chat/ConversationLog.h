#pragma once

#include "chat/UnshownMessages.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

class AppContext;
class RichTextBox;

// Appends a conversation window's box to the day's log in the log folder of
// the options, under the window's label line, without waiting for the file:
// the context's FileWriteQueue appends it on its own thread, after the
// entries handed over before it, once no other program holds the file. A
// failure is shown to the user as failureText followed by its description.
void WriteConversationLog(AppContext &ctx, const RichTextBox &box, const QString &label,
                          const QString &failureText);
// The same for a conversation, or the part of one, already taken as rich
// text; the entry is dated when (now when it is null).
void WriteConversationLog(AppContext &ctx, const QByteArray &richText, const QString &label,
                          const QString &failureText, QDateTime when = {});
// Entries made on the file writer's thread, each with its day file in the
// log folder of the options (UnshownMessages).
void WriteConversationLog(AppContext &ctx, UnshownMessages::Make make, const QString &failureText);
