#include "Greetings/frmGreeting.h"

#include "Greetings/GreetingCard.h"
#include "platform/Twips.h"

#include <QBitmap>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>

#include <algorithm>
#include <limits>
#include <numeric>
#include <optional>

namespace {

int Px(int twips)
{
    return Twips::ToPixels(twips);
}

// Widths given to names that share a line: a name narrower than its fair
// part keeps its whole width, and what it leaves goes to the wider ones.
QList<int> sharedOut(const QList<int> &wanted, int room)
{
    QList<qsizetype> narrowFirst(wanted.size());
    std::iota(narrowFirst.begin(), narrowFirst.end(), 0);
    std::stable_sort(narrowFirst.begin(), narrowFirst.end(),
                     [&](qsizetype a, qsizetype b) { return wanted.at(a) < wanted.at(b); });
    QList<int> given(wanted.size(), 0);
    qsizetype open = wanted.size();
    for (const qsizetype i : narrowFirst) {
        given[i] = std::min(wanted.at(i), room / int(open));
        room -= given.at(i);
        --open;
    }
    return given;
}

// The first line of a card naming several users: the names, the words
// between them and, last, perhaps a count: "Dan", ", ", "Eve", " and ",
// "3 others".
struct NamesLine
{
    QStringList parts;
    QStringList joins;
    bool counted = false;
    qsizetype names() const { return parts.size() - (counted ? 1 : 0); }
};

NamesLine splitNames(const QString &who)
{
    static const QRegularExpression between(QStringLiteral(", | and "));
    static const QRegularExpression count(QStringLiteral("^\\d+ others$"));
    NamesLine line;
    qsizetype from = 0;
    for (auto it = between.globalMatch(who); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        line.parts << who.mid(from, match.capturedStart() - from);
        line.joins << match.captured();
        from = match.capturedEnd();
    }
    line.parts << who.mid(from);
    line.counted = count.match(line.parts.last()).hasMatch();
    return line;
}

// The line with each name shortened on its own to share the room; nothing
// when it has no room for that. letters: the fewest letters a shortened
// name kept.
std::optional<QString> laidOut(const NamesLine &line, const QFontMetrics &metrics, int room,
                               qsizetype &letters)
{
    int fixed = 0;
    for (const QString &join : line.joins)
        fixed += metrics.horizontalAdvance(join);
    if (line.counted)
        fixed += metrics.horizontalAdvance(line.parts.last());
    const qsizetype names = line.names();
    QList<int> wanted;
    for (qsizetype i = 0; i < names; ++i)
        wanted << metrics.horizontalAdvance(line.parts.at(i));
    // Letters and the ellipsis of one name measured apart may come out a
    // pixel wider together: a few tries with a little less room each.
    for (int slack = 0; slack < 8; ++slack) {
        const int left = room - fixed - slack * int(names);
        if (left < int(names) * 2 * metrics.horizontalAdvance(QChar(0x2026)))
            return std::nullopt;
        const QList<int> given = sharedOut(wanted, left);
        QString text;
        letters = std::numeric_limits<qsizetype>::max();
        for (qsizetype i = 0; i < line.parts.size(); ++i) {
            // A name given all it asked for stays whole: measured in whole
            // pixels, it could otherwise lose its last letter to rounding.
            if (i < names && given.at(i) < wanted.at(i)) {
                const QString shortened =
                    metrics.elidedText(line.parts.at(i), Qt::ElideRight, given.at(i));
                letters = std::min(letters, shortened.size() - 1);
                text += shortened;
            } else {
                text += line.parts.at(i);
            }
            if (i < line.joins.size())
                text += line.joins.at(i);
        }
        if (metrics.horizontalAdvance(text) <= room)
            return text;
    }
    return std::nullopt;
}

// Each name of a card naming several users is shortened on its own, so that
// the words between them and the count stay whole and the card still reads
// as so many people. Where a count follows and the names would be cut down
// to a letter or two, the last name joins the count instead: "Margaret… and
// 5 others" says more than "M…, C… and 4 others".
std::optional<QString> namesShortened(const QString &who, const QFontMetrics &metrics, int room)
{
    constexpr qsizetype kFewestLetters = 3;
    NamesLine line = splitNames(who);
    if (line.joins.isEmpty())
        return std::nullopt;
    for (;;) {
        qsizetype letters = 0;
        const std::optional<QString> text = laidOut(line, metrics, room, letters);
        if (!line.counted || line.names() < 2 || (text && letters >= kFewestLetters))
            return text;
        const qsizetype last = line.names() - 1;
        const int others = line.parts.last().section(QLatin1Char(' '), 0, 0).toInt() + 1;
        line.parts.removeAt(last);
        line.joins.removeAt(last - 1);
        line.parts.last() = QStringLiteral("%1 others").arg(others);
    }
}

// A notice longer than the label has room for keeps its last line (what
// happened) and shortens its first (who): each name on its own, so that a
// card naming several users still says how many and what they did.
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
    if (const std::optional<QString> names = namesShortened(who, metrics, room.width());
        names && fits(*names + notice.mid(cut)))
        return *names + notice.mid(cut);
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
