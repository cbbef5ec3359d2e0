#include "platform/richtext/RtfParser.h"

#include "platform/Cp1252.h"
#include "platform/richtext/AsciiCopy.h"
#include "platform/richtext/RichTextPicture.h"
#include "platform/richtext/RichTextProperty.h"
#include "platform/richtext/RtfControlWords.h"
#include "platform/richtext/RtfFormatMemory.h"

#include <QBrush>
#include <QStringList>
#include <QTextCursor>
#include <QTextDocument>

using RtfControlWords::isShownChar;
using TokenType = RtfTokenizer::Type;

namespace {

// 24 half-points is 12 points, used when \fs gives no positive size.
constexpr int DefaultHalfPoints = 24;
// 3276 half-points is 1638 points.
constexpr int MaxHalfPoints = 3276;
constexpr int MaxIndentTwips = 31680; // 22 inches
constexpr int MaxFonts = 1024;
constexpr int MaxColors = 1024;
constexpr int MaxFontNameLength = 128;
// The cap on each per-read map of formats; past it the map is emptied.
constexpr qsizetype MaxKeptFormats = 4096;

} // namespace

// Pictures decoded in this read share one pixel budget from the limits; the shared format memory
// is told a read begins, so it can let go of fonts past its cap.
RtfParser::RtfParser(QTextCursor &cursor, const RtfLimits &limits)
    : mCursor(cursor)
    , mLimits(limits)
    , mReadPictures(limits.maxPicturePixelsPerRead)
{
    if (limits.documentFormats)
        limits.documentFormats->startRead();
}

void RtfParser::run(QByteArrayView input, const RtfReader::Progress &progress)
{
    RtfTokenizer tokens(input);
    // Without a progress callback the threshold lies past the last position, so progress is never
    // asked.
    qsizetype nextProgress = progress ? RtfReader::ProgressBytes : input.size() + 1;
    while (!mDone) {
        if (tokens.position() >= nextProgress) {
            nextProgress = tokens.position() + RtfReader::ProgressBytes;
            // Given up: what is cut off is not made whole.
            if (!progress(tokens.position()))
                return;
        }
        const Token t = tokens.next();
        if (t.type == TokenType::End)
            break;
        // Anything but a control word or symbol between \* and its word cancels the ignorable
        // mark.
        if (t.type != TokenType::ControlWord)
            mIgnorableNext = mIgnorableNext && t.type == TokenType::ControlSymbol;
        switch (t.type) {
        case TokenType::GroupOpen:
            groupOpen();
            break;
        case TokenType::GroupClose:
            groupClose();
            break;
        case TokenType::ControlWord:
            controlWord(t);
            break;
        case TokenType::ControlSymbol:
            controlSymbol(t.symbol);
            break;
        case TokenType::HexByte:
            if (!mDroppedDepth && !skipFallback())
                appendChar(Cp1252::charFor(uchar(t.param)));
            break;
        case TokenType::Text:
            if (!mDroppedDepth)
                text(t.data);
            break;
        case TokenType::Binary:
            if (!mDroppedDepth && !skipFallback() && dest() == Destination::Picture && mPicture)
                mPicture->addBytes(t.data);
            break;
        case TokenType::End:
            break;
        }
    }
    // A cut-off document: show what arrived.
    while (!mGroups.empty() && mPicture)
        groupClose();
    flushText();
    // A last paragraph with no closing mark still gets the indent that \pard or \li gave it.
    if (!mPendingPar && mParaExplicit)
        applyParagraphFormat();
}

void RtfParser::groupOpen()
{
    mFallbackToSkip = 0;
    if (mDroppedDepth || int(mGroups.size()) >= mLimits.maxGroupDepth) {
        ++mDroppedDepth;
        return;
    }
    // A new group starts with its parent's whole state, the first one with the defaults.
    mGroups.push_back(mGroups.empty() ? Group{} : mGroups.back());
}

