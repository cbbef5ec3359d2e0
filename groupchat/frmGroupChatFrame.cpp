// The group window's own frame: pieces, caption buttons, the two splitters,
// layout, maximise and restore.
#include "groupchat/frmGroupChat.h"

#include "platform/Twips.h"
#include "platform/WindowEdges.h"
#include "platform/richtext/RichTextBox.h"
#include "widgets/CFormBorder.h"
#include "widgets/SkinPictures.h"
#include "widgets/SkinnedFrame.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QTreeWidget>
#include <QWindow>
#include <QtMath>

namespace {

using L = GroupFrameLayout;

using SkinnedFrame::kTwips;
using SkinnedFrame::Picture;
using SkinnedFrame::Pixels;
// The frame's measures count a sizing border of this many pixels right and
// below; this window draws its own frame to the edge and has none, so the
// layout is given the size the window would have with it.
constexpr int kEdge = 5;

// Makes a plain child widget painted in one solid colour. The palette's Window colour only shows
// because autoFillBackground is on. This is used for the splitter lines and for the drag guides.
QWidget *bar(QWidget *parent, const QColor &colour)
{
    auto *w = new QWidget(parent);
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, colour);
    w->setPalette(p);
    return w;
}

// Tells whether o is one of the given pieces by comparing pointers. A null o counts only if the
// array itself holds a null.
template<size_t N> bool among(const std::array<QLabel *, N> &pieces, const QObject *o)
{
    return std::find(pieces.begin(), pieces.end(), o) != pieces.end();
}

} // namespace

// Builds the frame pieces, the title label, the caption buttons, the four buttons beside the tree
// and both splitter handles. Each widget given this window as event filter has its mouse events
// sent on to frameEvent through eventFilter. The two drag guides stay hidden until a splitter is
// pressed.
void frmGroupChat::createFrame()
{
    SkinnedFrame::CreatePieces(this, {imgTop, imgLeft, imgRight, imgBottom}, mLayout.frame());

    lblTitle = new QLabel(this);
    lblTitle->setTextFormat(Qt::PlainText);
    lblTitle->setFont(QFont(QStringLiteral("Tahoma"), 8, QFont::Bold));
    lblTitle->setStyleSheet(QStringLiteral("color: white;"));
    // The filter lets a press on the title move the window, and a double click maximise or restore
    // it, the same as on the top pieces.
    lblTitle->installEventFilter(this);

    mCaption.Create(
        this, imgClose, imgMinimize, [this] { imgClose_Click(); }, [this] { imgMinimize_Click(); });
    const char *tips[4] = {"Invite group", "Invite user", "Remove user", "Change View"};
    for (int i = 0; i < 4; ++i) {
        imgGroup[i] = Picture(this);
        imgGroup[i]->setToolTip(QString::fromLatin1(tips[i]));
        imgGroup[i]->setCursor(Qt::PointingHandCursor);
        imgGroup[i]->installEventFilter(this);
    }
    // The fourth button ("Change View") stays hidden, but placeControls still gives it a
    // rectangle.
    imgGroup[3]->hide();

    const QColor line(171, 200, 242);
    imgHSplit = bar(this, line);
    imgCtResize = new QWidget(this);
    imgCtResize->setCursor(Qt::SizeHorCursor);
    imgCtResize->installEventFilter(this);
    // picHSplit is the guide line that follows the mouse while the side splitter is dragged.
    // placeControls never places it; sideSplitterEvent does.
    picHSplit = bar(this, line);
    picHSplit->hide();
    imgmdResize = new QWidget(this);
    imgmdResize->setCursor(Qt::SizeVerCursor);
    imgmdResize->installEventFilter(this);
    picVSplit = bar(this, line);
    picVSplit->hide();
}

