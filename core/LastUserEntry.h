#pragma once

#include <QDate>
#include <QString>

// An address a remembered user was heard from, and on how many days.
struct HeardAt
{
    QString address{};
    int days = 0;
    QDate lastDay{};
};

// One remembered user of the offline-user list, under the key USERNAME@HOSTNAME.
struct LastUserEntry
{
    QString gender{}; // "MALE" or "FEMALE"
    QString displayName{};
    QString group{};
    // Saved by the user: never dropped to make room for users met since.
    bool saved = false;
    // What the copy knows of him beyond the list, kept in a file beside it:
    // on how many days he was heard from (from any address) and the last of
    // those days.
    int daysSeen = 0;
    QDate lastSeen{};
    // The address he is known at: where he was first heard from, or one the
    // user agreed to deliver to. Anybody can announce himself under a user's
    // names, so another address is only a claim until it has held long
    // enough (see LastUsersBound::Seen).
    HeardAt noted{};
    // The latest other address claiming him, counted since the last day a
    // rival address (the noted one or a third) was heard.
    HeardAt claimed{};
};