void RtfParser::groupClose()
{
    mFallbackToSkip = 0;
    mIgnorableNext = false;
    if (mDroppedDepth) {
        --mDroppedDepth;
        return;
    }
    // A closing brace with no group open ends the read.
    if (mGroups.empty()) {
        mDone = true;
        return;
    }
    const Group closed = mGroups.back();
    // Every group inside the font table has that destination too, so a braced entry without a
    // semicolon is committed as its group closes.
    if (closed.dest == Destination::FontTable && !mFontName.trimmed().isEmpty())
        commitFont();
    // mPictureDepth is the stack size when \pict was read, so the picture ends with the group that
    // held that word and is finished with the character state inside it.
    const bool pictureEnds = mPicture && mGroups.size() == mPictureDepth;
    mGroups.pop_back();
    if (pictureEnds)
        finishPicture(closed.chr);
    // Closing the outermost group is the document's end; bytes after it are not read.
    if (mGroups.empty()) {
        mDone = true;
        return;
    }
    // The indent belongs to the group: leaving one brings back the enclosing group's indent.
    mIndent = top().indent;
}

void RtfParser::controlWord(const Token &t)
{
    if (mDroppedDepth || mGroups.empty())
        return;
    const Word w = RtfControlWords::wordFor(t.word);
    // The word after \* decides its group: an emoticon code inside a picture is read, \shppict
    // keeps the destination so the picture it holds is read, and any other word skips the whole
    // group.
    if (mIgnorableNext) {
        mIgnorableNext = false;
        // Our own emoticon code inside a picture; a picture held by a shape. Any other
        // ignorable destination is skipped whole.
        if (w == Word::EmoticonCode && dest() == Destination::Picture)
            top().dest = Destination::EmoticonCode;
        else if (w != Word::ShpPict)
            top().dest = Destination::Skip;
        return;
    }
    if (dest() == Destination::Skip || skipFallback())
        return;

    if (w == Word::U) {
        appendChar(QChar(char16_t(t.param < 0 ? t.param + 65536 : t.param)));
        mFallbackToSkip = top().uc;
        return;
    }
    if (w == Word::Uc) {
        top().uc = qBound(0, t.param, 10);
        return;
    }
    // The bulk of a document's words format its text, fill a table or describe a
    // picture; none of them opens a destination, so they are looked at first.
    switch (dest()) {
    case Destination::Text:
        if (characterWord(w, t) || paragraphWord(w, t))
            return;
        break;
    case Destination::FontTable:
        if (w == Word::F) {
            mFontNumber = t.param;
            return;
        }
        break;
    case Destination::ColorTable:
        if (w == Word::Red || w == Word::Green || w == Word::Blue) {
            (w == Word::Red ? mRed : w == Word::Green ? mGreen : mBlue) = qBound(0, t.param, 255);
            mColorGiven = true;
            return;
        }
        break;
    case Destination::Picture:
        if (pictureWord(w, t))
            return;
        break;
    default:
        break;
    }
    // Words that open a destination are tried after the formatting words; any other word outside
    // text does nothing.
    if (destinationWord(w, t.word) || dest() != Destination::Text)
        return;

    if (w == Word::Deff) {
        mDefaultFont = t.param;
        // Formats made for font -1 used the old default font, so the caches are cleared.
        forgetFormats();
    } else if (w == Word::Other) {
        // Some other words stand for a single character, which goes in like text.
        if (const QChar c = RtfControlWords::characterFor(t.word); !c.isNull())
            appendChar(c);
    }
}

bool RtfParser::paragraphWord(Word w, const Token &t)
{
    switch (w) {
    case Word::Pard:
        top().indent = mIndent = 0;
        // Marks that the paragraph's format was given, so run applies it to a last paragraph that
        // has no \par.
        mParaExplicit = true;
        return true;
    case Word::Li:
        // Clamped to plus or minus 31680 twips: \li99999 gives 31680.
        top().indent = mIndent = qBound(-MaxIndentTwips, t.param, MaxIndentTwips);
        mParaExplicit = true;
        return true;
    case Word::ParagraphEnd:
        endParagraph();
        return true;
    default:
        return false;
    }
}

