/*
 * Carries out a due reminder's outward actions: it sends an RMD record over UDP to user addresses,
 * opens a local file or program, or opens a web address. Each action checks its input first. A
 * refused file or web address shows a warning through the prompt service, while a bad host address
 * is dropped without a word.
 */
#include "reminders/ReminderActions.h"

#include "core/AppContext.h"
#include "core/MessageRecord.h"
#include "core/ModSend.h"
#include "core/UserDirectory.h"

#include <QFileInfo>
#include <QHostAddress>
#include <QUrl>

namespace ReminderActions {

namespace {

const QString kTitle = QStringLiteral("Velmora");

bool isHostIpv4(const QString &text)
{
    QHostAddress address;
    // Only IPv4 passes here; the return also requires the text to read back exactly as Qt prints
    // the address, so a form Qt parses but writes differently is refused.
    if (!address.setAddress(text) || address.protocol() != QAbstractSocket::IPv4Protocol)
        return false;
    // A user's address is one host, never the whole network.
    return address != QHostAddress::Broadcast && address.toString() == text;
}

void refuse(AppContext &ctx, const QString &text)
{
    ctx.prompt().notify(text, kTitle, PromptService::Icon::Warning);
}

} // namespace

bool SendReminderMessage(AppContext &ctx, const QString &text, const QString &hostIp)
{
    if (!isHostIpv4(hostIp))
        return false;
    const UserPtr &me = ctx.CurrentUser;
    MessageRecord r;
    r.f0 = QStringLiteral("RMD");
    r.f1 = text;
    r.f2 = me->Username();
    r.f3 = me->Hostname();
    r.f4 = UserDirectory::GetUserDisplayName(ctx, me->HostIp);
    r.f5 = me->GroupName;
    return ModSend::SendUdpMessage(ctx, BuildMessage(r), hostIp);
}

int SendToAll(AppContext &ctx, const QString &text, const QString &hostIps)
{
    int sent = 0;
    // SkipEmptyParts makes doubled or trailing ";" harmless: "a;;b;" gives two parts. A refused
    // part is not counted, so the result can be lower than the number of parts.
    for (const QString &part : hostIps.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (SendReminderMessage(ctx, text, part))
            ++sent;
    }
    return sent;
}

bool OpenApplication(AppContext &ctx, const QString &path)
{
    const QFileInfo info(path);
    // An empty path is refused before QFileInfo is consulted, and a folder fails isFile, so it is
    // refused too.
    if (path.isEmpty() || !info.isFile()) {
        refuse(ctx, QStringLiteral("The reminder's program or document \"%1\" does not exist; "
                                   "nothing was opened.")
                        .arg(path));
        return false;
    }
    if (info.isExecutable())
        return ctx.launcher().startProgram(info.absoluteFilePath(), {});
    return ctx.launcher().openUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
}

bool OpenWebsite(AppContext &ctx, const QString &address)
{
    QString text = address.trimmed();
    if (!text.contains(QLatin1String("://")))
        text.prepend(QStringLiteral("http://"));
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        refuse(ctx, QStringLiteral("The reminder's web address \"%1\" is not an http or https "
                                   "address; it was not opened.")
                        .arg(address));
        return false;
    }
    return ctx.launcher().openUrl(url);
}

} // namespace ReminderActions
