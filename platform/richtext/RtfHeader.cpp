/*
 * Finds the font and colour tables of an RTF document in its first bytes, and where new entries
 * can go, without reading the paragraphs. scan builds a Scanner whose run checks the {\rtf opening
 * and then reads the top level one token at a time: header words, blank text and known header
 * groups let it go on, while a body word, other text or any other group ends the header. fontTable
 * and colorTable collect entries into the result and note the offset just after the last whole
 * entry. run then gives missing tables an insertion point and drops the entries of tables that
 * never closed. When the bytes end inside the header and more may follow, the status is NeedMore,
 * so a caller can read further and scan again.
 */
#include "platform/richtext/RtfHeader.h"

#include "platform/Cp1252.h"
#include "platform/richtext/RtfControlWords.h"
#include "platform/richtext/RtfTokenizer.h"

#include <algorithm>

namespace {

using Token = RtfTokenizer::Token;
using Type = RtfTokenizer::Type;

// Longer names are cut at this many characters; the rest of the entry is still read up to its
// semicolon.
constexpr qsizetype MaxHeaderFontNameLength = 128;

// Words that can only belong to the document's paragraphs: once one is seen at the
// top level, the header is over.
bool isBodyWord(QByteArrayView w)
{
    // Both paragraph and character formatting words are here: a top-level \b or \f already formats
    // text, so no table can follow it.
    static constexpr QByteArrayView words[] = {"pard", "par", "plain", "sectd", "sect",  "line",
                                               "tab",  "f",   "fs",    "cf",    "b",     "i",
                                               "ul",   "li",  "u",     "v",     "strike"};
    for (QByteArrayView word : words) {
        if (w == word)
            return true;
    }
    return false;
}

// Only spaces and tabs count as blank: any other byte of top-level text is taken as the start of
// the paragraphs.
bool isBlank(QByteArrayView text)
{
    for (char c : text) {
        if (c != ' ' && c != '\t')
            return false;
    }
    return true;
}

// Holds the tokenizer and the result for one scan; run fills mResult in place, so each Scanner
// serves a single run.
class Scanner
{
public:
    Scanner(QByteArrayView head, bool whole)
        : mHead(head)
        , mWhole(whole)
        , mTokens(head)
    {}

    RtfHeader run();

private:
    // Go keeps reading the top level, Stop ends the header at mStop, and NeedMore says the bytes
    // end before that can be told.
    enum class Step { Go, Stop, NeedMore };

    Step topLevel();
    Step group(qsizetype start);
    // Reads the table group just opened, up to and including its closing brace.
    // Returns the offset of that brace, or -1 when the bytes end first. insertAt is
    // set just after the table's last whole entry: a new entry there cannot join an
    // unfinished one that a reader would drop or complete otherwise.
    qsizetype fontTable(qsizetype &insertAt);
    qsizetype colorTable(qsizetype &insertAt);
    qsizetype skipGroup();
    void addFontChar(QChar c);
    void commitFont();

    const QByteArrayView mHead;
    const bool mWhole;
    RtfTokenizer mTokens;
    RtfHeader mResult;
    // Where the header ends, which becomes the result's end: the start of the token or group that
    // began the paragraphs, or just after the last table read.
    qsizetype mStop = 0;
    qsizetype mTablesAt = 0; // after the last header item seen
    // The colour table's opening brace, so a missing font table can be put just before it.
    qsizetype mColorTableStart = 0;
    // Just after the font table's closing brace, where a missing colour table goes.
    qsizetype mFontTableEnd = 0;

