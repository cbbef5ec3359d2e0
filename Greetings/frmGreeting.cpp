#include "Greetings/frmGreeting.h"

#include "Greetings/GreetingCard.h"
#include "platform/Twips.h"

#include <QBitmap>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPixmap>

namespace {

int Px(int twips)
{
    return Twips::ToPixels(twips);
}

// A notice longer than the label has room for keeps its last line (what
// happened) and shortens its first (who) in the middle, so that a card
// naming several users still says how many and what they did.
QString fitted(const QString &notice, const QLabel &label)
{
    const QFontMetrics metrics(label.font());
    const QRect room(QPoint(0, 0), label.size());
    const auto fits = [&](const QString &text) {
        return metrics.boundingRect(room, Qt::AlignCenter | Qt::TextWordWrap, text).height() <=
               room.height();
    };
    const qsizetype cut = notice.indexOf(QLatin1Char('\n'));
    if (cut < 0 || fits(notice))
        return notice;
    const QString who = notice.left(cut);
    // "Dan, Eve and 3 others": the names give way before the count does.
    const qsizetype counted = who.lastIndexOf(QLatin1String(" and "));
    if (counted > 0) {
        const QString tail = who.mid(counted);
        const int left = room.width() - metrics.horizontalAdvance(tail);
        if (left > 4 * metrics.horizontalAdvance(QChar(0x2026)))
            return metrics.elidedText(who.left(counted), Qt::ElideRight, left) + tail +
                   notice.mid(cut);
    }
    return metrics.elidedText(who, Qt::ElideMiddle, room.width()) + notice.mid(cut);
}

} // namespace

frmGreeting::frmGreeting(const QString &notice, std::chrono::milliseconds showFor, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
    , mPicture(GreetingCard::Picture(QSize(Px(1905), Px(840))))
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(mPicture.size());

    lblStatus = new QLabel(this);
    lblStatus->setGeometry(Px(105), Px(150), Px(1665), Px(405));
    lblStatus->setTextFormat(Qt::PlainText);
    lblStatus->setAlignment(Qt::AlignCenter);
    lblStatus->setWordWrap(true);
    QPalette navy = lblStatus->palette();
    navy.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0x80));
    lblStatus->setPalette(navy);
    lblStatus->setText(fitted(notice, *lblStatus));

    tmrShow.setInterval(showFor);
    connect(&tmrShow, &QTimer::timeout, this, &frmGreeting::tmrShow_Timer);
}

void frmGreeting::Load(const QRect &available, int place)
{
    MakeLayered(available, place);
    tmrShow.start();
    show();
}

void frmGreeting::MakeLayered(const QRect &available, int place)
{
    // Only pure white is cut away; the card's own light colours stay.
    const QPixmap picture = QPixmap::fromImage(mPicture);
    setMask(picture.createMaskFromColor(Qt::white, Qt::MaskInColor));

    const int left = available.x() + available.width() - width() - Px(150);
    const int top = available.y() + available.height() - (height() + Px(450));
    // Cards stacked upward stay on the screen: past its top they wrap round.
    const int perColumn = qMax(1, (top - available.y()) / height() + 1);
    move(left, top - (place % perColumn) * height());
}

void frmGreeting::paintEvent(QPaintEvent *event)
{
    (void)event;
    QPainter(this).drawImage(0, 0, mPicture);
}

void frmGreeting::closeEvent(QCloseEvent *event)
{
    tmrShow.stop();
    event->accept();
    emit Unloaded();
}

void frmGreeting::tmrShow_Timer()
{
    tmrShow.stop();
    close();
}
