/*
 * Read decodes UTF-8 text, unfolds continuation lines, parses each line into a Property and
 * collects the properties between BEGIN:VCARD and END into cards. Write renders one card as
 * version 3.0 text: each property line gets its parameters quoted where needed and its components
 * escaped, and is then folded by octets. split serves both the reader and Property::values. The
 * limits cap the text size, the number of cards and the properties per card.
 */
#include "platform/pim/VCard.h"

namespace VCard {

namespace {

// Bounds on what a file can make us hold.
constexpr qsizetype kMaxText = 16 * 1024 * 1024;
// Reading stops at this many cards; the rest of the text is ignored.
constexpr qsizetype kMaxCards = 100000;
// Properties past this count in one card are dropped.
constexpr qsizetype kMaxPropertiesPerCard = 10000;
// Octets per physical line, not counting CR LF.
constexpr qsizetype kFoldWidth = 75;

// The text with its escapes appended to a line; the runs between the
// characters that need one go in whole.
void appendEscaped(QString &out, const QString &text)
{
    // run is where the next unescaped stretch starts. For example, "a;b" is written as "a", then
    // "\;", then "b", giving "a\;b".
    qsizetype run = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const bool special = c == QLatin1Char('\\') || c == QLatin1Char(';') ||
                             c == QLatin1Char(',') || c == QLatin1Char('\r') ||
                             c == QLatin1Char('\n');
        if (!special)
            continue;
        out.append(QStringView(text).sliced(run, i - run));
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            // CR LF counts as one line end, so "x", CR LF, "y" becomes "x\ny" with one escape, not
            // two.
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
            out.append(QLatin1String("\\n"));
        } else {
            out.append(QLatin1Char('\\')).append(c);
        }
        run = i + 1;
    }
    out.append(QStringView(text).sliced(run));
}

// Splits at unescaped separators and undoes the escapes of each piece.
QStringList split(const QString &value, bool atComma = false)
{
    QStringList out;
    QString current;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        // Any escaped character stands for itself ("\;" is ";", "\\" is "\"), except "n" and "N",
        // which stand for a line break. A backslash at the very end is kept as it is.
        if (c == QLatin1Char('\\') && i + 1 < value.size()) {
            const QChar next = value[++i];
            current.append(next == QLatin1Char('n') || next == QLatin1Char('N') ? QChar('\n')
                                                                                : next);
        } else if (c == QLatin1Char(';') || (atComma && c == QLatin1Char(','))) {
            out.append(current);
            current.clear();
        } else {
            current.append(c);
        }
    }
    // The last piece is always added, so an empty value gives one empty component and "a;" gives
    // "a" and "".
    out.append(current);
    return out;
}

QString quotedParameter(const QString &value)
{
    // The need for quotes is decided before cleaning. Double quotes are removed because a
    // parameter value cannot escape them, and line breaks become spaces. For example, x:y is
    // written as "x:y".
    const bool plain = !value.contains(QLatin1Char(':')) && !value.contains(QLatin1Char(';')) &&
                       !value.contains(QLatin1Char(','));
    QString clean = value;
    clean.remove(QLatin1Char('"'));
    clean.replace(QLatin1Char('\n'), QLatin1Char(' ')).remove(QLatin1Char('\r'));
    return plain ? clean : QLatin1Char('"') + clean + QLatin1Char('"');
}

// Lines at most 75 octets, continued by a line that starts with a blank; a
// UTF-8 sequence is never cut.
void appendFolded(QByteArray &out, QByteArrayView line)
{
    qsizetype start = 0;
    qsizetype width = kFoldWidth;
    // The first line takes 75 octets and each continuation takes 74 plus its leading blank. The
    // cut moves back over UTF-8 continuation bytes (10xxxxxx), so a multi-byte character goes
    // whole to the next line.
    while (line.size() - start > width) {
        qsizetype cut = start + width;
        while (cut > start && (uchar(line[cut]) & 0xC0) == 0x80)
            --cut;
        out.append(line.sliced(start, cut - start)).append("\r\n ");
        start = cut;
        width = kFoldWidth - 1;
    }
    out.append(line.sliced(start)).append("\r\n");
}

// The unfolded logical lines of the text.
QStringList unfolded(const QString &text)
{
    QStringList lines;
    // Splitting at LF and dropping a trailing CR accepts both CR LF and bare LF. A line starting
    // with a blank or tab joins the previous one without that first blank, unless it is the very
    // first line.
    const QStringList physical = text.split(QLatin1Char('\n'));
    for (QString line : physical) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (!lines.isEmpty() &&
            (line.startsWith(QLatin1Char(' ')) || line.startsWith(QLatin1Char('\t'))))
            lines.last().append(line.mid(1));
        else
            lines.append(line);
    }
    return lines;
}

