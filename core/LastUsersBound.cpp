#include "core/LastUsersBound.h"

#include "core/AppContext.h"
#include "core/ModCommon.h"
#include "platform/DataFile.h"
#include "platform/TextLines.h"

#include <iterator>

namespace LastUsersBound {

namespace {

QString savedPath(const QString &listPath)
{
    return listPath + QStringLiteral(".saved");
}

} // namespace

void Seen(AppContext &ctx, const QString &key)
{
    const LastUserEntry *entry = ctx.lvwLastUsers.find(key);
    if (!entry)
        return;
    const LastUserEntry kept = *entry;
    ctx.lvwLastUsers.remove(key);
    ctx.lvwLastUsers.add(key, kept);
}

namespace {

qsizetype countAutomatic(const AppContext &ctx)
{
    qsizetype automatic = 0;
    for (const auto &e : ctx.lvwLastUsers)
        automatic += e.value.saved ? 0 : 1;
    return automatic;
}

QStringList dropOldest(AppContext &ctx, qsizetype automatic)
{
    QStringList dropped;
    for (const auto &e : ctx.lvwLastUsers) {
        if (automatic - dropped.size() <= kMaxAutomatic)
            break;
        if (!e.value.saved)
            dropped << e.key;
    }
    for (const QString &key : std::as_const(dropped))
        ctx.lvwLastUsers.remove(key);
    return dropped;
}

} // namespace

QStringList Trim(AppContext &ctx)
{
    return dropOldest(ctx, countAutomatic(ctx));
}

QStringList Trim(AppContext &ctx, Tally &tally)
{
    const KeyedCollection<LastUserEntry> &list = ctx.lvwLastUsers;
    const bool oneMore = tally.listCount >= 0 && list.count() == tally.listCount + 1 &&
                         list.count() >= 2 && !list.last().saved &&
                         std::next(list.rbegin())->key == tally.lastKey;
    const qsizetype automatic = oneMore ? tally.automatic + 1 : countAutomatic(ctx);
    QStringList dropped = dropOldest(ctx, automatic);
    tally.listCount = list.count();
    tally.automatic = automatic - dropped.size();
    tally.lastKey = list.isEmpty() ? QString() : list.rbegin()->key;
    return dropped;
}

void LoadSaved(AppContext &ctx, const QString &listPath)
{
    const QString text = ModCommon::ReadFileText(savedPath(listPath));
    for (const QStringView line : TextLines::Split(text)) {
        if (LastUserEntry *entry = ctx.lvwLastUsers.find(line.toString()))
            entry->saved = true;
    }
}

void SaveSaved(AppContext &ctx, const QString &listPath)
{
    QStringList keys;
    for (const auto &e : ctx.lvwLastUsers) {
        if (e.value.saved)
            keys << e.key;
    }
    // The list itself is what matters; without this file its users would only
    // count as met, and the error of the list's own write is the one reported.
    DataFile::WriteText(savedPath(listPath), keys.join(QStringLiteral("\r\n")));
}

} // namespace LastUsersBound