namespace {

// The pictures of the buttons beside the tree: faces with a plus to invite
// (two for a department), with a minus to remove.
QPixmap groupButton(const SkinPictures &pictures, int faces, bool add)
{
    // Faces are drawn from the back one forward. With two faces, the face at i=1 goes at (5,4)
    // first, and the one at i=0 at (0,2) is painted over it. The mark is a 7-pixel stroke at y=15
    // from x=14 to 21. For a plus, a vertical stroke crosses it at x=17.5.
    QPixmap p(22, 21);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPixmap face = pictures.GetPicture(QStringLiteral("MALE"));
    for (int i = faces - 1; i >= 0; --i)
        painter.drawPixmap(QRect(i * 5, 2 + i * 2, 15, 15), face);
    painter.setPen(QPen(add ? QColor(0x2e, 0x9e, 0x3a) : QColor(0xd0, 0x30, 0x30), 3));
    painter.drawLine(QPointF(14, 15), QPointF(21, 15));
    if (add)
        painter.drawLine(QPointF(17.5, 11.5), QPointF(17.5, 18.5));
    return p;
}

} // namespace

// Needs createFrame to have run, so imgGroup exists, and needs mPictures to be set. The hidden
// fourth button gets no picture here.
void frmGroupChat::LoadSkinImages()
{
    imgGroup[0]->setPixmap(groupButton(*mPictures, 2, true));
    imgGroup[1]->setPixmap(groupButton(*mPictures, 1, true));
    imgGroup[2]->setPixmap(groupButton(*mPictures, 1, false));
    mCaption.Load();
}

// Adds back the missing sizing border on the right and below. A 400×300-pixel window is reported
// as 405×305 pixels in twips. The position is left as it is.
TwipBounds frmGroupChat::boundsTwips() const
{
    return {x() * kTwips, y() * kTwips, (width() + kEdge) * kTwips, (height() + kEdge) * kTwips};
}

void frmGroupChat::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}

void frmGroupChat::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Nothing moved while minimised: the restored window is laid out again.
    if (event->type() == QEvent::WindowStateChange &&
        (static_cast<QWindowStateChangeEvent *>(event)->oldState() & Qt::WindowMinimized) &&
        !isMinimized())
        Form_Resize();
}

// Lays out for the current bounds, except while loading or minimised. A resize that only echoes a
// move made by moveTo is skipped once, and any other bounds forget that move. The title's width is
// measured first so the layout can place the caption buttons around it.
void frmGroupChat::Form_Resize()
{
    if (mbolLoading || isMinimized())
        return;
    const TwipBounds bounds = boundsTwips();
    // The desktop's late report of a move this window made and laid out itself.
    if (mOwnMove && *mOwnMove == bounds) {
        mOwnMove.reset();
        return;
    }
    mOwnMove.reset();
    lblTitle->adjustSize();
    mLayout[L::lblTitle].W = lblTitle->width() * kTwips;
    switch (mLayout.Layout(bounds, kTwips, kTwips)) {
    case L::Result::RaiseHeight:
        // The window is smaller than the layout allows, so it grows to the minimum and returns.
        // The resize this causes runs Form_Resize again and lays out then. The kEdge taken off is
        // added back by boundsTwips, so the layout sees MinHeight.
        resize(width(), Twips::ToPixels(L::MinHeight) - kEdge);
        return;
    case L::Result::RaiseWidth:
        resize(Twips::ToPixels(L::MinWidth) - kEdge, height());
        return;
    case L::Result::Laid:
        break;
    }
    placeControls();
}

