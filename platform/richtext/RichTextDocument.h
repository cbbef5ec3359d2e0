#pragma once

#include "platform/richtext/RtfFormatMemory.h"
#include "platform/richtext/RtfPictureBudget.h"

#include <QTextDocument>

// The document of a rich-text box. It keeps the budget of the picture pixels it
// holds, so that text from peers and files can fill it with pictures only so far;
// clearing the document drops its pictures and gives the budget back. It never
// loads anything from outside itself.
//
// Clearing keeps the document's table of formats: a box takes message after
// message in the same few formats, and making a format in the table again for
// every message cost as much as inserting its text. The table is let go only
// when it has grown past MaxKeptFormats.
//
// So what a box keeps from one message to the next is bounded whatever its
// messages: the table by MaxKeptFormats, the pictures' pixels by their
// budget, the formats read by RtfFormatMemory's bound. A clear costs a pass
// over the table it keeps (for the pictures to empty), which that bound
// keeps small.
class RichTextDocument : public QTextDocument
{
    Q_OBJECT

public:
    // Four pictures of the largest size a read admits.
    static constexpr qint64 DefaultPicturePixels = 4LL * 2048 * 2048;
    // Formats the table may hold and still be kept through a clear.
    static constexpr qsizetype MaxKeptFormats = 2048;

    explicit RichTextDocument(QObject *parent = nullptr);

    RtfPictureBudget &pictureBudget() { return mPictures; }
    // Kept when the document is cleared: the next message is read with them.
    RtfFormatMemory &formatMemory() { return mFormats; }
    void clear() override;

protected:
    QVariant loadResource(int type, const QUrl &name) override;

private:
    bool emptyKeepingFormats();
    void dropPictures();

    RtfPictureBudget mPictures{DefaultPicturePixels};
    RtfFormatMemory mFormats;
};
