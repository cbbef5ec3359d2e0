#pragma once

#include <QColor>
#include <QHash>
#include <QString>
#include <QTextCharFormat>

#include <map>
#include <memory>

// The character formats that reads into one document made, by what they show: the
// messages a box takes in one after the other mostly share their formats, and a
// format made and hashed before costs a read only a look-up.
//
// The formats are kept per font, so that a read finds the formats of each of its
// fonts once by name and then each format by a few numbers.
//
// It grows with the formats and fonts the box's messages used, up to
// MaxFormats and MaxFonts, past which it starts again. A format costs a
// look-up, and a font a look-up by its name.
class RtfFormatMemory
{
public:
    struct Key
    {
        int halfPoints = 0;
        QRgb color = 0;
        bool colored = false;
        unsigned char flags = 0; // bold, italic, underline, strike-through

        bool operator==(const Key &) const = default;
        friend size_t qHash(const Key &k, size_t seed = 0)
        {
            return qHashMulti(seed, k.halfPoints, k.color, k.colored, k.flags);
        }
    };
    using Formats = QHash<Key, QTextCharFormat>;

    // Past this many formats the memory starts again: a peer's document of endless
    // formats must not make it grow for as long as the box lives.
    static constexpr qsizetype MaxFormats = 1024;
    // Fonts past this many are let go before the next read.
    static constexpr std::size_t MaxFonts = 256;

    // Before each read: what a read holds on to stays in place until the next one.
    void startRead()
    {
        if (mFonts.size() > MaxFonts) {
            mFonts.clear();
            mCount = 0;
        }
    }
    // The formats in this font (empty: the document's default font). They stay in
    // place for the rest of the read.
    Formats *inFont(const QString &font)
    {
        std::unique_ptr<Formats> &formats = mFonts[font];
        if (!formats)
            formats = std::make_unique<Formats>();
        return formats.get();
    }
    void keep(Formats *formats, const Key &key, const QTextCharFormat &format)
    {
        if (mCount >= MaxFormats) {
            for (auto &[font, kept] : mFonts)
                kept->clear();
            mCount = 0;
        }
        formats->insert(key, format);
        ++mCount;
    }

private:
    std::map<QString, std::unique_ptr<Formats>> mFonts;
    qsizetype mCount = 0;
};
