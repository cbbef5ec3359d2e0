/*
 * Keeps the user name and host in upper case, recomputes DisplayTitle after each of the three
 * setters, and builds the names a user is shown by.
 */
#include "core/clsUser.h"

namespace {

QString firstUpperRestLower(const QString &s)
{
    // Only the rest is lowered, so "JOHN" gives "John"; an empty string stays empty.
    return s.left(1) + s.mid(1).toLower();
}

} // namespace

void clsUser::setUsername(const QString &value)
{
    mUsername = value.toUpper();
    updateDisplayTitle();
}

void clsUser::setHostname(const QString &value)
{
    mHostname = value.toUpper();
    updateDisplayTitle();
}

void clsUser::setNickName(const QString &value)
{
    mNickName = value;
    updateDisplayTitle();
}

void clsUser::updateDisplayTitle()
{
    // A name of blanks is still a name.
    DisplayTitle = mNickName.isEmpty() ? userKey() : mNickName;
}

QString clsUser::HostForm() const
{
    return firstUpperRestLower(mUsername) + QLatin1Char('@') + firstUpperRestLower(mHostname);
}

QString clsUser::AddressForm() const
{
    return HostForm() + QStringLiteral(" (") + HostIp + QLatin1Char(')');
}

QString clsUser::ShownName() const
{
    if (!mNickName.isEmpty())
        return mNickName;
    return mShownByAddress ? AddressForm() : HostForm();
}