// Moves each control to the rectangle mLayout gives it, turned into pixels. It is only meaningful
// after a Layout call that returned Laid. The drag guides are not placed here.
void frmGroupChat::placeControls()
{
    const auto place = [this](QWidget *w, int c) {
        w->setGeometry(Pixels(mLayout[c]));
    };
    SkinnedFrame::PlacePieces({imgTop, imgLeft, imgRight, imgBottom}, mLayout.frame());
    for (int i = 0; i < 4; ++i)
        place(imgGroup[i], L::imgGroup0 + i);
    place(lblTitle, L::lblTitle);
    place(imgClose, L::imgClose);
    place(imgMinimize, L::imgMinimize);
    place(rtfMesreceive, L::rtfMesreceive);
    place(imgHSplit, L::imgHSplit);
    place(imgCtResize, L::imgCtResize);
    place(tvwGroupUsers, L::tvwGroupUsers);
    place(imgmdResize, L::imgmdResize);
    place(picVSplit, L::picVSplit);
    place(picChatbar, L::picChatbar);
    place(imgback, L::imgback);
    place(ChkAllowEnter, L::ChkAllowEnter);
    place(lblAllowEnter, L::lblAllowEnter);
    place(rtfmesSend, L::rtfmesSend);
    place(cmdSend, L::cmdSend);
    place(lblstatus, L::lblstatus);
    SkinnedFrame::RedrawPieces(this);
}

// Converts twips to pixels and takes off kEdge, which is the inverse of boundsTwips. The bounds
// are rebuilt from the rounded pixel rectangle, so mOwnMove equals what boundsTwips reports once
// the desktop delivers the resize. Form_Resize can then recognise that resize.
void frmGroupChat::moveTo(const TwipBounds &b)
{
    const QRect target(Twips::ToPixels(b.L), Twips::ToPixels(b.T), Twips::ToPixels(b.W) - kEdge,
                       Twips::ToPixels(b.H) - kEdge);
    setGeometry(target);
    // Laid out at once for the new size, as the Tags stand now: the desktop
    // may report the size only later.
    const TwipBounds now{target.x() * kTwips, target.y() * kTwips,
                         (target.width() + kEdge) * kTwips, (target.height() + kEdge) * kTwips};
    lblTitle->adjustSize();
    if (mLayout.Layout(now, kTwips, kTwips) == L::Result::Laid)
        placeControls();
    mOwnMove = now;
}

void frmGroupChat::TitleDoubleClick()
{
    // Without a screen, a fixed default size is used.
    const QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen();
    const QRect screenPixels = s ? s->geometry() : QRect(0, 0, 1024, 768);
    // Whether this double click maximises is read before mLayout.TitleDoubleClick, because
    // finishing the double click can change SizeTag.
    const bool maximise = mLayout.SizeTag == QLatin1String("Normal");
    TwipBounds target;
    if (!mLayout.TitleDoubleClick(boundsTwips(), screenPixels.width() * kTwips,
                                  screenPixels.height() * kTwips, kTwips, kTwips, target))
        return;
    // The layout works in twips from the screen's own corner. When maximising, that corner's
    // offset is added, so the window fills the screen it is on and not the one at the origin.
    if (maximise) {
        target.L += screenPixels.x() * kTwips;
        target.T += screenPixels.y() * kTwips;
    }
    moveTo(target);
    mLayout.FinishTitleDoubleClick();
}

void frmGroupChat::imgClose_Click()
{
    close();
}

void frmGroupChat::imgMinimize_Click()
{
    SkinnedFrame::ShowCaptionButton(imgMinimize, QStringLiteral("MIN"), false);
    showMinimized();
}

void frmGroupChat::mousePressEvent(QMouseEvent *event)
{
    if (!frameMousePress(this, event))
        QWidget::mousePressEvent(event);
}

// The last argument is true only for the title and the top pieces, the same widgets that maximise
// on a double click.
bool frmGroupChat::frameMousePress(QWidget *piece, QMouseEvent *event)
{
    return SkinnedFrame::FramePress(this, piece, event, piece == lblTitle || among(imgTop, piece));
}

