/*
 * Converts text to and from single-byte Windows code pages. Windows-1252 goes through Cp1252, and
 * each other page goes through a 128-entry table giving the character for bytes 0x80 to 0xFF.
 * all() builds the page list once, as a function-local static, with the kDefault page first.
 * Pointers and references from find, windows1252 and chosen therefore stay valid for the rest of
 * the program. chosen turns a settings value into a page and falls back to Windows-1252 with a
 * message.
 */
#include "platform/CodePage.h"

#include "platform/CodePageTables.h"
#include "platform/Cp1252.h"

namespace {

const std::array<CodePage, 1 + CodePageTables::kTables.size()> &all()
{
    static const auto pages = [] {
        std::array<CodePage, 1 + CodePageTables::kTables.size()> list{
            CodePage(CodePage::kDefault, nullptr),
            CodePage(1250, &CodePageTables::kTables[0].high),
            CodePage(1251, &CodePageTables::kTables[1].high),
            CodePage(1253, &CodePageTables::kTables[2].high),
            CodePage(1254, &CodePageTables::kTables[3].high),
            CodePage(1257, &CodePageTables::kTables[4].high)};
        // Debug builds check that the numbers written above follow the order of CodePageTables.
        for (std::size_t i = 1; i < list.size(); ++i)
            Q_ASSERT(list[i].number() == CodePageTables::kTables[i - 1].number);
        return list;
    }();
    return pages;
}

constexpr char16_t kUnassigned = 0xFFFD;

} // namespace

CodePage::CodePage(int number, const std::array<char16_t, 128> *high)
    : mNumber(number)
    , mHigh(high)
{}

const CodePage *CodePage::find(int number)
{
    for (const CodePage &page : all()) {
        if (page.number() == number)
            return &page;
    }
    return nullptr;
}

const CodePage &CodePage::windows1252()
{
    return all().front();
}

QList<int> CodePage::numbers()
{
    QList<int> list;
    for (const CodePage &page : all())
        list.append(page.number());
    return list;
}

const CodePage &CodePage::chosen(const std::optional<QString> &value, QString *problem)
{
    // problem must not be null; empty or blank settings give Windows-1252 with no message.
    problem->clear();
    if (!value || value->trimmed().isEmpty())
        return windows1252();
    bool ok = false;
    // " 1251 " trims to 1251 and is found. Text that is not a number, or a number not in the list,
    // falls through to the message.
    if (const CodePage *page = find(value->trimmed().toInt(&ok)); ok && page)
        return *page;
    QStringList known;
    for (int n : numbers())
        known.append(QString::number(n));
    *problem = QStringLiteral("The code page \"%1\" of %2/%3 in the settings is not one Velmora "
                              "can use on the network (%4), so it uses Windows-1252.")
                   .arg(*value, kSettingSection, kSettingKey, known.join(QStringLiteral(", ")));
    return windows1252();
}

QString CodePage::name() const
{
    return QStringLiteral("Windows-%1").arg(mNumber);
}

int CodePage::byteFor(QChar c) const
{
    if (!mHigh)
        return Cp1252::byteFor(c);
    const char16_t u = c.unicode();
    if (u < 0x80)
        return u;
    // A table slot holding U+FFFD marks a byte with no character, so U+FFFD itself must not encode
    // to such a slot.
    if (u == kUnassigned)
        return -1;
    // Linear search over the 128 slots: a match at index 5 gives 0x85.
    for (std::size_t i = 0; i < mHigh->size(); ++i) {
        if ((*mHigh)[i] == u)
            return int(0x80 + i);
    }
    return -1;
}

QChar CodePage::charFor(unsigned char b) const
{
    if (!mHigh)
        return Cp1252::charFor(b);
    return b < 0x80 ? QChar(b) : QChar((*mHigh)[b - 0x80]);
}

QByteArray CodePage::fromUnicode(QStringView text) const
{
    // Written in place: whole chat pieces pass through here.
    QByteArray out(text.size(), Qt::Uninitialized);
    char *to = out.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const int b = c.unicode() < 0x80 ? c.unicode() : byteFor(c);
        *to++ = b < 0 ? '?' : char(b);
        // An unencodable surrogate pair yields one '?' for both units, so the output can be
        // shorter than text. For example, "a😀" has three units and gives "a?", hence the truncate
        // below.
        if (b < 0 && c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
    }
    out.truncate(to - out.data());
    return out;
}

QString CodePage::toUnicode(QByteArrayView bytes) const
{
    if (!mHigh)
        return Cp1252::toUnicode(bytes);
    QString out(bytes.size(), Qt::Uninitialized);
    QChar *to = out.data();
    for (char b : bytes)
        *to++ = charFor(static_cast<unsigned char>(b));
    return out;
}

QString CodePage::unencodable(QStringView text) const
{
    QString missing;
    for (qsizetype i = 0; i < text.size(); ++i) {
        qsizetype length = 1;
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            length = 2;
        const QStringView one = text.mid(i, length);
        // A surrogate pair always counts as unencodable, and each missing character is listed
        // once, in order of first appearance.
        if ((length == 2 || byteFor(text[i]) < 0) && !missing.contains(one))
            missing.append(one);
        i += length - 1;
    }
    return missing;
}
