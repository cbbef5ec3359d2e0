/*
 * Turns the chosen paths into transfer requests: each path is split at its last "/" into name and
 * folder, and names holding "^" are set aside. A running length across all paths decides whether
 * the whole choice is dropped, and RefuseTooLong reports that afterwards.
 */
#include "chat/FileSendChoice.h"

#include "platform/PromptService.h"

FileSendChoice FileSendChoice::From(const QStringList &paths)
{
    FileSendChoice choice;
    // The length counts every non-empty path plus one separator each, starting from one: paths of
    // 10 and 20 characters give 1 + 11 + 21 = 33. Refused names and paths ending in "/" are
    // counted too.
    qsizetype length = 1;
    for (const QString &path : paths) {
        if (path.isEmpty())
            continue;
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        const QString name = path.mid(slash + 1);
        const QString folder = slash < 0 ? QString() : path.left(slash);
        length += path.size() + 1;
        if (name.isEmpty())
            continue;
        // "^" parts the fields of the request: a name holding it would be read
        // back as another name and folder.
        if (name.contains(QLatin1Char('^'))) {
            choice.refused << name;
            continue;
        }
        choice.requests << QStringLiteral("File^") + name + QLatin1Char('^') + folder;
    }
    // Both lists are emptied so that a choice that is too long sends nothing and reports no
    // refused names either.
    if (length > MaxNamesLength) {
        choice.tooLong = true;
        choice.requests.clear();
        choice.refused.clear();
    }
    return choice;
}

bool FileSendChoice::RefuseTooLong(PromptService &prompt) const
{
    if (tooLong)
        prompt.notify(QStringLiteral("Selected files exits the maximum transfer limit!"),
                      QStringLiteral("Select files"), PromptService::Icon::Information);
    return tooLong;
}