// Drags the splitter between the conversation and the tree. On press, a guide half as wide as the
// handle starts at the handle's layout left. On each move, SideBarLeft turns the mouse x (relative
// to the handle) and the window width into a new left. On release, only the four controls around
// the splitter are placed again. Every handled event returns true so the handle does nothing else
// with it.
bool frmGroupChat::sideSplitterEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        picHSplit->setGeometry(imgCtResize->x(), imgCtResize->y(), imgCtResize->width() / 2,
                               imgCtResize->height());
        mDragTwips = mLayout[L::imgCtResize].L;
        picHSplit->show();
        picHSplit->raise();
        mbolDragging = true;
        return true;
    case QEvent::MouseMove:
        if (mbolDragging) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            mDragTwips = mLayout.SideBarLeft(boundsTwips().W, int(mouse->position().x()) * kTwips);
            picHSplit->move(Twips::ToPixels(mDragTwips), picHSplit->y());
        }
        return true;
    case QEvent::MouseButtonRelease:
        // A release with no move drops at the left stored on press, so nothing shifts.
        mLayout.DropSideSplitter(mDragTwips, kTwips);
        for (auto [w, c] : {std::pair<QWidget *, L::Control>{imgHSplit, L::imgHSplit},
                            {rtfMesreceive, L::rtfMesreceive},
                            {tvwGroupUsers, L::tvwGroupUsers},
                            {imgCtResize, L::imgCtResize}})
            w->setGeometry(Pixels(mLayout[c]));
        picHSplit->hide();
        mbolDragging = false;
        return true;
    default:
        return false;
    }
}

// The same drag for the horizontal splitter above the typing area. The guide copies the handle's
// geometry, and the mouse y is read relative to the handle. The whole window is placed again, but
// only when DropSplitter reports a change.
bool frmGroupChat::splitterEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        picVSplit->setGeometry(imgmdResize->geometry());
        mDragTwips = mLayout[L::imgmdResize].T;
        picVSplit->show();
        picVSplit->raise();
        mbolDragging = true;
        return true;
    case QEvent::MouseMove:
        if (mbolDragging) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            mDragTwips = mLayout.SplitBarTop(boundsTwips().H, int(mouse->position().y()) * kTwips);
            picVSplit->move(picVSplit->x(), Twips::ToPixels(mDragTwips));
        }
        return true;
    case QEvent::MouseButtonRelease:
        picVSplit->hide();
        mbolDragging = false;
        if (mLayout.DropSplitter(boundsTwips(), mDragTwips, kTwips, kTwips))
            placeControls();
        return true;
    default:
        return false;
    }
}

// Handles events in a fixed order. The two splitter handles come first. Then a double click on the
// title or top pieces maximises or restores. A press on the title, or on any widget with an "art"
// property, starts a frame press. A mouse move updates caption hover but returns false, so others
// still get it. Finally, a left release tries the caption buttons, then the Enter label, then the
// tree buttons.
bool frmGroupChat::frameEvent(QObject *watched, QEvent *event)
{
    if (watched == imgCtResize)
        return sideSplitterEvent(event);
    if (watched == imgmdResize)
        return splitterEvent(event);
    auto *w = qobject_cast<QWidget *>(watched);
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonDblClick && (w == lblTitle || among(imgTop, w))) {
        TitleDoubleClick();
        return true;
    }
    if (type == QEvent::MouseButtonPress && w && (w->property("art").isValid() || w == lblTitle))
        return frameMousePress(w, static_cast<QMouseEvent *>(event));
    if (type == QEvent::MouseMove) {
        mCaption.Track(w, among(imgRight, w));
        return false;
    }
    if (type == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (mCaption.Release(w))
            return true;
        if (w == lblAllowEnter) {
            // The label toggles the check box as if it had been clicked.
            ChkAllowEnter->click();
            return true;
        }
        if (among(imgGroup, w)) {
            // The button's index, 0 to 3, is its position in imgGroup.
            imgGroup_Click(int(std::find(imgGroup.begin(), imgGroup.end(), w) - imgGroup.begin()));
            return true;
        }
    }
    return false;
}

void frmGroupChat::AttachFormBorder()
{
    CFormBorder border;
    border.setClient(this);
    border.setTitlebar(false);
}
