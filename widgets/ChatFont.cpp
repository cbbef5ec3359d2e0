/*
 * Moves the compose font between the settings store and a rich text box. Read and Write turn each
 * field into text under the section "ChatFont" and back. ApplyTo and AtSelection set and read the
 * box's selection format. SetWholeMessage and ToggleWholeMessage use both: they change the whole
 * typed message and save the result, so the next message starts with that font.
 */
#include "widgets/ChatFont.h"

#include "platform/SettingsStore.h"
#include "platform/richtext/RichTextBox.h"

#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace {

const QString kSection = QStringLiteral("ChatFont");

bool boolText(const QString &text)
{
    // Only "True", in any letter case, reads as true; an empty value or any other text reads as
    // false.
    return text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
}

QString boolSetting(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

// A colour is stored as red + 256 * green + 65536 * blue.
QColor storedColour(const QString &text)
{
    const qlonglong v = text.toLongLong();
    // For example, "65280" gives red 0, green 255, blue 0. Text that is not a number gives 0,
    // which is black, and bits above the lowest 24 are dropped.
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

QString colourSetting(const QColor &c)
{
    return QString::number(qlonglong(c.red()) + 256 * qlonglong(c.green()) +
                           65536 * qlonglong(c.blue()));
}

double sizeSetting(QString text, double fallback)
{
    bool ok = false;
    // "9,5" reads as 9.5. Zero, a negative size or text that does not parse gives the fallback
    // instead.
    const double size = text.replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok && size > 0 ? size : fallback;
}

} // namespace

ChatFont ChatFont::Read(SettingsStore &s)
{
    ChatFont f;
    f.name = s.GetSetting(kSection, "Name", f.name);
    // The stored default is the text "9", and f.size, also 9, is used when the stored text is not
    // a usable size.
    f.size = sizeSetting(s.GetSetting(kSection, "Size", "9"), f.size);
    f.bold = boolText(s.GetSetting(kSection, "Bold", "False"));
    f.italic = boolText(s.GetSetting(kSection, "Italic", "False"));
    f.underline = boolText(s.GetSetting(kSection, "Underline", "False"));
    f.strikeThru = boolText(s.GetSetting(kSection, "StrikeThru", "False"));
    f.color = storedColour(s.GetSetting(kSection, "Color", "0"));
    return f;
}

void ChatFont::Write(SettingsStore &s) const
{
    s.SaveSetting(kSection, "Name", name);
    s.SaveSetting(kSection, "Size", QString::number(size, 'g', 6));
    s.SaveSetting(kSection, "Bold", boolSetting(bold));
    s.SaveSetting(kSection, "Italic", boolSetting(italic));
    s.SaveSetting(kSection, "Underline", boolSetting(underline));
    s.SaveSetting(kSection, "StrikeThru", boolSetting(strikeThru));
    s.SaveSetting(kSection, "Color", colourSetting(color));
}

ChatFont ChatFont::AtSelection(const RichTextBox &box)
{
    return ChatFont{box.SelFontName(),  box.SelFontSize(),   box.SelBold(), box.SelItalic(),
                    box.SelUnderline(), box.SelStrikeThru(), box.SelColor()};
}

void ChatFont::SetWholeMessage(RichTextBox &box, SettingsStore &settings) const
{
    // Selecting everything first makes ApplyTo reach every character of the message, not only the
    // insertion point.
    box.selectAll();
    ApplyTo(box);
    box.setSelStart(0);
    Write(settings);
}

void ChatFont::ApplyTo(RichTextBox &box) const
{
    box.setSelColor(color);
    box.setSelFontName(name);
    box.setSelUnderline(underline);
    box.setSelFontSize(size);
    box.setSelBold(bold);
    box.setSelItalic(italic);
    box.setSelStrikeThru(strikeThru);
}

void ChatFont::ToggleWholeMessage(SettingsStore &settings, RichTextBox &box, Style style)
{
    ChatFont font = Read(settings);
    // on refers into font, so setting it changes the very field that font.Write saves.
    bool &on = style == Style::Bold     ? font.bold
               : style == Style::Italic ? font.italic
                                        : font.underline;
    const auto apply = [&box, style](bool value) {
        if (style == Style::Bold)
            box.setSelBold(value);
        else if (style == Style::Italic)
            box.setSelItalic(value);
        else
            box.setSelUnderline(value);
    };
    // The style turns over for the whole message; the caret, or what the user
    // had selected, stays where it was.
    const QTextCursor kept = box.textCursor();
    // An empty box has no character to ask: the format the next one is typed
    // in decides, as the tool shows it.
    const QTextCharFormat typing = box.currentCharFormat();
    const bool empty = box.document()->isEmpty();
    box.selectAll();
    // The current state is read over the whole selection, or from the typing format when the box
    // is empty. The new state is its opposite, so pressing the tool twice brings the message back.
    const bool was = empty ? (style == Style::Bold     ? typing.fontWeight() >= QFont::Bold
                              : style == Style::Italic ? typing.fontItalic()
                                                       : typing.fontUnderline())
                           : (style == Style::Bold     ? box.SelBold()
                              : style == Style::Italic ? box.SelItalic()
                                                       : box.SelUnderline());
    on = !was;
    apply(on);
    font.Write(settings);
    // Putting the cursor back ends the select-all. The second apply then sets the style on the
    // insertion format at the caret, which the first apply did not reach.
    box.setTextCursor(kept);
    // What is typed next at the caret takes it too.
    apply(on);
}
