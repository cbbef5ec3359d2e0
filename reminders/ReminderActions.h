#pragma once

#include <QString>

class AppContext;

// What a due reminder does outside its window.
namespace ReminderActions {

// Sends the text as an RMD record to one user's address; an address that is
// not one IPv4 host is skipped. False when nothing was sent.
bool SendReminderMessage(AppContext &ctx, const QString &text, const QString &hostIp);
// Sends to every part of a ";"-joined list of addresses; the number sent.
int SendToAll(AppContext &ctx, const QString &text, const QString &hostIps);
// Opens an existing local file in its program, or starts it when it is a
// program (without arguments). Anything else is refused, saying so.
bool OpenApplication(AppContext &ctx, const QString &path);
// Opens an http or https address ("http://" put in front of an address
// without a scheme). Other schemes are refused, saying so.
bool OpenWebsite(AppContext &ctx, const QString &address);

} // namespace ReminderActions
