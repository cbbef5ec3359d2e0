#pragma once

#include <QColor>
#include <QString>

class RichTextBox;
class SettingsStore;

// The font the user composes in, kept in the settings section "ChatFont" and
// shared by every conversation window: chat, instant message and group chat.
struct ChatFont
{
    QString name = QStringLiteral("Tahoma");
    double size = 9;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeThru = false;
    QColor color = Qt::black;

    static ChatFont Read(SettingsStore &settings);
    // The size is written with "." whatever the locale; Read takes either separator.
    void Write(SettingsStore &settings) const;
    // Makes this font the box's insertion format.
    void ApplyTo(RichTextBox &box) const;
    // The font and colour of the box's selection, or at its caret.
    static ChatFont AtSelection(const RichTextBox &box);
    // The whole typing box takes this font, which is kept as the chat font.
    void SetWholeMessage(RichTextBox &box, SettingsStore &settings) const;

    enum class Style { Bold, Italic, Underline };
    // The style of tool bar button 0 (bold), 1 (italic) or 2 (underline).
    static Style ToolStyle(int index)
    {
        return index == 0 ? Style::Bold : index == 1 ? Style::Italic : Style::Underline;
    }
    // Turns one style of the whole message over and keeps it as the font the
    // next message starts with; the caret stays where it was.
    static void ToggleWholeMessage(SettingsStore &settings, RichTextBox &box, Style style);
};
