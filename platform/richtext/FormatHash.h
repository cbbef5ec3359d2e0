#pragma once

#include <QTextBlockFormat>
#include <QTextCharFormat>

// Qt hashes a format's properties when the format is first compared with another
// one and keeps the hash in the format's shared data. Inserting text at a cursor
// takes a copy of the format it is given and hashes that copy unless the hash is
// already there: a format built for many insertions is worth hashing once.
class FormatHash
{
public:
    FormatHash()
    {
        // Probes with properties of their own, so that a comparison gets as far as
        // the hashes.
        mChar.setProperty(QTextFormat::UserProperty + 100, true);
        mBlock.setProperty(QTextFormat::UserProperty + 100, true);
    }

    // Computes and keeps the hash of a character (or picture) or paragraph format.
    void keep(const QTextFormat &format) const
    {
        [[maybe_unused]] const bool same =
            format ==
            (format.type() == QTextFormat::BlockFormat ? QTextFormat(mBlock) : QTextFormat(mChar));
    }

private:
    QTextCharFormat mChar;
    QTextBlockFormat mBlock;
};
