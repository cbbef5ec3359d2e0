#include "OutboxExe/OutboxSettings.h"

#include "platform/SettingsStore.h"

#include <cmath>
#include <limits>

namespace {

// Every key is read and written under this one section.
const QString kSection = QStringLiteral("Outbox");

std::optional<int> readNumber(const SettingsStore &store, const QString &key)
{
    // The value is trimmed and then parsed as a double. For example, " 2310.6 " rounds to 2311.
    const QString text = store.GetSetting(kSection, key).trimmed();
    bool ok = false;
    const double value = text.toDouble(&ok);
    // Rejects text that does not parse, infinities, NaN and any magnitude over half of INT_MAX, so
    // the later twips arithmetic has room before it overflows.
    if (!ok || !std::isfinite(value) || std::fabs(value) > std::numeric_limits<int>::max() / 2)
        return std::nullopt;
    return int(std::lround(value));
}

} // namespace

// Each of the six keys is read on its own, and one bad value leaves only that member empty.
OutboxSettings OutboxSettings::Read(const SettingsStore &store)
{
    OutboxSettings s;
    s.left = readNumber(store, QStringLiteral("WindowLeft"));
    s.top = readNumber(store, QStringLiteral("WindowTop"));
    s.width = readNumber(store, QStringLiteral("WindowWidth"));
    s.height = readNumber(store, QStringLiteral("WindowHeight"));
    s.hSplit = readNumber(store, QStringLiteral("HSplt"));
    s.vSplit = readNumber(store, QStringLiteral("VSplt"));
    return s;
}

void OutboxSettings::Write(SettingsStore &store) const
{
    // A member with no value writes nothing, so the key keeps whatever the store already holds.
    const auto put = [&store](const char *key, std::optional<int> value) {
        if (value)
            store.SaveSetting(kSection, QString::fromLatin1(key), QString::number(*value));
    };
    put("WindowLeft", left);
    put("WindowTop", top);
    put("WindowWidth", width);
    put("WindowHeight", height);
    put("HSplt", hSplit);
    put("VSplt", vSplit);
}
