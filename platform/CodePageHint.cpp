/*
 * Warns under a text box which typed characters the wire's code page cannot carry, and shows how a
 * peer that does not read "&#N;" sees file names. watch() connects a box's change signal to
 * check() and runs check() once on the text already there. check() keeps the warning as the
 * label's own text, and setTravels() later reads that text to decide whether to show it.
 * FileNameNotice builds its line with CodePageKept.
 */
#include "platform/CodePageHint.h"

#include "platform/CodePage.h"
#include "platform/CodePageKept.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {
// Enough to show what is wrong; the rest would only make the line long.
constexpr qsizetype kShown = 12;
} // namespace

CodePageHint::CodePageHint(const CodePage &page, QWidget *parent)
    : QLabel(parent)
    , mPage(page)
{
    // Plain text, so characters the user typed are never read as rich-text markup.
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setStyleSheet(QStringLiteral("color: #b00000"));
    // Two lines' height as a floor, so a warning that wraps has room.
    setMinimumHeight(2 * fontMetrics().lineSpacing());
}

void CodePageHint::watch(QLineEdit *box)
{
    connect(box, &QLineEdit::textChanged, this, &CodePageHint::check);
    check(box->text());
}

void CodePageHint::watch(QComboBox *box)
{
    connect(box, &QComboBox::currentTextChanged, this, &CodePageHint::check);
    check(box->currentText());
}

void CodePageHint::watch(QPlainTextEdit *box)
{
    // QPlainTextEdit::textChanged carries no text, so the lambda reads it from the box.
    connect(box, &QPlainTextEdit::textChanged, this, [this, box] { check(box->toPlainText()); });
    check(box->toPlainText());
}

void CodePageHint::check(const QString &text)
{
    const QString missing = mPage.unencodable(text);
    // Out of the way while everything typed can travel: an empty line would
    // leave a gap in the dialog's design.
    setVisible(mTravels && !missing.isEmpty());
    if (missing.isEmpty()) {
        // The text is cleared even while the hint is hidden, because setTravels takes an empty
        // text to mean nothing to warn of.
        clear();
        return;
    }
    QStringList shown;
    // Takes up to kShown characters, with a surrogate pair counted as one. With 15 missing
    // letters, 12 are shown, more is true, and " …" is appended.
    for (qsizetype i = 0; i < missing.size() && shown.size() < kShown; ++i) {
        const qsizetype length = missing[i].isHighSurrogate() ? 2 : 1;
        shown.append(missing.mid(i, length));
        i += length - 1;
    }
    const bool more = shown.join(QString()).size() < missing.size();
    setText(QStringLiteral("Others will see \"?\" for %1%2: %3 cannot carry them.")
                .arg(shown.join(QLatin1Char(' ')), more ? QStringLiteral(" …") : QString(),
                     mPage.name()));
}

void CodePageHint::setTravels(bool travels)
{
    mTravels = travels;
    setVisible(mTravels && !text().isEmpty());
}

QString CodePageHint::FileNameNotice(const CodePage &page, const QStringList &names)
{
    qsizetype count = 0;
    QString first;
    for (const QString &name : names) {
        if (!CodePageKept::needsReferences(page, name))
            continue;
        if (count++ == 0)
            first = name;
    }
    if (count == 0)
        return QString();
    // The first name is encoded as the wire carries it and then decoded plainly, so on
    // Windows-1252 "Ω.txt" appears as "&#937;.txt".
    QString text = QStringLiteral("A peer that does not read \"&#N;\" sees \"%1\" as \"%2\".")
                       .arg(first, page.toUnicode(CodePageKept::fromUnicode(page, first)));
    if (count > 1)
        text += QStringLiteral(" So it is with %1 more names.").arg(count - 1);
    return text;
}

void CodePageHint::checkFileNames(const QStringList &names)
{
    const QString text = FileNameNotice(mPage, names);
    setVisible(!text.isEmpty());
    setText(text);
}
