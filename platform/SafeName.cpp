#include "platform/SafeName.h"

#include <QDir>

#include <unicode/uchar.h>

#include <string>

namespace SafeName {

bool isSafe(const QString &name, int maxLength)
{
    if (name.isEmpty() || name.size() > maxLength)
        return false;
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

namespace {

// Format characters that show a sign of their own: the Arabic and Syriac
// number and year marks, the Egyptian hieroglyphs' layout controls.
bool isVisibleFormat(char32_t c)
{
    return (c >= 0x0600 && c <= 0x0605) || c == 0x06dd || c == 0x070f || c == 0x0890 ||
           c == 0x0891 || c == 0x08e2 || c == 0x110bd || c == 0x110cd ||
           (c >= 0x13430 && c <= 0x1343f);
}

bool isJoiner(char32_t c)
{
    return c == 0x200c || c == 0x200d;
}

// What a joiner may stand between: letters, their marks, and pictures.
bool isJoinable(char32_t c)
{
    return QChar::isLetterOrNumber(c) || QChar::isMark(c) ||
           QChar::category(c) == QChar::Symbol_Other;
}

} // namespace

bool drawsNothing(char32_t c)
{
    // Unicode's own list of what a renderer shows nothing for, which takes in
    // the fillers, the variation selectors and the tags; and the blank
    // Braille pattern, a letter drawn blank.
    if (u_hasBinaryProperty(UChar32(c), UCHAR_DEFAULT_IGNORABLE_CODE_POINT) || c == 0x2800)
        return true;
    switch (QChar::category(c)) {
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    case QChar::Other_Format:
        return !isVisibleFormat(c);
    default:
        return false;
    }
}

QString withoutInvisible(const QString &name)
{
    const QList<uint> all = name.toUcs4();
    std::u32string kept;
    kept.reserve(size_t(all.size()));
    for (qsizetype i = 0; i < all.size(); ++i) {
        const char32_t c = all[i];
        // Between two letters a joiner joins or parts them; anywhere else it
        // only hides.
        const bool joins = isJoiner(c) && i > 0 && i + 1 < all.size() && isJoinable(all[i - 1]) &&
                           isJoinable(all[i + 1]);
        if (!joins && drawsNothing(c))
            continue;
        kept.push_back(c);
    }
    return QString::fromStdU32String(kept);
}

QString childPath(const QString &folder, const QString &name)
{
    if (!isSafe(name))
        return {};
    return QDir(folder).filePath(name);
}

} // namespace SafeName
