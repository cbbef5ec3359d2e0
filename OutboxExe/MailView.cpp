/*
 * Answers every resource request with an empty value and opens no link itself.
 */
#include "OutboxExe/MailView.h"

MailView::MailView(QWidget *parent)
    : QTextBrowser(parent)
{
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setSearchPaths({});
}

QVariant MailView::loadResource(int, const QUrl &)
{
    return {};
}