bool RtfParser::destinationWord(Word w, QByteArrayView word)
{
    if (w == Word::FontTable) {
        top().dest = Destination::FontTable;
    } else if (w == Word::ColorTable) {
        top().dest = Destination::ColorTable;
        // A new colour table replaces the old one whole.
        mColors.clear();
        // Room for a table of many colours made at once rather than grown
        // entry by entry.
        mColors.reserve(256);
    } else if (w == Word::Pict) {
        // One picture at a time, and only where text goes.
        if (dest() == Destination::Text && !mPicture) {
            top().dest = Destination::Picture;
            mPicture.emplace(mLimits.maxPictureBytes, mLimits.maxPicturePixels);
            // Kept so groupClose finishes the picture when the group holding \pict closes.
            mPictureDepth = mGroups.size();
        } else {
            top().dest = Destination::Skip;
        }
    } else if (w == Word::Other && RtfControlWords::isSkippedDestination(word)) {
        top().dest = Destination::Skip;
    } else {
        return false;
    }
    return true;
}

bool RtfParser::characterWord(Word w, const Token &t)
{
    CharState &c = top().chr;
    // A word without a parameter, or with a nonzero one, turns the property on: \b is on, \b0 off.
    const bool on = !t.hasParam || t.param != 0;
    switch (w) {
    case Word::Plain:
        // \plain brings back the default character state, font and size included.
        c = CharState{};
        return true;
    case Word::F:
        c.font = t.param;
        return true;
    case Word::Fs:
        // \fs0 or a negative size falls back to 24 half-points; a larger one is capped at 3276.
        c.halfPoints = t.param > 0 ? qMin(t.param, MaxHalfPoints) : DefaultHalfPoints;
        return true;
    case Word::Cf:
        // Index 0 and indexes past the table are shown uncoloured, as charFormat checks the table
        // when it builds the format.
        c.color = t.param;
        return true;
    case Word::B:
        c.bold = on;
        return true;
    case Word::I:
        c.italic = on;
        return true;
    case Word::Underline:
        c.underline = on;
        return true;
    case Word::UlNone:
        c.underline = false;
        return true;
    case Word::Strike:
        c.strike = on;
        return true;
    case Word::Hidden:
        c.hidden = on;
        return true;
    default:
        return false;
    }
}

bool RtfParser::pictureWord(Word w, const Token &t)
{
    // dest() is Picture only in groups opened under a \pict, which destinationWord sets together
    // with mPicture.
    RtfPicture &p = *mPicture;
    switch (w) {
    case Word::PngBlip:
        p.setKind(RtfPicture::Kind::Png);
        return true;
    case Word::JpegBlip:
        p.setKind(RtfPicture::Kind::Jpeg);
        return true;
    case Word::OtherBlip:
        p.setKind(RtfPicture::Kind::Unsupported);
        return true;
    case Word::PicWGoal:
        p.goalWidth = t.param;
        return true;
    case Word::PicHGoal:
        p.goalHeight = t.param;
        return true;
    case Word::PicScaleX:
        p.scaleX = t.param;
        return true;
    case Word::PicScaleY:
        p.scaleY = t.param;
        return true;
    default:
        return false;
    }
}

void RtfParser::controlSymbol(char s)
{
    if (mDroppedDepth || mGroups.empty())
        return;
    // \* is noted before the fallback check, so it is never taken as a fallback character.
    if (s == '*') {
        mIgnorableNext = true;
        return;
    }
    if (skipFallback())
        return;
    switch (s) {
    case '\\':
    case '{':
    case '}':
        appendChar(QLatin1Char(s));
        break;
    // \~ is a no-break space and \_ a non-breaking hyphen.
    case '~':
        appendChar(QChar(0x00A0));
        break;
    case '_':
        appendChar(QChar(0x2011));
        break;
    case '\t':
        appendChar(QLatin1Char('\t'));
        break;
    default:
        break; // optional hyphens, index marks
    }
}

