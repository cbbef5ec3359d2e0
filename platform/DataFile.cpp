#include "platform/DataFile.h"

#include "platform/Cp1252.h"

#include <QSaveFile>

bool DataFile::WriteText(const QString &path, const QString &text, QString *error)
{
    QSaveFile file(path);
    const QByteArray bytes = Cp1252::fromUnicode(text);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    if (error)
        *error = file.errorString();
    return false;
}
