/*
 * Helpers that turn a QTextDocument into one comparable string, and that build the formats and
 * pictures tests feed into it. dump walks every block and fragment. For each block it writes the
 * indent, then a format tag whenever the run format changes, then the text. runFormat makes that
 * tag, and format builds a QTextCharFormat from the same four parts, so a format set with format
 * can be read back as a tag.
 */
#pragma once

#include "platform/richtext/RichTextPicture.h"
#include "platform/richtext/RichTextProperty.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

// A document written out as one line per paragraph, so that tests compare what a
// reader shows in one string:
//   P200:[Tahoma/9/#00005b/b]text[Arial/10.5/auto/-]more[pic 19x19 :-)]
namespace DocumentDump {

// Builds the tag as family/size/colour/flags. Only the first family counts. The size comes from
// QString::number, so 10.5 stays 10.5 and an unset size shows as 0. The flags appear in the fixed
// order b, i, u, s, with '-' when none is set.
inline QString runFormat(const QTextCharFormat &f)
{
    QString flags;
    // Any weight from DemiBold up counts as bold, so a semi-bold run and a bold run give the same
    // tag.
    if (f.fontWeight() >= QFont::DemiBold)
        flags += QLatin1Char('b');
    if (f.fontItalic())
        flags += QLatin1Char('i');
    if (f.fontUnderline())
        flags += QLatin1Char('u');
    if (f.fontStrikeOut())
        flags += QLatin1Char('s');
    const QStringList families = f.fontFamilies().toStringList();
    // A format with no foreground brush has no colour of its own and shows as auto; any set colour
    // shows as #rrggbb.
    const QString color = f.foreground().style() == Qt::NoBrush ? QStringLiteral("auto")
                                                                : f.foreground().color().name();
    return QStringLiteral("[%1/%2/%3/%4]")
        .arg(families.value(0), QString::number(f.fontPointSize()), color,
             flags.isEmpty() ? QStringLiteral("-") : flags);
}

// Each block becomes one line starting P followed by its indent and a colon; an empty block gives
// just that prefix, as in P0:.
inline QString dump(const QTextDocument &doc)
{
    QStringList blocks;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        QString line = QStringLiteral("P%1:").arg(RichTextProperty::indentTwips(b.blockFormat()));
        QString lastFormat;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment fr = it.fragment();
            const QTextCharFormat f = fr.charFormat();
            // A picture prints its size and emoticon code. For a picture without a code the code
            // part is empty, which leaves a trailing space inside the brackets.
            if (f.isImageFormat()) {
                const QTextImageFormat img = f.toImageFormat();
                // One tag is written per character of the fragment, so a fragment holding several
                // pictures of one format shows each of them.
                for (int i = 0; i < fr.length(); ++i)
                    line += QStringLiteral("[pic %1x%2 %3]")
                                .arg(img.width())
                                .arg(img.height())
                                .arg(RichTextPicture::emoticonCode(img));
                // Forgetting the last tag makes the text after a picture repeat its format tag,
                // even when that format matches the text before the picture.
                lastFormat.clear();
                continue;
            }
            const QString format = runFormat(f);
            // A tag is written only when the format differs from the previous run's, so the way Qt
            // splits one run into fragments never shows in the dump.
            if (format != lastFormat)
                line += format;
            lastFormat = format;
            QString text = fr.text();
            // Line separators and tabs become visible markers so each paragraph stays on one line
            // of the expected string.
            text.replace(QChar::LineSeparator, QLatin1String("<line>"));
            text.replace(QLatin1Char('\t'), QLatin1String("<tab>"));
            line += text;
        }
        blocks << line;
    }
    return blocks.join(QLatin1Char('\n'));
}

// Builds a run format from the same parts runFormat prints. The weight and every flag are set
// explicitly, on or off.
inline QTextCharFormat format(const QString &font, double points, const QColor &color = {},
                              const QString &flags = {})
{
    QTextCharFormat f;
    f.setFontFamilies({font});
    f.setFontPointSize(points);
    // An invalid colour, the default, leaves the foreground unset, so the run dumps as auto.
    if (color.isValid())
        f.setForeground(color);
    f.setFontWeight(flags.contains(QLatin1Char('b')) ? QFont::Bold : QFont::Normal);
    f.setFontItalic(flags.contains(QLatin1Char('i')));
    f.setFontUnderline(flags.contains(QLatin1Char('u')));
    f.setFontStrikeOut(flags.contains(QLatin1Char('s')));
    return f;
}

// A small picture of our own for the tests.
inline QImage picture(int size = 19, QColor fill = QColor(255, 204, 0))
{
    // A transparent ARGB square holding a black-outlined ellipse inset by one pixel; its default
    // side of 19 gives the 19x19 pictures the dumps expect.
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setBrush(fill);
    p.setPen(Qt::black);
    p.drawEllipse(1, 1, size - 3, size - 3);
    return image;
}

} // namespace DocumentDump