void RtfParser::text(QByteArrayView bytes)
{
    if (mGroups.empty())
        return;
    while (!bytes.isEmpty() && skipFallback())
        bytes = bytes.sliced(1);
    switch (dest()) {
    case Destination::Picture:
        if (mPicture)
            mPicture->addHexDigits(bytes);
        return;
    case Destination::Text:
        appendText(bytes);
        return;
    default:
        // In the tables and in an emoticon code each byte goes through the code page alone, so
        // semicolons end entries.
        for (char b : bytes)
            appendChar(Cp1252::charFor(uchar(b)));
        return;
    }
}

void RtfParser::appendText(QByteArrayView bytes)
{
    // The bulk of a document: a run of plain bytes in one format, taken whole.
    const CharState &state = top().chr;
    // Hidden text is dropped whole.
    if (state.hidden)
        return;
    const char *const in = bytes.data();
    const qsizetype size = bytes.size();
    QChar *out = nullptr;
    // openRun reserves one slot for each byte left, the most the text can need since each byte
    // gives at most one character; out points into mRun, which must not be resized until the
    // truncate below. A 10-byte text with two bytes not shown reserves 10 and keeps 8.
    for (qsizetype i = 0; i < size;) {
        // Printable ASCII shows as it is; only the rest needs the code page and a check.
        if (const uchar u = uchar(in[i]); u >= 0x20 && u < 0x7F) {
            if (!out)
                out = openRun(state, size - i);
            const qsizetype n =
                AsciiCopy::widenPrintable(in + i, size - i, reinterpret_cast<char16_t *>(out));
            out += n;
            i += n;
            continue;
        }
        const QChar c = Cp1252::charFor(uchar(in[i++]));
        if (!isShownChar(c))
            continue;
        if (!out)
            out = openRun(state, size - i + 1);
        *out++ = c;
    }
    // Drops the slots reserved but not written.
    if (out)
        mRun.truncate(out - mRun.constData());
}

QChar *RtfParser::openRun(const CharState &state, qsizetype room)
{
    // A pending paragraph mark becomes a block before any text of the new paragraph goes in.
    if (mPendingPar)
        startContent();
    if (!mRun.isEmpty() && !(mRunState == state))
        flushText();
    mRunState = state;
    const qsizetype size = mRun.size();
    // Capacity at least doubles, so many small runs in one state do not reallocate each time.
    if (mRun.capacity() < size + room)
        mRun.reserve(qMax(size + room, 2 * mRun.capacity()));
    // The caller gets room slots past the current end to write into and must truncate what it
    // leaves unused.
    mRun.resize(size + room);
    return mRun.data() + size;
}

void RtfParser::appendChar(QChar c)
{
    switch (dest()) {
    case Destination::Text:
        // The same rules as appendText, for one character at a time.
        if (top().chr.hidden || !isShownChar(c))
            return;
        if (mPendingPar)
            startContent();
        if (!mRun.isEmpty() && !(mRunState == top().chr))
            flushText();
        mRunState = top().chr;
        mRun.append(c);
        return;
    case Destination::FontTable:
        // Names longer than MaxFontNameLength are cut; the entry still ends at its semicolon.
        if (c == QLatin1Char(';'))
            commitFont();
        else if (mFontName.size() < MaxFontNameLength && RtfControlWords::isNameChar(c))
            mFontName.append(c);
        return;
    case Destination::ColorTable:
        if (c == QLatin1Char(';'))
            commitColor();
        return;
    case Destination::EmoticonCode:
        // Only name characters make up the code.
        if (mPicture && RtfControlWords::isNameChar(c))
            mPicture->appendCode(c);
        return;
    default:
        return;
    }
}

void RtfParser::startContent()
{
    if (!mPendingPar)
        return;
    mPendingPar = false;
    // The block takes the indent in force now and the current character state.
    mCursor.insertBlock(blockFormat(mIndent), charFormat(top().chr));
    // Remembered so applyParagraphFormat can tell whether the indent changed within the paragraph.
    mBlockIndent = mIndent;
}

void RtfParser::flushText()
{
    if (mRun.isEmpty())
        return;
    mCursor.insertText(mRun, charFormat(mRunState));
    mRun.resize(0); // keeps its room for the next run
}

