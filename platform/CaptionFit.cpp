/*
 * Sets a label's caption, elided with its full text as tool tip when it is wider than the label's
 * contents.
 */
#include "platform/CaptionFit.h"

#include <QFontMetrics>
#include <QLabel>

namespace CaptionFit {

void Fit(QLabel *label, const QString &text)
{
    const bool mnemonic = label->buddy() != nullptr;
    const qsizetype amp = mnemonic ? text.indexOf(QLatin1Char('&')) : -1;
    QString plain = text;
    if (amp >= 0)
        plain.remove(amp, 1);
    const int room = label->contentsRect().width();
    const QFontMetrics metrics(label->font());
    if (metrics.horizontalAdvance(plain) <= room) {
        label->setText(text);
        label->setToolTip(QString());
        return;
    }
    QString shown = metrics.elidedText(plain, Qt::ElideRight, room);
    // For example, "&Allow Enter" elided to "Allow E…" has amp 0, which is below 7, so the & goes
    // back before A. An & on the ellipsis or beyond is dropped.
    if (amp >= 0 && amp < shown.size() - 1)
        shown.insert(amp, QLatin1Char('&'));
    label->setText(shown);
    label->setToolTip(plain);
}

} // namespace CaptionFit
