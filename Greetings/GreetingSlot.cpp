/*
 * Takes the first place whose lock file can be locked without waiting. The lock lives as long as
 * the object, so the place frees when the object goes.
 */
#include "Greetings/GreetingSlot.h"

#include <QDir>

GreetingSlot::GreetingSlot(const QString &folder)
{
    if (folder.isEmpty() || !QDir(folder).exists())
        return;
    for (int i = 0; i < kPlaces; ++i) {
        auto lock = std::make_unique<QLockFile>(
            QDir(folder).filePath(QStringLiteral("shimra-place-%1.lock").arg(i)));
        if (lock->tryLock(0)) {
            mLock = std::move(lock);
            mIndex = i;
            return;
        }
    }
}
