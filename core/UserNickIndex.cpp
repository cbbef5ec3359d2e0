#include "core/UserNickIndex.h"

#include "core/ModCommon.h"
#include "platform/ConfusableSkeleton.h"

#include <algorithm>
#include <iterator>

namespace {

// Characters that draw nothing of their own although they are not format
// characters: fillers, joiners and variation selectors.
bool drawsNothing(char32_t c)
{
    return c == 0x034F || c == 0x115F || c == 0x1160 || c == 0x17B4 || c == 0x17B5 || c == 0x180E ||
           c == 0x2800 || c == 0x3164 || c == 0xFFA0 || (c >= 0xFE00 && c <= 0xFE0F) ||
           (c >= 0xE0100 && c <= 0xE01EF);
}

// The name without what a reader does not see: invisible and format
// characters left out, compatibility forms (full-width letters, ligatures)
// and every kind of space made plain, runs of spaces made one.
QString visibleForm(const QString &nick)
{
    // Every log-in of an office asks, and most names are plain letters.
    const bool plain = std::all_of(nick.cbegin(), nick.cend(), [](QChar c) {
        return c.unicode() >= 0x20 && c.unicode() < 0x7F;
    });
    if (plain)
        return nick.simplified();
    const QString normal = nick.normalized(QString::NormalizationForm_KC);
    QString seen;
    seen.reserve(normal.size());
    for (const char32_t c : normal.toUcs4()) {
        const QChar::Category category = QChar::category(c);
        if (category == QChar::Other_Format || category == QChar::Other_Control || drawsNothing(c))
            continue;
        if (QChar::isSpace(c))
            seen += QLatin1Char(' ');
        else
            seen += QString::fromUcs4(&c, 1);
    }
    return seen.simplified();
}

} // namespace

QString UserNickIndex::keyOf(const QString &nick)
{
    // Names are shown in proper case ("Bob"), so that is the form whose looks
    // count: it keeps letter case out of the comparison, and a lower-case
    // letter that only looks Latin in capitals does not make a clash.
    return ConfusableSkeleton::of(ModCommon::ProperCase(visibleForm(nick)));
}

void UserNickIndex::rebuild(const KeyedCollection<UserPtr> &users)
{
    mHolders.clear();
    mHolders.reserve(users.count());
    for (const auto &entry : users)
        mHolders[keyOf(entry.value->NickName())].append(entry.value);
    mSeenCount = users.count();
    mSeenLast = users.isEmpty() ? UserPtr() : users.last();
}

void UserNickIndex::catchUp(const KeyedCollection<UserPtr> &users)
{
    if (users.isEmpty() || !mSeenLast || users.count() < mSeenCount) {
        rebuild(users);
        return;
    }
    // Without removals the last entry seen sits exactly this far from the end.
    const qsizetype added = users.count() - mSeenCount;
    auto it = users.rbegin();
    std::advance(it, added);
    if (it->value != mSeenLast) {
        rebuild(users);
        return;
    }
    for (auto fresh = users.rbegin(); fresh != it; ++fresh)
        mHolders[keyOf(fresh->value->NickName())].append(fresh->value);
    mSeenCount = users.count();
    mSeenLast = users.last();
}

QString UserNickIndex::HostIpByNickName(const KeyedCollection<UserPtr> &users, const QString &nick)
{
    if (nick.isEmpty())
        return {};
    catchUp(users);
    const QString key = keyOf(nick);
    const auto found = mHolders.find(key);
    if (found == mHolders.end())
        return {};
    QList<UserPtr> &holders = *found;
    holders.removeIf([&](const UserPtr &u) {
        return keyOf(u->NickName()) != key || users.value(u->HostIp) != u;
    });
    if (holders.isEmpty()) {
        mHolders.erase(found);
        return {};
    }
    if (holders.size() == 1)
        return holders.front()->HostIp;
    // A name held twice is rare: the list's own order decides who is first.
    for (const auto &entry : users) {
        if (holders.contains(entry.value))
            return entry.value->HostIp;
    }
    return {};
}
