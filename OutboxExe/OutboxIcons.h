#pragma once

#include <QIcon>
#include <QString>

// The small pictures of the tree and the list, drawn in code: a coloured tile
// with a few letters for the kind or the file type.
namespace OutboxIcons {

QIcon icon(const QString &key);

} // namespace OutboxIcons
