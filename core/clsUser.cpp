#include "core/clsUser.h"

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