// NAME;PARAM=A,B;PARAM2="x:y":VALUE
std::optional<Property> parseLine(const QString &line)
{
    Property p;
    qsizetype i = 0;
    const qsizetype n = line.size();
    QString head;
    // The head runs up to the first ";" or ":"; a line with neither is rejected. A group prefix
    // goes with the last dot: "item1.TEL" gives "TEL".
    while (i < n && line[i] != QLatin1Char(';') && line[i] != QLatin1Char(':'))
        head.append(line[i++]);
    if (i >= n || head.isEmpty())
        return std::nullopt;
    const qsizetype dot = head.lastIndexOf(QLatin1Char('.'));
    p.name = head.mid(dot + 1).trimmed();
    if (p.name.isEmpty())
        return std::nullopt;
    // Quotes toggle and are dropped; inside them ",", ";" and ":" are plain characters. For
    // example, TYPE=WORK,VOICE gives ("TYPE", {"WORK", "VOICE"}).
    while (i < n && line[i] == QLatin1Char(';')) {
        ++i;
        QString name;
        while (i < n && line[i] != QLatin1Char('=') && line[i] != QLatin1Char(';') &&
               line[i] != QLatin1Char(':'))
            name.append(line[i++]);
        QStringList values;
        if (i < n && line[i] == QLatin1Char('=')) {
            ++i;
            QString value;
            bool quoted = false;
            while (i < n) {
                const QChar c = line[i];
                if (c == QLatin1Char('"')) {
                    quoted = !quoted;
                } else if (!quoted && (c == QLatin1Char(',') || c == QLatin1Char(';') ||
                                       c == QLatin1Char(':'))) {
                    // A ";" or ":" ends this parameter and is left for the outer loops.
                    if (c != QLatin1Char(','))
                        break;
                    values.append(value);
                    value.clear();
                } else {
                    value.append(c);
                }
                ++i;
            }
            values.append(value);
        } else {
            // A bare parameter of vCard 2.1 is a type.
            values.append(name);
            name = QStringLiteral("TYPE");
        }
        // The parameter name is upper-cased here; its values keep their case, and parameter()
        // upper-cases them on reading.
        p.parameters.append({name.trimmed().toUpper(), values});
    }
    if (i >= n || line[i] != QLatin1Char(':'))
        return std::nullopt;
    // raw is everything after the first ":" outside quotes, so the value itself may contain ":".
    p.raw = line.mid(i + 1);
    p.components = split(p.raw);
    return p;
}

} // namespace

QStringList Property::parameter(const QString &name) const
{
    QStringList out;
    for (const auto &[key, values] : parameters) {
        // A repeated parameter is merged: TYPE=WORK;TYPE=VOICE gives {"WORK", "VOICE"}.
        if (key == name) {
            for (const QString &v : values)
                out.append(v.toUpper());
        }
    }
    return out;
}

QStringList Property::values() const
{
    // Unlike components, this splits at "," as well as ";".
    return split(raw, true);
}

std::optional<QList<Card>> Read(const QByteArray &text)
{
    // The size is checked on the raw bytes, before any decoding.
    if (text.size() > kMaxText)
        return std::nullopt;
    QList<Card> cards;
    std::optional<Card> current;
    // Lines that do not parse and lines outside BEGIN and END are skipped. A second BEGIN discards
    // the open card, END without BEGIN is ignored, and a card with no END at the end of the text
    // is dropped. VERSION is dropped because Write adds its own.
    for (const QString &line : unfolded(QString::fromUtf8(text))) {
        if (line.trimmed().isEmpty())
            continue;
        const std::optional<Property> p = parseLine(line);
        if (!p)
            continue;
        if (p->is(QStringLiteral("BEGIN")) &&
            p->value().compare(QLatin1String("VCARD"), Qt::CaseInsensitive) == 0) {
            current = Card();
        } else if (p->is(QStringLiteral("END")) && current) {
            if (cards.size() >= kMaxCards)
                break;
            cards.append(*current);
            current.reset();
        } else if (current && !p->is(QStringLiteral("VERSION")) &&
                   current->size() < kMaxPropertiesPerCard) {
            current->append(*p);
        }
    }
    // A text without one completed card gives nothing, not an empty list.
    if (cards.isEmpty())
        return std::nullopt;
    return cards;
}

QByteArray Write(const Card &card)
{
    QByteArray out;
    out.reserve(1024);
    appendFolded(out, "BEGIN:VCARD");
    appendFolded(out, "VERSION:3.0");
    // One line reused for every property: a card has dozens.
    QString line;
    for (const Property &p : card) {
        // resize(0) empties the line but keeps its capacity for the next property.
        line.resize(0);
        line.append(p.name);
        for (const auto &[name, values] : p.parameters) {
            // Every parameter is written as "name=", even when its value list is empty.
            line.append(QLatin1Char(';')).append(name).append(QLatin1Char('='));
            for (qsizetype i = 0; i < values.size(); ++i) {
                if (i > 0)
                    line.append(QLatin1Char(','));
                line.append(quotedParameter(values[i]));
            }
        }
        line.append(QLatin1Char(':'));
        for (qsizetype i = 0; i < p.components.size(); ++i) {
            if (i > 0)
                line.append(p.list ? QLatin1Char(',') : QLatin1Char(';'));
            appendEscaped(line, p.components[i]);
        }
        // Folding works on the UTF-8 bytes, so the width counts octets, not characters.
        appendFolded(out, line.toUtf8());
    }
    appendFolded(out, "END:VCARD");
    return out;
}

} // namespace VCard
