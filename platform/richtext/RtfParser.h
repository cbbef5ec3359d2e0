#pragma once

#include "platform/richtext/FormatHash.h"
#include "platform/richtext/RichTextPicture.h"
#include "platform/richtext/RtfControlWords.h"
#include "platform/richtext/RtfFormatMemory.h"
#include "platform/richtext/RtfPicture.h"
#include "platform/richtext/RtfPictureBudget.h"
#include "platform/richtext/RtfReader.h"
#include "platform/richtext/RtfTokenizer.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QTextCharFormat>
#include <QTextImageFormat>
#include <QVariant>

#include <optional>
#include <vector>

class QTextCursor;

// One read of an RTF document into a document at a cursor: the group stack of
// character and paragraph state, the font and colour tables, and the destinations
// that are read, skipped or collected (pictures, our emoticon code).
class RtfParser
{
public:
    RtfParser(QTextCursor &cursor, const RtfLimits &limits);

    void run(QByteArrayView input, const RtfReader::Progress &progress = {});

private:
    using Token = RtfTokenizer::Token;
    using Word = RtfControlWords::Word;

    enum class Destination { Text, FontTable, ColorTable, Picture, EmoticonCode, Skip };

    struct CharState
    {
        int font = -1; // -1: the document's default font
        int halfPoints = 24;
        int color = 0; // 0: automatic
        bool bold = false;
        bool italic = false;
        bool underline = false;
        bool strike = false;
        bool hidden = false;
        bool operator==(const CharState &) const = default;
        friend size_t qHash(const CharState &s, size_t seed = 0)
        {
            const int flags =
                s.bold | s.italic << 1 | s.underline << 2 | s.strike << 3 | s.hidden << 4;
            return qHashMulti(seed, s.font, s.halfPoints, s.color, flags);
        }
    };

    struct Group
    {
        Destination dest = Destination::Text;
        CharState chr;
        int indent = 0; // twips
        int uc = 1;
    };

    Group &top() { return mGroups.back(); }
    Destination dest() const { return mGroups.empty() ? Destination::Skip : mGroups.back().dest; }

    void groupOpen();
    void groupClose();
    void controlWord(const Token &t);
    bool characterWord(Word w, const Token &t);
    bool paragraphWord(Word w, const Token &t);
    bool destinationWord(Word w, QByteArrayView word);
    bool pictureWord(Word w, const Token &t);
    void controlSymbol(char s);
    void text(QByteArrayView bytes);
    void appendText(QByteArrayView bytes);
    // Starts or continues the run in this state with room for more characters;
    // returns where they go.
    QChar *openRun(const CharState &state, qsizetype room);
    void appendChar(QChar c);
    bool skipFallback()
    {
        if (mFallbackToSkip <= 0)
            return false;
        --mFallbackToSkip;
        return true;
    }

    void startContent();
    void flushText();
    void endParagraph();
    void applyParagraphFormat();
    void commitFont();
    void commitColor();
    const QVariant &colorBrush(int index);
    void finishPicture(const CharState &state);
    void forgetFormats();
    const QTextCharFormat &charFormat(const CharState &s);
    const QTextCharFormat &remember(const CharState &s, const QTextCharFormat &f);
    const QTextBlockFormat &blockFormat(int indent);

    QTextCursor &mCursor;
    const RtfLimits &mLimits;
    std::vector<Group> mGroups;
    int mDroppedDepth = 0;
    bool mDone = false;
    bool mIgnorableNext = false;
    int mFallbackToSkip = 0;

    QString mRun;
    CharState mRunState;
    bool mPendingPar = false;
    bool mParaExplicit = false;
    int mIndent = 0;
    // The indent the cursor's block has; unknown for the block the read began in.
    std::optional<int> mBlockIndent;

    int mDefaultFont = 0;
    // Each font as its families property and each colour as its brush property, made
    // once for the table: a run's format takes them without building them again.
    QHash<int, QVariant> mFonts;
    const QVariant mNoFont;
    QHash<int, QString> mFontNames;
    int mFontNumber = 0;
    QString mFontName;
    // A colour of the table; its brush property is made when a run first takes it,
    // as a table often lists many more colours than a message uses.
    struct TableColor
    {
        QRgb rgb = 0;
        bool given = false; // not given: the automatic colour
        QVariant brush;
    };
    QList<TableColor> mColors;
    int mRed = 0, mGreen = 0, mBlue = 0;
    bool mColorGiven = false;

    std::optional<RtfPicture> mPicture;
    std::size_t mPictureDepth = 0;
    RtfPictureBudget mReadPictures;
    RichTextPicture::NameCache mPictureNames;
    // The pictures this read showed, by their kind and bytes.
    QHash<QByteArray, QImage> mShownPictures;
    // The formats of the pictures this read inserted, each made and hashed once:
    // a message shows the same emoticons again and again.
    struct PictureKey
    {
        qint64 image = 0;
        QSizeF size;
        QString code;
        CharState state;
        bool operator==(const PictureKey &) const = default;
        friend size_t qHash(const PictureKey &k, size_t seed = 0)
        {
            return qHashMulti(seed, k.image, k.code, k.state);
        }
    };
    QHash<PictureKey, QTextImageFormat> mPictureFormats;

    // The formats of this read by their state, each made and hashed once; the last
    // one asked for apart, as runs in one format follow each other.
    FormatHash mHash;
    QHash<CharState, QTextCharFormat> mFormats;
    // The document's formats in each font of this read, by the font's number.
    QHash<int, RtfFormatMemory::Formats *> mFontFormats;
    bool mFormatCached = false;
    CharState mCachedState;
    QTextCharFormat mCachedFormat;
    std::optional<int> mBlockFormatIndent;
    QTextBlockFormat mBlockFormat;
};
