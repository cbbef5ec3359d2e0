#include "platform/richtext/RichTextDocument.h"

RichTextDocument::RichTextDocument(QObject *parent)
    : QTextDocument(parent)
{}

void RichTextDocument::clear()
{
    QTextDocument::clear();
    mPictures.reset();
}

QVariant RichTextDocument::loadResource(int, const QUrl &)
{
    return {};
}
