#include "core/LastUsersBound.h"

#include "core/AppContext.h"
#include "core/ModCommon.h"
#include "platform/Cp1252.h"
#include "platform/TextLines.h"

#include <QHostAddress>

#include <algorithm>
#include <iterator>
#include <tuple>
#include <vector>

namespace LastUsersBound {

namespace {

const QChar kTab = QLatin1Char('\t');
const QString kCrLf = QStringLiteral("\r\n");
// A user remembered before the days were counted was met in an earlier run:
// he counts as met on more than one day.
constexpr int kDaysBeforeCounting = 2;

QString savedPath(const QString &listPath)
{
    return listPath + QStringLiteral(".saved");
}

QString seenPath(const QString &listPath)
{
    return listPath + QStringLiteral(".seen");
}

QString checkedAddress(const QString &text)
{
    return QHostAddress(text).isNull() ? QString() : text;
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
        entry->lastAddress = address;
}

void WentOffLine(AppContext &ctx, const QString &key, const QString &address)
{
    if (LastUserEntry *entry = ctx.lvwLastUsers.find(key); entry && !address.isEmpty())
        entry->lastAddress = address;
}

QString LastAddress(const AppContext &ctx, const QString &key)
{
    const LastUserEntry *entry = ctx.lvwLastUsers.find(key.toUpper());
    return entry ? entry->lastAddress : QString();
}

namespace {

qsizetype countAutomatic(const AppContext &ctx)
{
    qsizetype automatic = 0;
    for (const auto &e : ctx.lvwLastUsers)
        automatic += e.value.saved ? 0 : 1;
    return automatic;
}

// Drops the automatic entries beyond the bound: fewest days first, then the
// one heard from longest ago, then the one listed first.
QStringList dropFewestDays(AppContext &ctx, qsizetype automatic)
{
    const qsizetype excess = automatic - kMaxAutomatic;
    if (excess <= 0)
        return {};
    using Rank = std::tuple<int, QDate, qsizetype, QString>;
    std::vector<Rank> ranks;
    ranks.reserve(size_t(automatic));
    qsizetype position = 0;
    for (const auto &e : ctx.lvwLastUsers) {
        if (!e.value.saved)
            ranks.emplace_back(e.value.daysSeen, e.value.lastSeen, position, e.key);
        ++position;
    }
    const auto cut = ranks.begin() + std::min<qsizetype>(excess, qsizetype(ranks.size()));
    std::nth_element(ranks.begin(), cut, ranks.end());
    std::sort(ranks.begin(), cut);
    QStringList dropped;
    for (auto it = ranks.begin(); it != cut; ++it)
        dropped << std::get<3>(*it);
    for (const QString &key : std::as_const(dropped))
        ctx.lvwLastUsers.remove(key);
    return dropped;
}

} // namespace

QStringList Trim(AppContext &ctx)
{
    return dropFewestDays(ctx, countAutomatic(ctx));
}

QStringList Trim(AppContext &ctx, Tally &tally)
{
    const KeyedCollection<LastUserEntry> &list = ctx.lvwLastUsers;
    const bool oneMore = tally.listCount >= 0 && list.count() == tally.listCount + 1 &&
                         list.count() >= 2 && !list.last().saved &&
                         std::next(list.rbegin())->key == tally.lastKey;
    const qsizetype automatic = oneMore ? tally.automatic + 1 : countAutomatic(ctx);
    QStringList dropped = dropFewestDays(ctx, automatic);
    tally.listCount = list.count();
    tally.automatic = automatic - dropped.size();
    tally.lastKey = list.isEmpty() ? QString() : list.rbegin()->key;
    return dropped;
}

void LoadSaved(AppContext &ctx, const QString &listPath)
{
    const QString saved = ModCommon::ReadFileText(savedPath(listPath));
    for (const QStringView line : TextLines::Split(saved)) {
        if (LastUserEntry *entry = ctx.lvwLastUsers.find(line.toString()))
            entry->saved = true;
    }
    for (const QString &key : ctx.lvwLastUsers.keys())
        ctx.lvwLastUsers.find(key)->daysSeen = kDaysBeforeCounting;
    // KEY, days, last day (yyyy-MM-dd), last address; a line that cannot be
    // read leaves its entry as met before the days were counted.
    const QString seen = ModCommon::ReadFileText(seenPath(listPath));
    for (const QStringView line : TextLines::Split(seen)) {
        const QList<QStringView> f = line.split(kTab);
        LastUserEntry *entry = f.size() == 4 ? ctx.lvwLastUsers.find(f.at(0).toString()) : nullptr;
        bool ok = false;
        const int days = f.size() == 4 ? f.at(1).toInt(&ok) : 0;
        if (!entry || !ok || days < 1)
            continue;
        entry->daysSeen = days;
        entry->lastSeen = QDate::fromString(f.at(2).toString(), Qt::ISODate);
        entry->lastAddress = checkedAddress(f.at(3).toString());
    }
}

QList<UserFile::Planned> SavedFiles(const AppContext &ctx, const QString &listPath)
{
    QStringList keys;
    QStringList seen;
    for (const auto &e : ctx.lvwLastUsers) {
        if (e.value.saved)
            keys << e.key;
        if (e.value.daysSeen > 0)
            seen << e.key + kTab + QString::number(e.value.daysSeen) + kTab +
                        e.value.lastSeen.toString(Qt::ISODate) + kTab + e.value.lastAddress;
    }
    return {{savedPath(listPath), Cp1252::fromUnicode(keys.join(kCrLf)), {}},
            {seenPath(listPath), Cp1252::fromUnicode(seen.join(kCrLf)), {}}};
}

void SaveSaved(AppContext &ctx, const QString &listPath)
{
    QList<UserFile::Planned> files = SavedFiles(ctx, listPath);
    UserFile::WriteAll(files);
}

} // namespace LastUsersBound
