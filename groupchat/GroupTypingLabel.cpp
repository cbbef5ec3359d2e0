/*
 * Rebuilds the typing label's text from the names already in it, plus one name starting or
 * stopping.
 */
#include "groupchat/GroupTypingLabel.h"

#include <QStringList>

namespace GroupTypingLabel {

namespace {

const QString kSuffix = QStringLiteral("  Typing Message");
const QString kJoin = QStringLiteral(", ");

} // namespace

QString Next(const QString &label, const QString &name, bool typing)
{
    // The double space opens the suffix, so the names end there; a label without one is taken
    // whole.
    const qsizetype end = label.indexOf(QLatin1String("  "));
    const QString current = end < 0 ? label : label.left(end);
    // Splitting an empty text would give one empty name, so an empty label starts an empty list.
    QStringList names = current.isEmpty() ? QStringList() : current.split(kJoin);
    if (typing)
        names.append(name);
    else
        names.removeAll(name);
    return names.isEmpty() ? QString() : names.join(kJoin) + kSuffix;
}

} // namespace GroupTypingLabel
