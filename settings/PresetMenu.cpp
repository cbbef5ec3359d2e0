/*
 * Holds the preset menu's captions by index in a sorted map, with an empty entry 0 that always
 * stays, and turns them into menu actions. Each caption carries its shortcut in parentheses. A
 * picked action recovers that shortcut from the caption and looks the row up in the preset list.
 */
#include "settings/PresetMenu.h"

#include "settings/PresetList.h"

#include <QMenu>

PresetMenu::PresetMenu()
{
    // Unload never removes entry 0, so the map is never empty and lastKey in HighestIndex always
    // has a key.
    mEntries.insert(0, QString());
}

QString PresetMenu::CaptionFor(const QString &message, const QString &shortcut)
{
    return message + QStringLiteral(" (") + shortcut + QLatin1Char(')');
}

QString PresetMenu::ShortcutOfCaption(const QString &caption)
{
    // Example: "Hi (there) (Ctrl+D)" gives "Ctrl+D". With no "(", lastIndexOf gives -1, so mid(0)
    // keeps the whole caption, less any ")".
    const qsizetype open = caption.lastIndexOf(QLatin1Char('('));
    return caption.mid(open + 1).remove(QLatin1Char(')')).trimmed();
}

void PresetMenu::LoadPresetMessages(PresetList &list)
{
    for (qsizetype i = 0; i < list.count(); ++i) {
        PresetList::ListItem &row = list.item(i);
        // Numbering starts at 1 because index 0 is the reserved empty entry.
        const int index = int(i) + 1;
        Load(index, CaptionFor(row.Text, row.Shortcut));
        row.Index = QString::number(index);
    }
}

void PresetMenu::Unload(int index)
{
    if (index != 0)
        mEntries.remove(index);
}

bool PresetMenu::SetCaption(int index, const QString &caption)
{
    if (index == 0 || !mEntries.contains(index))
        return false;
    mEntries[index] = caption;
    return true;
}

bool PresetMenu::IsPresetMsgsAvl() const
{
    // True once any other entry exists, or once entry 0 has a non-empty caption.
    return !(mEntries.size() == 1 && mEntries.first().isEmpty());
}

void PresetMenu::Populate(QMenu &menu, const PresetList &list, const PresetHandler &process,
                          const std::function<void()> &openSettings) const
{
    for (auto entry = mEntries.cbegin(); entry != mEntries.cend(); ++entry) {
        if (entry.key() == 0)
            continue;
        QAction *action = menu.addAction(entry.value());
        // Captions may hold "&"; shown as typed, not as an accelerator.
        action->setText(QString(entry.value()).replace(QLatin1Char('&'), QStringLiteral("&&")));
        const QString key = ShortcutOfCaption(entry.value());
        // The list is captured by reference, so it must outlive the menu's actions. The key is
        // copied, so later caption changes do not affect this action.
        QObject::connect(action, &QAction::triggered, &menu, [&list, key, process] {
            const qsizetype row = list.Find(key);
            if (row < 0 || !process)
                return;
            const PresetList::ListItem &item = list.item(row);
            process(key, item.Text + QLatin1Char('|') + item.Instant);
        });
    }
    // The separator is always added, but it is hidden while only entry 0 exists.
    menu.addSeparator()->setVisible(IsPresetMsgsAvl());
    QAction *settings = menu.addAction(QStringLiteral("&Settings"));
    QObject::connect(settings, &QAction::triggered, &menu, [openSettings] {
        if (openSettings)
            openSettings();
    });
}