void RtfParser::endParagraph()
{
    flushText();
    startContent(); // an empty paragraph between two marks
    // The paragraph that just ended gets any indent set since its block was made.
    applyParagraphFormat();
    // The next block is made only when content follows, so a document ending in \par leaves no
    // empty block after it.
    mPendingPar = true;
}

void RtfParser::applyParagraphFormat()
{
    // A block made here already has its indent unless the paragraph changed it since.
    if (mBlockIndent == mIndent)
        return;
    // A block made at indent 0 in a paragraph that then read \li720 has 720 merged in here.
    mCursor.mergeBlockFormat(blockFormat(mIndent));
    mBlockIndent = mIndent;
}

void RtfParser::commitFont()
{
    const QString name = mFontName.trimmed();
    mFontName.clear();
    if (!name.isEmpty() && mFonts.size() < MaxFonts) {
        // Kept as a family list ready for the FontFamilies property, and by name for the shared
        // format memory; fonts past MaxFonts are not kept.
        mFonts.insert(mFontNumber, QVariant(QStringList{name}));
        mFontNames.insert(mFontNumber, name);
    }
    // A font number may now name another family, so formats built with it are forgotten, even when
    // the entry was empty.
    forgetFormats();
}

void RtfParser::commitColor()
{
    if (mColors.size() < MaxColors) {
        // An entry with no component word is kept as not given and shows uncoloured: the usual
        // leading semicolon makes entry 0 automatic.
        mColors.append({qRgb(mRed, mGreen, mBlue), mColorGiven, {}});
    }
    mRed = mGreen = mBlue = 0;
    mColorGiven = false;
    forgetFormats();
}

const QVariant &RtfParser::colorBrush(int index)
{
    TableColor &c = mColors[index];
    // The brush is built once per table entry and shared by every format in that colour; the
    // caller keeps index inside the table.
    if (!c.brush.isValid())
        c.brush = QBrush(QColor(c.rgb));
    return c.brush;
}

void RtfParser::finishPicture(const CharState &state)
{
    // The picture is moved out and mPicture cleared first, so another \pict can start whether or
    // not this one shows.
    const RtfPicture picture = std::move(*mPicture);
    mPicture.reset();
    // A picture outside text, or in hidden text, is dropped.
    if (dest() != Destination::Text || state.hidden)
        return;
    // A picture this read showed before shows again without a look at its budget: it
    // is there already and costs nothing more.
    const QByteArray identity = picture.identity();
    RtfPicture::Shown shown;
    if (const auto it = mShownPictures.constFind(identity); it != mShownPictures.cend()) {
        shown = {*it, picture.displaySize(*it)};
    } else {
        // Decoding draws on this read's pixel budget and on documentPictures; a null image shows
        // nothing, and only an image marked kept is remembered for the rest of the read.
        shown = picture.decode(mReadPictures, mLimits.documentPictures);
        if (shown.image.isNull())
            return;
        if (shown.kept)
            mShownPictures.insert(identity, shown.image);
    }
    // Text before the picture and any pending block go in first, so the picture lands in its place
    // in the flow.
    flushText();
    startContent();
    // Pictures with the same image, size, code and state share one format; the map is emptied at
    // MaxKeptFormats.
    const PictureKey key{shown.image.cacheKey(), shown.size, picture.code(), state};
    auto format = mPictureFormats.constFind(key);
    if (format == mPictureFormats.cend()) {
        if (mPictureFormats.size() >= MaxKeptFormats)
            mPictureFormats.clear();
        format = mPictureFormats.insert(
            key, RichTextPicture::format(*mCursor.document(), shown.image, shown.size, key.code,
                                         charFormat(state), &mPictureNames));
        mHash.keep(*format);
    }
    mCursor.insertImage(*format);
}

void RtfParser::forgetFormats()
{
    // mFontFormats finds format sets by font number, whose names may have changed, so it goes
    // together with the state map.
    mFormats.clear();
    mFontFormats.clear();
    mFormatCached = false;
}

