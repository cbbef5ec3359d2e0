#include "platform/SettingsStore.h"

#include <QStringList>

namespace {

QString path(const QString &section, const QString &key)
{
    return section + QLatin1Char('/') + key;
}

} // namespace

SettingsStore::SettingsStore(const QString &iniPath)
    : m_settings(std::make_unique<QSettings>(iniPath, QSettings::IniFormat))
{}

std::optional<QString> SettingsStore::find(const QString &section, const QString &key) const
{
    const QVariant v = m_settings->value(path(section, key));
    if (!v.isValid())
        return std::nullopt;
    // An unquoted value with commas, written by hand, reads back as a list.
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(QLatin1Char(','));
    return v.toString();
}

QString SettingsStore::GetSetting(const QString &section, const QString &key,
                                  const QString &fallback) const
{
    return find(section, key).value_or(fallback);
}

void SettingsStore::SaveSetting(const QString &section, const QString &key, const QString &value)
{
    m_settings->setValue(path(section, key), value);
}

void SettingsStore::DeleteSetting(const QString &section, const QString &key)
{
    m_settings->remove(path(section, key));
}

bool SettingsStore::sync()
{
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}

QString SettingsStore::fileName() const
{
    return m_settings->fileName();
}
