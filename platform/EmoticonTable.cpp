/*
 * Holds each emoticon's code and tool tip in a fixed array indexed like EmoticonArt's faces;
 * out-of-range indexes yield a null QString or QImage.
 */
#include "platform/EmoticonTable.h"

#include "platform/EmoticonArt.h"

#include <array>

namespace {

struct Entry
{
    const char *code;
    const char *toolTip;
};

constexpr std::array<Entry, EmoticonTable::Count> Entries = {{
    {":-)", "Smile"},
    {":-o", "Surprised"},
    {":-s", "Confused"},
    {":')", "Crying"},
    {"(h)", "Hot"},
    {"|-)", "Sleepy"},
    {":-* ", "Secret telling"},
    {":^)", "I don't know"},
    {"<:o)", "Party"},
    {"(a)", "Faint"},
    {":p", "Tongue out"},
    {":(", "Sad"},
    {"(d)", "Devil"},
    {"+o(", "Sick"},
    {"*-)", "Thinking"},
    {"-w)", "Weeping"},
    {"-h)", "Headache"},
    {":w)", "What"},
    {"-i)", "Idea"},
    {"-c)", "Clever"},
    {":s)", "Sorry"},
    {":-#", "Don't tell everyone"},
    {"-t)", "Taped shut"},
    {";w)", "Whistle"},
}};

bool valid(int index)
{
    return index >= 0 && index < EmoticonTable::Count;
}

} // namespace

QString EmoticonTable::code(int index)
{
    // fromLatin1 is enough because every code and tool tip here is plain ASCII.
    return valid(index) ? QString::fromLatin1(Entries[index].code) : QString();
}

QString EmoticonTable::toolTip(int index)
{
    return valid(index) ? QString::fromLatin1(Entries[index].toolTip) : QString();
}

QImage EmoticonTable::picture(int index)
{
    // The picture is drawn anew at PictureSize on each call.
    return valid(index) ? EmoticonArt::draw(index, PictureSize) : QImage();
}

int EmoticonTable::indexOfCode(QStringView code)
{
    for (int i = 0; i < Count; ++i) {
        // The first equal code wins, compared case-insensitively so ":P" finds ":p"; text matching
        // no code gives -1.
        if (code.compare(QLatin1String(Entries[i].code), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}
