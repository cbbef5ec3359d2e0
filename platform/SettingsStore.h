#pragma once

#include <QSettings>
#include <QString>

#include <memory>
#include <optional>

// The per-user settings store: sections and keys of text values in one INI file.
// A key that was never written and a key written as "" are different things:
// only the missing one falls back to the caller's default.
class SettingsStore
{
public:
    explicit SettingsStore(const QString &iniPath);

    QString GetSetting(const QString &section, const QString &key,
                       const QString &fallback = QString()) const;
    std::optional<QString> find(const QString &section, const QString &key) const;
    void SaveSetting(const QString &section, const QString &key, const QString &value);
    void DeleteSetting(const QString &section, const QString &key);

    // Writes pending changes to disk; false when the file could not be written.
    bool sync();
    QString fileName() const;

private:
    std::unique_ptr<QSettings> m_settings;
};
