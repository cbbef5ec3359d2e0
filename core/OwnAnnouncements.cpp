#include "core/OwnAnnouncements.h"

namespace {

bool inTime(const QDateTime &then, const QDateTime &now)
{
    if (!then.isValid())
        return false;
    const qint64 age = then.secsTo(now);
    return age >= 0 && age < OwnAnnouncements::kAnswerSeconds;
}

} // namespace

void OwnAnnouncements::announcedTo(const QString &address, const QDateTime &now)
{
    // The name change goes to every user one by one: one announcement.
    if (!inTime(mAnnounced, now) || mToEveryone) {
        mAddresses.clear();
        mToEveryone = false;
    }
    mAnnounced = now;
    mAddresses.insert(address);
}

void OwnAnnouncements::announcedToEveryone(const QDateTime &now)
{
    mAnnounced = now;
    mToEveryone = true;
    mAddresses.clear();
}

bool OwnAnnouncements::takeNameAnswer(const QString &source, const QDateTime &now)
{
    if (!inTime(mAnnounced, now))
        return false;
    if (!mToEveryone && !mAddresses.contains(source))
        return false;
    // One answer is all the user needs to pick another name.
    mAnnounced = QDateTime();
    mAddresses.clear();
    mToEveryone = false;
    return true;
}
