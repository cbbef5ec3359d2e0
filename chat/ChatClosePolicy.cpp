#include "chat/ChatClosePolicy.h"

ChatClosePlan CloseWindowCheck(const QString &tag, bool visible, bool connected, bool logging)
{
    const QString reason = tag.isEmpty() ? QStringLiteral("End") : tag;
    const bool end = reason == QLatin1String("End");
    ChatClosePlan plan;
    if (reason == QLatin1String("Logout")) {
        // A visible window keeps the conversation in front of the user and
        // only shows that the peer went; going offline drops the connection.
        if (visible) {
            plan.goesOffline = true;
            connected = false;
        } else {
            plan.closes = true;
        }
    } else if (end && !connected) {
        plan.unregisters = true;
        plan.closes = true;
    }
    plan.writesLog = logging && (end || connected);
    return plan;
}
