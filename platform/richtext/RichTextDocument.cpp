#include "platform/richtext/RichTextDocument.h"

#include <QSet>
#include <QTextCursor>
#include <QTextFrame>
#include <QUrl>

RichTextDocument::RichTextDocument(QObject *parent)
    : QTextDocument(parent)
{}

void RichTextDocument::clear()
{
    mPictures.reset();
    if (emptyKeepingFormats())
        return;
    QTextDocument::clear();
}

bool RichTextDocument::emptyKeepingFormats()
{
    if (allFormats().size() > MaxKeptFormats || !rootFrame()->childFrames().isEmpty())
        return false;
    // Turning undo off drops the undo steps, as clearing does, and the removal
    // leaves none of its own.
    const bool undo = isUndoRedoEnabled();
    setUndoRedoEnabled(false);
    QTextCursor c(this);
    c.setPosition(characterCount() - 1, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    c.setBlockFormat(QTextBlockFormat());
    c.setBlockCharFormat(QTextCharFormat());
    dropPictures();
    if (!metaInformation(DocumentTitle).isEmpty())
        setMetaInformation(DocumentTitle, {});
    setModified(false);
    setUndoRedoEnabled(undo);
    return true;
}

void RichTextDocument::dropPictures()
{
    // Every picture the document showed has its format in the table. All of the
    // table is looked at each time: Qt's own loading of plain text makes it anew
    // behind our back.
    QSet<QString> names;
    // Read through a const list: looping over the returned list itself would
    // copy every format of the table first.
    const QList<QTextFormat> formats = allFormats();
    for (const QTextFormat &f : formats) {
        if (f.hasProperty(QTextFormat::ImageName))
            names.insert(f.stringProperty(QTextFormat::ImageName));
    }
    // A resource cannot be taken out of a document, only emptied.
    for (const QString &name : std::as_const(names))
        addResource(ImageResource, QUrl(name), QVariant());
}

QVariant RichTextDocument::loadResource(int, const QUrl &)
{
    return {};
}