const QTextCharFormat &RtfParser::charFormat(const CharState &s)
{
    // The last format is tried first, as runs in a row mostly share a state.
    if (mFormatCached && mCachedState == s)
        return mCachedFormat;
    if (const auto it = mFormats.constFind(s); it != mFormats.cend()) {
        mCachedState = s;
        mCachedFormat = *it;
        return mCachedFormat;
    }
    // Font -1 means the default font from \deff.
    const int fontNumber = s.font < 0 ? mDefaultFont : s.font;
    const auto fontIt = mFonts.constFind(fontNumber);
    const QVariant &font = fontIt != mFonts.cend() ? *fontIt : mNoFont;
    // Colour 0, an index past the table, or an entry with no components leaves the text
    // uncoloured.
    const bool colored = s.color > 0 && s.color < mColors.size() && mColors.at(s.color).given;
    RtfFormatMemory::Key key;
    RtfFormatMemory::Formats *known = nullptr;
    if (mLimits.documentFormats) {
        auto inFont = mFontFormats.constFind(fontNumber);
        if (inFont == mFontFormats.cend())
            inFont = mFontFormats.insert(
                fontNumber, mLimits.documentFormats->inFont(mFontNames.value(fontNumber)));
        known = *inFont;
        key.halfPoints = s.halfPoints;
        key.colored = colored;
        key.color = colored ? mColors.at(s.color).rgb : 0;
        // Bold is bit 0, italic 1, underline 2 and strike-through 3: bold underlined text gives 1
        // | 4 = 5.
        key.flags = s.bold | s.italic << 1 | s.underline << 2 | s.strike << 3;
        // Found there, it is found there again: this read need not keep it too.
        if (const auto it = known->constFind(key); it != known->cend()) {
            mFormatCached = true;
            mCachedState = s;
            mCachedFormat = *it;
            return mCachedFormat;
        }
    }
    // From the last format where the same properties are present, so each one is
    // replaced in its place and the formats stay comparable; else from nothing.
    const bool sameShape = mFormatCached &&
                           mCachedFormat.hasProperty(QTextFormat::FontFamilies) == font.isValid() &&
                           mCachedFormat.hasProperty(QTextFormat::ForegroundBrush) == colored;
    QTextCharFormat f = sameShape ? mCachedFormat : QTextCharFormat();
    // A reference to the last state, read before remember replaces it.
    const CharState &was = mCachedState;
    const bool fresh = !sameShape;
    if (font.isValid() && (fresh || s.font != was.font))
        f.setProperty(QTextFormat::FontFamilies, font);
    if (fresh || s.halfPoints != was.halfPoints)
        f.setFontPointSize(s.halfPoints / 2.0);
    if (colored && (fresh || s.color != was.color))
        f.setProperty(QTextFormat::ForegroundBrush, colorBrush(s.color));
    if (fresh || s.bold != was.bold)
        f.setFontWeight(s.bold ? QFont::Bold : QFont::Normal);
    if (fresh || s.italic != was.italic)
        f.setFontItalic(s.italic);
    if (fresh || s.underline != was.underline)
        f.setFontUnderline(s.underline);
    if (fresh || s.strike != was.strike)
        f.setFontStrikeOut(s.strike);
    mHash.keep(f);
    // Kept in the shared memory for later reads as well as in this read's map.
    if (known)
        mLimits.documentFormats->keep(known, key, f);
    return remember(s, f);
}

const QTextCharFormat &RtfParser::remember(const CharState &s, const QTextCharFormat &f)
{
    // A document of endless formats keeps the last ones only.
    if (mFormats.size() >= MaxKeptFormats)
        mFormats.clear();
    mFormats.insert(s, f);
    mFormatCached = true;
    mCachedState = s;
    mCachedFormat = f;
    return mCachedFormat;
}

const QTextBlockFormat &RtfParser::blockFormat(int indent)
{
    // One block format is kept and rebuilt only when the indent differs from the last one asked
    // for.
    if (mBlockFormatIndent != indent) {
        mBlockFormat = RichTextProperty::indentFormat(indent);
        mHash.keep(mBlockFormat);
        mBlockFormatIndent = indent;
    }
    return mBlockFormat;
}
