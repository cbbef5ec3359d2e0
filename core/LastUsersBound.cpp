#include "core/LastUsersBound.h"

#include "core/AppContext.h"
#include "core/ModCommon.h"
#include "platform/Cp1252Kept.h"
#include "platform/TextLines.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHostAddress>

#include <algorithm>
#include <vector>

namespace LastUsersBound {

namespace {

const QChar kTab = QLatin1Char('\t');
const QString kCrLf = QStringLiteral("\r\n");
// A list without the file of days was written before the days were counted:
// its users were met in earlier runs, on many days as far as anybody knows.
// They count as met on a month of days, the last of them when the list was
// written, so strangers met on a few mornings do not push them out.
constexpr int kDaysBeforeCounting = 30;
// Each week a user is not heard from weighs as much as one day he was.
constexpr qint64 kDaysPerWeek = 7;

QString savedPath(const QString &listPath)
{
    return listPath + QStringLiteral(".saved");
}

QString seenPath(const QString &listPath)
{
    return listPath + QStringLiteral(".seen");
}

QString checkedAddress(QStringView text)
{
    const QString address = text.toString();
    return QHostAddress(address).isNull() ? QString() : address;
}

void count(HeardAt &at, const QDate &today)
{
    if (at.lastDay == today)
        return;
    at.days += 1;
    at.lastDay = today;
}

void heardFrom(LastUserEntry &entry, const QString &address, const QDate &today)
{
    if (entry.noted.address.isEmpty())
        entry.noted = HeardAt{address};
    if (address == entry.noted.address) {
        count(entry.noted, today);
        // The address he is known at speaks for him again: a claim from
        // elsewhere starts over.
        entry.claimed = {};
        return;
    }
    if (address != entry.claimed.address)
        entry.claimed = HeardAt{address};
    count(entry.claimed, today);
    if (entry.claimed.days > entry.noted.days) {
        entry.noted = entry.claimed;
        entry.claimed = {};
    }
}

QString dayText(const QDate &day)
{
    return day.isValid() ? day.toString(Qt::ISODate) : QString();
}

QDate dayOf(QStringView text)
{
    return QDate::fromString(text.toString(), Qt::ISODate);
}

} // namespace

void Seen(AppContext &ctx, const QString &key, const QString &address, const QDate &today)
{
    LastUserEntry *entry = ctx.lvwLastUsers.find(key);
    if (!entry)
        return;
    if (entry->lastSeen != today) {
        entry->daysSeen += 1;
        entry->lastSeen = today;
    }
    if (!address.isEmpty())
        heardFrom(*entry, address, today);
}

void Trust(AppContext &ctx, const QString &key, const QString &address, const QDate &today)
{
    LastUserEntry *entry = ctx.lvwLastUsers.find(key);
    if (!entry || address.isEmpty())
        return;
    // The user vouches for the new address: it takes the old one's standing,
    // so the next claim from elsewhere has as long to wait as before.
    int days = std::max(entry->noted.days, 1);
    if (entry->claimed.address == address)
        days = std::max(days, entry->claimed.days);
    entry->noted = HeardAt{address, days, today};
    entry->claimed = {};
}

QString LastAddress(const AppContext &ctx, const QString &key)
{
    const LastUserEntry *entry = ctx.lvwLastUsers.find(key.toUpper());
    return entry ? entry->noted.address : QString();
}

Ranking::Rank Ranking::rankOf(const QString &key, const LastUserEntry &entry, quint64 order)
{
    // Days heard from, less a day for each week since the last one: the
    // difference between two users stays the same from day to day, so the
    // order can be kept rather than sorted anew.
    Rank rank;
    rank.lastDay = entry.lastSeen.isValid() ? entry.lastSeen.toJulianDay() : 0;
    rank.score = kDaysPerWeek * entry.daysSeen + rank.lastDay;
    rank.order = order;
    rank.key = key;
    rank.ranked = !entry.saved;
    return rank;
}

void Ranking::take(const QString &key, const LastUserEntry &entry)
{
    const Rank rank = rankOf(key, entry, mNextOrder++);
    mKnown.insert(key, rank);
    if (rank.ranked)
        mWeakestFirst.insert(rank);
}

void Ranking::catchUp(const KeyedCollection<LastUserEntry> &list)
{
    // New entries are added at the end, behind every entry known already.
    std::vector<const KeyedCollection<LastUserEntry>::Entry *> fresh;
    for (auto it = list.rbegin(); it != list.rend() && !mKnown.contains(it->key); ++it)
        fresh.push_back(&*it);
    if (mKnown.size() + qsizetype(fresh.size()) == list.count()) {
        for (auto it = fresh.rbegin(); it != fresh.rend(); ++it)
            take((*it)->key, (*it)->value);
        return;
    }
    // Entries went elsewhere: start afresh.
    mWeakestFirst.clear();
    mKnown.clear();
    mNextOrder = 0;
    for (const auto &e : list)
        take(e.key, e.value);
}

QStringList Ranking::trim(KeyedCollection<LastUserEntry> &list)
{
    catchUp(list);
    QStringList dropped;
    while (qsizetype(mWeakestFirst.size()) > kMaxAutomatic) {
        const Rank weakest = *mWeakestFirst.begin();
        mWeakestFirst.erase(mWeakestFirst.begin());
        const LastUserEntry *entry = list.find(weakest.key);
        if (!entry) {
            mKnown.remove(weakest.key);
            continue;
        }
        // Heard from again since it was ranked: a user's rank only rises, so
        // the weakest is found once the first in line is still where it was.
        const Rank now = rankOf(weakest.key, *entry, weakest.order);
        if (!now.ranked || !now.sameAs(weakest)) {
            mKnown.insert(weakest.key, now);
            if (now.ranked)
                mWeakestFirst.insert(now);
            continue;
        }
        mKnown.remove(weakest.key);
        list.remove(weakest.key);
        dropped << weakest.key;
    }
    return dropped;
}

QStringList Trim(AppContext &ctx)
{
    Ranking ranking;
    return ranking.trim(ctx.lvwLastUsers);
}

QStringList Trim(AppContext &ctx, Ranking &ranking)
{
    return ranking.trim(ctx.lvwLastUsers);
}

void LoadSaved(AppContext &ctx, const QString &listPath)
{
    const QString saved = ModCommon::ReadFileText(savedPath(listPath));
    for (const QStringView line : TextLines::Split(saved)) {
        if (LastUserEntry *entry = ctx.lvwLastUsers.find(line.toString()))
            entry->saved = true;
    }
    const QFileInfo seenFile(seenPath(listPath));
    const bool counted = seenFile.exists();
    // With the file of days, an entry it does not name was not written by this
    // program (a line forged into the list, say): it counts least of all.
    const QDate written = QFileInfo(listPath).lastModified().date();
    for (const QString &key : ctx.lvwLastUsers.keys()) {
        LastUserEntry *entry = ctx.lvwLastUsers.find(key);
        entry->daysSeen = counted ? 1 : kDaysBeforeCounting;
        entry->lastSeen = counted ? QDate() : written;
    }
    if (!counted)
        return;
    // KEY, days, last day (yyyy-MM-dd), the address he is known at; then the
    // days and last day there, and the address claiming him with its days
    // and last day. A line that cannot be read leaves its entry as it is.
    const QString seen = ModCommon::ReadFileText(seenFile.filePath());
    for (const QStringView line : TextLines::Split(seen)) {
        const QList<QStringView> f = line.split(kTab);
        if (f.size() != 4 && f.size() != 9)
            continue;
        LastUserEntry *entry = ctx.lvwLastUsers.find(f.at(0).toString());
        bool ok = false;
        const int days = f.at(1).toInt(&ok);
        if (!entry || !ok || days < 1)
            continue;
        entry->daysSeen = days;
        entry->lastSeen = dayOf(f.at(2));
        entry->noted = HeardAt{checkedAddress(f.at(3)), days, entry->lastSeen};
        entry->claimed = {};
        if (f.size() != 9 || entry->noted.address.isEmpty())
            continue;
        entry->noted.days = std::max(f.at(4).toInt(), 1);
        entry->noted.lastDay = dayOf(f.at(5));
        const QString claimed = checkedAddress(f.at(6));
        if (!claimed.isEmpty() && claimed != entry->noted.address)
            entry->claimed = HeardAt{claimed, std::max(f.at(7).toInt(), 1), dayOf(f.at(8))};
    }
}

QList<UserFile::Planned> SavedFiles(const AppContext &ctx, const QString &listPath)
{
    QStringList keys;
    QStringList seen;
    for (const auto &e : ctx.lvwLastUsers) {
        const LastUserEntry &u = e.value;
        if (u.saved)
            keys << e.key;
        if (u.daysSeen < 1)
            continue;
        seen << QStringList{e.key,
                            QString::number(u.daysSeen),
                            dayText(u.lastSeen),
                            u.noted.address,
                            QString::number(u.noted.days),
                            dayText(u.noted.lastDay),
                            u.claimed.address,
                            QString::number(u.claimed.days),
                            dayText(u.claimed.lastDay)}
                    .join(kTab);
    }
    return {{savedPath(listPath), Cp1252Kept::fromUnicode(keys.join(kCrLf)), {}},
            {seenPath(listPath), Cp1252Kept::fromUnicode(seen.join(kCrLf)), {}}};
}

void SaveSaved(AppContext &ctx, const QString &listPath)
{
    QList<UserFile::Planned> files = SavedFiles(ctx, listPath);
    UserFile::WriteAll(files);
}

} // namespace LastUsersBound
