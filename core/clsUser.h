#pragma once

#include <QString>

#include <memory>

// The record of one user: the local user or a peer heard from.
class clsUser
{
public:
    QString DocumentsFolder;
    QString HostIp;
    QString GroupName;
    QString UserStatus;
    QString UserGender;
    QString LastSendMode;
    bool Active = false;
    int MenuIndex = 0;
    QString DisplayTitle;

    const QString &Username() const { return mUsername; }
    void setUsername(const QString &value);
    const QString &Hostname() const { return mHostname; }
    void setHostname(const QString &value);
    bool FilterUser() const { return mFilterUser; }
    void setFilterUser(bool value) { mFilterUser = value; }
    const QString &NickName() const { return mNickName; }
    void setNickName(const QString &value);

    // Username@Hostname, both upper case.
    QString userKey() const { return mUsername + QLatin1Char('@') + mHostname; }

private:
    void updateDisplayTitle();

    QString mUsername;
    QString mHostname;
    bool mFilterUser = false;
    QString mNickName;
};

using UserPtr = std::shared_ptr<clsUser>;