    // The number given by \deff, 0 when there is none; run checks it against the table's fonts.
    int mDefaultFont = 0;
    int mFontNumber = 0;
    QString mFontName;
    int mFallbackToSkip = 0;
};

// Leading whitespace is skipped by hand, so a head holding only part of {\rtf can be told from one
// that is not RTF: with whole false, a head of {\rt gives NeedMore, while one starting with <
// gives NotRtf. An empty head also gives NeedMore unless it is whole.
RtfHeader Scanner::run()
{
    qsizetype i = 0;
    while (i < mHead.size() && QByteArrayView(" \t\r\n").contains(mHead[i]))
        ++i;
    const QByteArrayView rest = mHead.sliced(i);
    if (!rest.startsWith("{\\rtf")) {
        const bool tooShort = !mWhole && QByteArrayView("{\\rtf").startsWith(rest);
        mResult.status = tooShort ? RtfHeader::Status::NeedMore : RtfHeader::Status::NotRtf;
        return mResult;
    }
    while (mTokens.next().type != Type::GroupOpen) {
        // blank text before the document's brace
    }
    for (;;) {
        const Step step = topLevel();
        if (step == Step::Go)
            continue;
        if (step == Step::NeedMore) {
            mResult.status = RtfHeader::Status::NeedMore;
            return mResult;
        }
        break;
    }
    mResult.status = RtfHeader::Status::Found;
    mResult.end = mStop;
    // Missing tables get a place that keeps fonts before colours: a font table goes just before an
    // existing colour table, a colour table just after an existing font table, and either goes
    // after the last header item otherwise.
    if (!mResult.hasFontTable)
        mResult.fontsAt = mResult.hasColorTable ? mColorTableStart : mTablesAt;
    if (!mResult.hasColorTable)
        mResult.colorsAt = mResult.hasFontTable ? mFontTableEnd : mTablesAt;
    RtfTables &tables = mResult.tables;
    // A table whose closing brace never came may have left entries behind; they are dropped, so
    // the counts hold only entries of whole tables.
    if (!mResult.hasFontTable)
        tables.fonts.clear();
    if (!mResult.hasColorTable)
        tables.colors.clear();
    // When \deff names a number no entry has, firstFreeNumber moves one past it: with no font
    // table and no \deff, mDefaultFont is 0 and firstFreeNumber becomes 1. A number outside 0 to
    // MaxFontNumber leaves it as it was.
    const bool hasDefault = std::any_of(tables.fonts.cbegin(), tables.fonts.cend(),
                                        [&](const auto &f) { return f.number == mDefaultFont; });
    if (!hasDefault && mDefaultFont >= 0 && mDefaultFont < RtfTables::MaxFontNumber)
        tables.firstFreeNumber = mDefaultFont + 1;
    // Counted before the placeholder below, so a document without colours still reports a
    // colorCount of 0.
    mResult.fontCount = tables.fonts.size();
    mResult.colorCount = tables.colors.size();
    // Place 0 means the automatic colour to a reader whatever the table says there.
    if (tables.colors.isEmpty())
        tables.colors.append(QColor());
    return mResult;
}

// mStop is set to the token's start before anything else, so whichever token stops the scan, the
// header ends just before it; mTablesAt moves only past header words, blank text and whole groups.
Scanner::Step Scanner::topLevel()
{
    const qsizetype before = mTokens.position();
    const Token t = mTokens.next();
    mStop = before;
    switch (t.type) {
    case Type::End:
        // A document that is nothing but a header still has an end.
        mStop = mHead.size();
        return mWhole ? Step::Stop : Step::NeedMore;
    case Type::ControlWord:
        if (isBodyWord(t.word))
            return Step::Stop;
        if (t.word == "deff")
            mDefaultFont = t.param;
        mTablesAt = mTokens.position();
        return Step::Go;
    case Type::Text:
        if (!isBlank(t.data))
            return Step::Stop;
        mTablesAt = mTokens.position();
        return Step::Go;
    case Type::GroupOpen:
        // The group's start is its brace, one byte before the tokenizer's position after reading
        // it.
        return group(mTokens.position() - 1);
    default:
        return Step::Stop; // text, a closing brace or a symbol: the paragraphs begin
    }
}

Scanner::Step Scanner::group(qsizetype start)
{
    // The first token is read from a copy, so a group that begins the paragraphs leaves the
    // tokenizer where it was; only the table cases take the copy's position.
    RtfTokenizer peek = mTokens;
    const Token first = peek.next();
    const bool ignorable = first.type == Type::ControlSymbol && first.symbol == '*';
    const bool word = first.type == Type::ControlWord;
    qsizetype close = -1;
    if (word && first.word == "fonttbl") {
        mTokens = peek;
        close = fontTable(mResult.fontsAt);
        mResult.hasFontTable = close >= 0;
        // With no closing brace this is 0, but hasFontTable is then false and run does not use it.
        mFontTableEnd = close + 1;
    } else if (word && first.word == "colortbl") {
        mTokens = peek;
        close = colorTable(mResult.colorsAt);
        mResult.hasColorTable = close >= 0;
        mColorTableStart = start;
    } else if (ignorable || (word && (first.word == "stylesheet" || first.word == "info"))) {
        // {\* groups and the stylesheet and info groups are passed over whole, nested groups
        // included.
        close = skipGroup();
    } else {
        mStop = start;
        return Step::Stop;
    }
    // The bytes ended inside the group: a whole document stops with mStop still at the group's
    // brace, set by topLevel, so the unfinished group lies past the header; a partial head asks
    // for more.
    if (close < 0)
        return mWhole ? Step::Stop : Step::NeedMore;
    mTablesAt = close + 1;
    mStop = close + 1;
    // The scan ends once both tables are read, even if more header groups follow, so the bytes
    // after them are never looked at.
    return mResult.hasFontTable && mResult.hasColorTable ? Step::Stop : Step::Go;
}

qsizetype Scanner::skipGroup()
{
    // Counts braces from 1 just inside the group and returns the offset of the brace that brings
    // the count to 0, or -1 when the bytes end first.
    int depth = 1;
    for (;;) {
        const Token t = mTokens.next();
        if (t.type == Type::End)
            return -1;
        if (t.type == Type::GroupOpen)
            ++depth;
        if (t.type == Type::GroupClose && --depth == 0)
            return mTokens.position() - 1;
    }
}

qsizetype Scanner::fontTable(qsizetype &insertAt)
{
    // Until an entry ends, a new entry goes right after \fonttbl.
    insertAt = mTokens.position();
    int depth = 1;
    // Holds the depth at which a {\* group inside an entry opened, so all of it is ignored through
    // its closing brace; only the outermost such group is tracked.
    int skipDepth = 0; // inside an ignorable group of a font entry
    int uc = 1;
    for (;;) {
        const Token t = mTokens.next();
        switch (t.type) {
        case Type::End:
            return -1;
        case Type::GroupOpen: {
            ++depth;
            RtfTokenizer peek = mTokens;
            const Token first = peek.next();
            if (!skipDepth && first.type == Type::ControlSymbol && first.symbol == '*')
                skipDepth = depth;
            break;
        }
        case Type::GroupClose:
            // An entry written as a group without a semicolon still ends at its closing brace.
            if (!skipDepth && !mFontName.trimmed().isEmpty())
                commitFont();
            if (skipDepth == depth)
                skipDepth = 0;
            if (--depth == 0)
                return mTokens.position() - 1;
            // A closing brace back at the table's own level ends a braced entry, so insertion
            // moves just past it.
            if (depth == 1)
                insertAt = mTokens.position();
            break;
        case Type::ControlWord:
            if (skipDepth)
                break;
            if (t.word == "f")
                mFontNumber = t.param;
            else if (t.word == "uc")
                uc = qBound(0, t.param, 10);
            else if (t.word == "u") {
                addFontChar(QChar(char16_t(t.param < 0 ? t.param + 65536 : t.param)));
                mFallbackToSkip = uc;
            }
            break;
        case Type::HexByte:
            if (!skipDepth)
                addFontChar(Cp1252::charFor(uchar(t.param)));
            break;
        case Type::Text:
            // Text inside an ignorable group is passed over whole.
            for (qsizetype i = 0; i < t.data.size() && !skipDepth; ++i) {
                addFontChar(Cp1252::charFor(uchar(t.data[i])));
                // An unbraced entry ends at its semicolon; the offset of the byte after it is
                // counted back from the tokenizer's position at the end of the text: text Arial;
                // of 6 bytes ending at 100 gives 100 - 6 + 5 + 1 = 100.
                if (t.data[i] == ';' && depth == 1)
                    insertAt = mTokens.position() - t.data.size() + i + 1;
            }
            break;
        default:
            break;
        }
    }
}

void Scanner::addFontChar(QChar c)
{
    // A fallback character is dropped even when it is a semicolon, so it never ends an entry.
    if (mFallbackToSkip > 0) {
        --mFallbackToSkip;
        return;
    }
    if (c == QLatin1Char(';'))
        commitFont();
    else if (mFontName.size() < MaxHeaderFontNameLength && RtfControlWords::isNameChar(c))
        mFontName.append(c);
}

void Scanner::commitFont()
{
    const QString name = mFontName.trimmed();
    mFontName.clear();
    if (name.isEmpty())
        return;
    // A number given twice names the later font, as a reader takes it.
    QList<RtfTables::Font> &fonts = mResult.tables.fonts;
    // Removing the earlier entry first keeps one entry per number.
    fonts.removeIf([&](const RtfTables::Font &f) { return f.number == mFontNumber; });
    fonts.append({mFontNumber, name});
}

qsizetype Scanner::colorTable(qsizetype &insertAt)
{
    // The table starts empty and is refilled entry by entry; insertion goes right after \colortbl
    // until an entry ends.
    insertAt = mTokens.position();
    QList<QColor> &colors = mResult.tables.colors;
    colors.clear();
    int rgb[3] = {0, 0, 0};
    bool given = false;
    int depth = 1;
    for (;;) {
        const Token t = mTokens.next();
        switch (t.type) {
        case Type::End:
            return -1;
        case Type::GroupOpen:
            ++depth;
            break;
        case Type::GroupClose:
            if (--depth > 0)
                break;
            return mTokens.position() - 1;
        case Type::ControlWord: {
            const int k = t.word == "red" ? 0 : t.word == "green" ? 1 : t.word == "blue" ? 2 : -1;
            if (k >= 0) {
                rgb[k] = qBound(0, t.param, 255);
                given = true;
            }
            break;
        }
        case Type::Text:
            for (qsizetype i = 0; i < t.data.size(); ++i) {
                if (t.data[i] != ';')
                    continue;
                // An entry with no red, green or blue word is the automatic colour, kept as an
                // invalid QColor, and missing components are 0: ;\red255\green0\blue0; gives the
                // automatic colour and then red.
                colors.append(given ? QColor(rgb[0], rgb[1], rgb[2]) : QColor());
                rgb[0] = rgb[1] = rgb[2] = 0;
                given = false;
                // Semicolons inside nested groups still make entries but do not move insertion,
                // which stays at the table's own level.
                if (depth == 1)
                    insertAt = mTokens.position() - t.data.size() + i + 1;
            }
            break;
        default:
            break;
        }
    }
}

} // namespace

// A new Scanner for each call, so scans share no state.
RtfHeader RtfHeader::scan(QByteArrayView head, bool whole)
{
    return Scanner(head, whole).run();
}
