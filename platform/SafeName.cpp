#include "platform/SafeName.h"

#include <QDir>

namespace SafeName {

bool isSafe(const QString &name, int maxLength)
{
    if (name.isEmpty() || name.size() > maxLength)
        return false;
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

QString childPath(const QString &folder, const QString &name)
{
    if (!isSafe(name))
        return {};
    return QDir(folder).filePath(name);
}

} // namespace SafeName
