// The main window's frame: its pieces, buttons, labels, tab strip and panes,
// and where the layout puts them.

#include "mainwindow/FrameArt.h"
#include "mainwindow/MainMenus.h"
#include "mainwindow/frmUsers.h"
#include "mainwindow/tvwUsers.h"
#include "widgets/SkinArt.h"
#include "widgets/SkinPictures.h"

#include "core/AppContext.h"
#include "core/ModCommon.h"
#include "core/WindowRegistry.h"
#include "platform/WindowEdges.h"
#include "settings/ProductInfo.h"

#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>

namespace {

constexpr int kFrameTwips = WindowRegistry::kTwipsPerPixel;

int toPixels(int twips)
{
    return qRound(twips / double(kFrameTwips));
}

// Edges are turned into pixels one by one, so pieces that meet in twips
// still meet on the screen.
void place(QWidget *widget, const QRect &twips)
{
    // For example, at 15 twips a pixel a piece at 7 twips and 7 wide would round to left 0 and
    // width 0, while a neighbour at 14 rounds to 1, a gap of one pixel; rounding the right edge,
    // 14, to 1 closes it.
    const int left = toPixels(twips.left());
    const int top = toPixels(twips.top());
    const int right = toPixels(twips.left() + twips.width());
    const int bottom = toPixels(twips.top() + twips.height());
    // qMax keeps a rect with a negative size from reaching setGeometry.
    widget->setGeometry(left, top, qMax(0, right - left), qMax(0, bottom - top));
}

QLabel *picture(QWidget *parent, const QPixmap &pixmap, bool stretched = false)
{
    auto *label = new QLabel(parent);
    label->setPixmap(pixmap);
    // Stretched pictures scale to whatever size the layout gives them; the others keep their own
    // size from the resize below.
    label->setScaledContents(stretched);
    label->resize(pixmap.size());
    return label;
}

// The colour of a label's words. Through its palette rather than a style
// sheet: a sheet gives the label a style of its own to make and to consult
// on every show and paint, for the same pixels.
void ink(QLabel *label, const QColor &colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

QLabel *hotSpot(QWidget *parent, const QString &tip)
{
    // Hot spots get no picture: they are bare labels that the layout places over the frame art.
    auto *label = new QLabel(parent);
    label->setCursor(Qt::PointingHandCursor);
    label->setToolTip(tip);
    return label;
}

} // namespace

void frmUsers::buildFrame()
{
    // The window's own background is the dark frame colour, which shows wherever no piece covers
    // it.
    setAutoFillBackground(true);
    QPalette frame = palette();
    frame.setColor(QPalette::Window, SkinArt::frameDark());
    setPalette(frame);

    mInterior = new QWidget(this);
    mInterior->setAutoFillBackground(true);
    QPalette interior = mInterior->palette();
    interior.setColor(QPalette::Window, SkinArt::paneBackground());
    mInterior->setPalette(interior);

    for (int i = 0; i < 3; ++i) {
        imgLeft[i] = picture(this, FrameArt::LeftPiece(i), true);
        imgTop[i] = picture(this, FrameArt::TopPiece(i), true);
        imgBottom[i] = picture(this, FrameArt::BottomPiece(i), true);
        imgRight[i] = picture(this, FrameArt::RightPiece(i), true);
        // Tracking lets a plain move over a right piece reach frameEvent, where it resets the
        // close button picture.
        imgRight[i]->setMouseTracking(true);
        // Every piece is filtered so that a press can resize from the outer edge or, on the top
        // pieces, drag the window.
        for (QLabel *piece : {imgTop[i], imgLeft[i], imgRight[i], imgBottom[i]})
            piece->installEventFilter(this);
    }

    imgSep = picture(this, FrameArt::Separator(), true);
    // The title picture stays empty until Form_Load sets it from the skin; the close picture is
    // made the same way further down.
    imgTitle = picture(this, QPixmap());
    imgTitle->setCursor(Qt::PointingHandCursor);
    imgTitle->setToolTip(QStringLiteral("Chat with all Users"));
    txtstatus = new QLabel(QStringLiteral("Users list"), this);
    txtstatus->setTextFormat(Qt::PlainText);
    QFont title(QStringLiteral("Tahoma"));
    title.setPixelSize(13);
    title.setBold(true);
    txtstatus->setFont(title);
    ink(txtstatus, QColor(0x1b, 0x36, 0x6e));

    fraReminders = new QFrame(this);
    fraNotes = new QFrame(this);
    for (QWidget *pane : {fraReminders, fraNotes}) {
        pane->setAutoFillBackground(true);
        QPalette white = pane->palette();
        white.setColor(QPalette::Window, Qt::white);
        pane->setPalette(white);
    }
    // Raised over the two frames made just before it.
    mTvwUsers->raise();
    mTvwUsers->setFrameShape(QFrame::NoFrame);

    picTabBg = new QWidget(this);
    imgUser = picture(picTabBg, mPictures.TabPicture(QStringLiteral("USERCLICKED")));
    imgReminder = picture(picTabBg, mPictures.TabPicture(QStringLiteral("REMINDERNORMAL")));
    imgNotes = picture(picTabBg, mPictures.TabPicture(QStringLiteral("NOTESNORMAL")));
    // The tabs overlap, so that their words still show in the narrowest window.
    int tabLeft = 0;
    for (QLabel *tab : {imgUser, imgReminder, imgNotes}) {
        tab->move(tabLeft, 0);
        tab->setCursor(Qt::PointingHandCursor);
        tab->installEventFilter(this);
        // Each tab starts 12 pixels before the one before it ends.
        tabLeft += tab->width() - 12;
    }
    imgUser->raise();

    imgClose = picture(this, QPixmap());
    imgClose->setCursor(Qt::PointingHandCursor);
    imgClose->setToolTip(QStringLiteral("Close"));
    // Tracking lets the hover picture change on a plain move.
    imgClose->setMouseTracking(true);
    imgClose->installEventFilter(this);

    lblstatus = new QLabel(QStringLiteral("Online"), this);
    lblstatus->setTextFormat(Qt::PlainText);
    lblstatus->setToolTip(QStringLiteral("Status"));
    lblstatus->setCursor(Qt::PointingHandCursor);
    ink(lblstatus, Qt::white);
    imgStatus = picture(this, FrameArt::StatusTriangle());
    imgStatus->setToolTip(QStringLiteral("Status"));

    lblWebLink = hotSpot(this, ProductInfo::WebAddress().toString());
    lblWebLink->installEventFilter(this);
    const QString tips[FrameLayout::kFlyOverCount] = {
        QStringLiteral("Chat[Ctrl+U]"), QStringLiteral("Outbox[Ctrl+O]"),
        QStringLiteral("Group chat[Ctrl+G]"), QStringLiteral("Settings[Ctrl+S]")};
    for (int i = 0; i < FrameLayout::kFlyOverCount; ++i) {
        lblFlyOver[i] = hotSpot(this, tips[i]);
        lblFlyOver[i]->setMouseTracking(true);
        lblFlyOver[i]->installEventFilter(this);
    }
    // The coloured pictures lie over the hot spots while shown, out of sight
    // otherwise; each is drawn the first time the pointer comes to its spot.
    const QString pictureTips[FrameLayout::kFlyOverCount] = {
        QStringLiteral("Chat [Ctrl+U]"), QStringLiteral("Outbox [ Ctrl+O]"),
        QStringLiteral("Group chat [ Ctrl+G ]"), QStringLiteral("Settings [ Ctrl+S ]")};
    for (int i = 0; i < FrameLayout::kFlyOverCount; ++i) {
        imgFlyOver[i] = new QLabel(this);
        imgFlyOver[i]->resize(FrameArt::FlyOverSize(i));
        imgFlyOver[i]->setCursor(Qt::PointingHandCursor);
        imgFlyOver[i]->setToolTip(pictureTips[i]);
        // The same place as kOutOfSight turned into pixels: out of sight until hovered.
        imgFlyOver[i]->move(-1000 / kFrameTwips, 0);
        // Filtered so that a click on a shown picture acts like a click on its hot spot.
        imgFlyOver[i]->installEventFilter(this);
    }
    lblFlyHelp = hotSpot(this, QString());
    for (QWidget *w : {static_cast<QWidget *>(lblFlyHelp), static_cast<QWidget *>(lblstatus),
                       static_cast<QWidget *>(imgStatus), static_cast<QWidget *>(imgTitle)})
        w->installEventFilter(this);
}

void frmUsers::applyLayout(const FrameLayout &l)
{
    for (int i = 0; i < 3; ++i) {
        place(imgTop[i], l.imgTop[i]);
        place(imgLeft[i], l.imgLeft[i]);
        place(imgRight[i], l.imgRight[i]);
        place(imgBottom[i], l.imgBottom[i]);
    }
    // The interior runs from the inner edges of the first left and top pieces down to the first
    // bottom piece's top, and across to 150 twips past the first right piece's left edge.
    place(mInterior, QRect(QPoint(l.imgLeft[0].width(), l.imgTop[0].height()),
                           QPoint(l.imgRight[0].left() + 150, l.imgBottom[0].top())));
    place(imgClose, l.imgClose);
    place(imgTitle, l.imgTitle);
    place(txtstatus, l.txtstatus);
    place(imgSep, l.imgSep);
    place(lblstatus, l.lblstatus);
    place(imgStatus, l.imgStatus);
    place(lblWebLink, l.lblWebLink);
    for (int i = 0; i < FrameLayout::kFlyOverCount; ++i)
        place(lblFlyOver[i], l.lblFlyOver[i]);
    if (!mFlyOverTag.isEmpty()) {
        // The picture shown follows its hot spot.
        const int shown = mFlyOverTag.toInt();
        // Clearing the tag first keeps lblFlyOver_MouseMove from skipping the index already shown,
        // so the picture moves to the new spot.
        mFlyOverTag.clear();
        lblFlyOver_MouseMove(shown);
    }
    place(lblFlyHelp, l.lblFlyHelp);
    place(picTabBg, l.picTabBg);
    place(mTvwUsers, l.tvwUsers);
    place(fraReminders, l.fraReminders);
    place(fraNotes, l.fraNotes);
}

bool frmUsers::frameEvent(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // Moves never consume the event, so the watched controls still see them.
    if (type == QEvent::MouseMove) {
        for (int i = 0; i < FrameLayout::kFlyOverCount; ++i) {
            if (watched == lblFlyOver[i])
                lblFlyOver_MouseMove(i + 1);
        }
        // The hover picture is set once per visit: tag "1" blocks repeats until a move over a
        // right piece sets "0" and the plain picture again.
        if (watched == imgClose && mCloseTag == QLatin1String("0")) {
            imgClose->setPixmap(mPictures.GetPicture(QStringLiteral("CLOSEOVER")));
            mCloseTag = QStringLiteral("1");
        } else if (std::find(imgRight.begin(), imgRight.end(), watched) != imgRight.end()) {
            mCloseTag = QStringLiteral("0");
            imgClose->setPixmap(mPictures.GetPicture(QStringLiteral("CLOSE")));
        }
        return false;
    }
    if (type == QEvent::MouseButtonPress) {
        // Edge resizing comes first, so a press on a border pixel of a top piece resizes rather
        // than drags.
        if (frameEdgePress(watched, static_cast<QMouseEvent *>(event)))
            return true;
        if (std::find(imgTop.begin(), imgTop.end(), watched) != imgTop.end()) {
            // Any other press on a top piece drags the window from the pointer's screen position.
            ModCommon::DragForm(this,
                                static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
            return true;
        }
        QPoint at;
        if (watched == lblstatus) {
            QMenu *menu = StatusMenuAt(at);
            popup(menu, at);
            return true;
        }
        if (watched == lblFlyHelp) {
            QMenu *menu = HelpMenuAt(at);
            popup(menu, at);
            return true;
        }
        if (watched == imgTitle) {
            if (Menus)
                Menus->InviteAllGroupUsers();
            return true;
        }
        const QLabel *tabs[] = {imgUser, imgReminder, imgNotes};
        for (int i = 0; i < 3; ++i) {
            if (watched == tabs[i]) {
                SelectTab(i + 1);
                return true;
            }
        }
        return false;
    }
    if (type == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // Releases act only for the left button; the presses handled above, except edge resizing,
        // act for any button.
        if (mouse->button() != Qt::LeftButton)
            return false;
        if (watched == imgClose) {
            imgClose_Click();
            return true;
        }
        for (int i = 0; i < FrameLayout::kFlyOverCount; ++i) {
            // The hot spot and the coloured picture over it give the same action.
            if (watched == lblFlyOver[i] || watched == imgFlyOver[i]) {
                imgFlyOver_Click(i + 1);
                return true;
            }
        }
        if (watched == imgStatus) {
            QPoint at;
            QMenu *menu = StatusMenuAt(at);
            popup(menu, at);
            return true;
        }
        if (watched == lblWebLink) {
            mCtx.launcher().openUrl(ProductInfo::WebAddress());
            return true;
        }
    }
    return false;
}

bool frmUsers::frameEdgePress(QObject *watched, const QMouseEvent *mouse)
{
    // Without SystemResize no resize is tried and the press goes on to the other handlers.
    if (mouse->button() != Qt::LeftButton || !SystemResize)
        return false;
    const auto among = [watched](const std::array<QLabel *, 3> &pieces) {
        return std::find(pieces.begin(), pieces.end(), watched) != pieces.end();
    };
    // Only the window itself and the border pieces can start a resize.
    if (watched != this && !among(imgTop) && !among(imgLeft) && !among(imgRight) &&
        !among(imgBottom))
        return false;
    // Taken into window coordinates so the edge test works against the whole window's size.
    const QPoint at = static_cast<QWidget *>(watched)->mapTo(this, mouse->position().toPoint());
    const Qt::Edges edges = WindowEdges::At(size(), at);
    // A point on no edge, or a resize the desktop refuses, returns false, so the caller can still
    // drag.
    return edges && SystemResize(edges);
}
