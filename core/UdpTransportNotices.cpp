/*
 * Turns the transport's loss signals into warnings for the user. Names of known users whose
 * datagrams were dropped are gathered in mLost, and a single-shot timer shows them as one notice.
 * Dropped sends are told at once, with no gathering.
 */
#include "core/UdpTransportNotices.h"

#include "core/AppContext.h"
#include "core/ModCommon.h"
#include "core/UdpTransport.h"
#include "core/UserDirectory.h"

namespace {

const QString kLost = QStringLiteral(
    "Some messages from these users may be missing: more arrived from the network at once "
    "than this computer could take in.");
const QString kSendsDropped = QStringLiteral(
    "Some of what you sent could not go out: the network has taken nothing for a while.");

} // namespace

UdpTransportNotices::UdpTransportNotices(AppContext &ctx, UdpTransport &transport, QObject *parent)
    : QObject(parent)
    , mCtx(ctx)
{
    // One shot per spell: losses reported while it runs join the same notice.
    mGather.setSingleShot(true);
    mGather.setInterval(kGatherMilliseconds);
    connect(&mGather, &QTimer::timeout, this, &UdpTransportNotices::tellLost);
    connect(&transport, &UdpTransport::knownDatagramsLost, this, &UdpTransportNotices::lost);
    connect(&transport, &UdpTransport::sendsDropped, this, &UdpTransportNotices::tellSendsDropped);
}

void UdpTransportNotices::lost(const QList<QHostAddress> &users)
{
    for (const QHostAddress &user : users) {
        const QString ip = user.toString();
        // Known to the reader a moment ago; one who has left since is not named.
        if (!mCtx.Users.contains(ip))
            continue;
        mLost << ModCommon::ProperCase(UserDirectory::GetUserDisplayName(mCtx, ip));
    }
    // An already running timer is not restarted, so steady losses still get told once the interval
    // ends.
    if (!mLost.isEmpty() && !mGather.isActive())
        mGather.start();
}

void UdpTransportNotices::tellLost()
{
    // The empty string puts a blank line between the message and the names.
    QStringList lines{kLost, QString()};
    // With kNamesShown + 3 names gathered, the first kNamesShown are listed, then "and 3 more".
    lines << mLost.first(std::min<qsizetype>(kNamesShown, mLost.size()));
    if (mLost.size() > kNamesShown)
        lines << QStringLiteral("and %1 more").arg(mLost.size() - kNamesShown);
    // Emptied so the next spell starts with no names.
    mLost.clear();
    mCtx.prompt().notify(lines.join(QLatin1Char('\n')), QStringLiteral("Velmora"),
                         PromptService::Icon::Warning);
}

void UdpTransportNotices::tellSendsDropped()
{
    mCtx.prompt().notify(kSendsDropped, QStringLiteral("Send error"), PromptService::Icon::Warning);
}
