#pragma once

#include <QList>
#include <QString>

// The eight kinds of queued things the tree shows, in tree order.
struct OutboxKind
{
    QString key;     // node key, and the extension of the kind's files
    QString text;    // node text without its count
    QString image;   // icon key
    QString pattern; // what the tree counts, a wildcard pattern
    QString header;  // second column header of the list
    QString caption; // window caption before the display name
};

namespace OutboxKinds {

inline const QString kFiles = QStringLiteral("Files");
inline const QString kMessage = QStringLiteral("Message");
inline const QString kInstant = QStringLiteral("Mes");

const QList<OutboxKind> &All();
// The kind with this key (exact), or nullptr.
const OutboxKind *Find(const QString &key);
// "Mails" with nothing counted, "Mails (3)" otherwise.
QString NodeText(const OutboxKind &kind, qint64 count);
QString Caption(const OutboxKind &kind, const QString &displayName);

} // namespace OutboxKinds
