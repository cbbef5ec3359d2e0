#pragma once

#include <QColor>
#include <QHash>
#include <QString>
#include <QTextCharFormat>

// The character formats that reads into one document made, by what they show: the
// messages a box takes in one after the other mostly share their formats, and a
// format made and hashed before costs a read only a look-up.
class RtfFormatMemory
{
public:
    struct Key
    {
        QString font; // empty: the document's default font
        int halfPoints = 0;
        QRgb color = 0;
        bool colored = false;
        unsigned char flags = 0; // bold, italic, underline, strike-through

        bool operator==(const Key &) const = default;
        friend size_t qHash(const Key &k, size_t seed = 0)
        {
            return qHashMulti(seed, k.font, k.halfPoints, k.color, k.colored, k.flags);
        }
    };

    // Past this many the memory starts again: a peer's document of endless formats
    // must not make it grow for as long as the box lives.
    static constexpr qsizetype MaxFormats = 1024;

    const QTextCharFormat *find(const Key &key) const
    {
        const auto it = mFormats.constFind(key);
        return it == mFormats.cend() ? nullptr : &*it;
    }
    void keep(const Key &key, const QTextCharFormat &format)
    {
        if (mFormats.size() >= MaxFormats)
            mFormats.clear();
        mFormats.insert(key, format);
    }

private:
    QHash<Key, QTextCharFormat> mFormats;
};
