/*
 * Relays user and department changes to windows as Qt signals: each Raise method emits its
 * matching signal with the same arguments, so any number of connected receivers can react.
 */
#pragma once

#include "core/clsUser.h"

#include <QObject>

// The one event broker of a running copy: tells the windows that a user or a
// department changed.
class clsEvent : public QObject
{
    Q_OBJECT
public:
    // Modes of Usermodify.
    enum UserMode {
        // Usermodify carries one of these values as its int mode, and listeners compare against
        // them, as for added, reactivated and removed users.
        UserAdded = 1,
        UserRemoved = 2,
        NameChanged = 3,
        GenderChanged = 4,
        UserReactivated = 5
    };
    // Modes of Groupmodify.
    enum GroupMode { GroupAdded = 1, GroupEmptied = 2, GroupsRebuilt = 3 };

    using QObject::QObject;

    void RaiseStatus(const QString &pMsg, int pStatusFlag) { emit FileStatus(pMsg, pStatusFlag); }
    void RaiseTransferProgress(int pctDone) { emit TransferProgress(pctDone); }
    void RaiseUsermodify(const UserPtr &luser, int lmode) { emit Usermodify(luser, lmode); }
    void RaiseGroupModify(const QString &lGroup, int lmode) { emit Groupmodify(lGroup, lmode); }
    void RaiseGroupChange(const QString &loldgroup, const QString &lnewgroup)
    {
        emit GroupChange(loldgroup, lnewgroup);
    }
    void RaiseApplyFilters(const QString &lUserIP) { emit ApplyFilters(lUserIP); }

signals:
    void FileStatus(const QString &pMsg, int pStatusFlag);
    void TransferProgress(int pctDone);
    void Usermodify(const UserPtr &luser, int lmode);
    void Groupmodify(const QString &lGroup, int lmode);
    void GroupChange(const QString &loldgroup, const QString &lnewgroup);
    void ApplyFilters(const QString &lUserIP);
};
