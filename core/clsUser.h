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

    // His user@host form looked like a name another user showed first, so
    // without a display name he is told apart by his address.
    bool ShownByAddress() const { return mShownByAddress; }
    void setShownByAddress(bool value) { mShownByAddress = value; }
    // The name every window shows him by: his display name; else his
    // user@host form, each name with its first character as stored and the
    // rest in lower case ("John@Pc-07"); else that form with his address
    // ("John@Pc-07 (10.0.0.7)").
    QString ShownName() const;
    // The user@host form he is shown by without a display name.
    QString HostForm() const;
    // That form with his address.
    QString AddressForm() const;

private:
    void updateDisplayTitle();

    QString mUsername;
    QString mHostname;
    bool mFilterUser = false;
    QString mNickName;
    bool mShownByAddress = false;
};

using UserPtr = std::shared_ptr<clsUser>;
