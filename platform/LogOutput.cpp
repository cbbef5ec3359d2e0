/*
 * Every Qt log message goes through one handler. It prints the message as a line on standard error
 * and, when built with the journal, also sends it to the systemd journal. Install sets the line
 * pattern first and then the handler, which formats each message with that pattern. The pattern
 * shapes only the standard-error line: the journal gets the bare message, with its priority and
 * category as separate fields.
 */
#include "platform/LogOutput.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cerrno>
#include <cstdio>

#ifdef VELMORA_HAVE_JOURNAL
#include <syslog.h>
#include <systemd/sd-journal.h>
#endif

namespace {

#ifdef VELMORA_HAVE_JOURNAL
// Fatal maps to alert. The notice return covers values outside the enum.
int journalPriority(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return LOG_DEBUG;
    case QtInfoMsg:
        return LOG_INFO;
    case QtWarningMsg:
        return LOG_WARNING;
    case QtCriticalMsg:
        return LOG_CRIT;
    case QtFatalMsg:
        return LOG_ALERT;
    }
    return LOG_NOTICE;
}
#endif

void writeMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const QByteArray line = qFormatLogMessage(type, context, message).toLocal8Bit();
    std::fprintf(stderr, "%s\n", line.constData());
    // Each line is flushed at once, so it is out even when a fatal message ends the program right
    // after.
    std::fflush(stderr);
#ifdef VELMORA_HAVE_JOURNAL
    // Without a journal the call fails at once and nothing else happens.
    const QByteArray text = message.toUtf8();
    sd_journal_send("MESSAGE=%s", text.constData(), "PRIORITY=%d", journalPriority(type),
                    "SYSLOG_IDENTIFIER=%s", program_invocation_short_name, "QT_CATEGORY=%s",
                    context.category ? context.category : "default", nullptr);
#endif
}

} // namespace

namespace LogOutput {

void Install()
{
    // A line names its category, so a reader knows which layer spoke.
    qSetMessagePattern(QStringLiteral("%{if-category}%{category}: %{endif}%{type}: %{message}"));
    qInstallMessageHandler(writeMessage);
}

} // namespace LogOutput
