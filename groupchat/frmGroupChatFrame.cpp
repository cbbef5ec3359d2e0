// The group window's own frame: pieces, caption buttons, the two splitters,
// layout, maximise and restore.
#include "groupchat/frmGroupChat.h"

#include "chat/ChatPictures.h"
#include "core/ModCommon.h"
#include "mainwindow/CFormBorder.h"
#include "platform/WindowEdges.h"
#include "platform/richtext/RichTextBox.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QTreeWidget>
#include <QWindow>
#include <QtMath>

namespace {

using L = GroupFrameLayout;

constexpr int kTwips = 15; // twips a pixel
// The frame's measures count a sizing border of this many pixels right and
// below; this window draws its own frame to the edge and has none, so the
// layout is given the size the window would have with it.
constexpr int kEdge = 5;

QRect pixels(const TwipRect &r)
{
    return QRect(qRound(r.L / double(kTwips)), qRound(r.T / double(kTwips)),
                 qRound(r.W / double(kTwips)), qRound(r.H / double(kTwips)));
}

QLabel *picture(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setScaledContents(true);
    return label;
}

QWidget *bar(QWidget *parent, const QColor &colour)
{
    auto *w = new QWidget(parent);
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, colour);
    w->setPalette(p);
    return w;
}

template<size_t N> bool among(const std::array<QLabel *, N> &pieces, const QObject *o)
{
    return std::find(pieces.begin(), pieces.end(), o) != pieces.end();
}

} // namespace

void frmGroupChat::createFrame()
{
    const auto piece = [this](const char *art, L::Control c) {
        QLabel *label = picture(this);
        label->setProperty("art", QString::fromLatin1(art));
        label->setGeometry(pixels(mLayout[c]));
        label->installEventFilter(this);
        label->setMouseTracking(true);
        return label;
    };
    imgTop = {piece("TOPCORNER", L::imgTop1), piece("TOP", L::imgTop2),
              piece("TOPCORNER", L::imgTop3)};
    imgLeft = {piece("SIDE", L::imgLeft1), piece("SIDE", L::imgLeft2), piece("SIDE", L::imgLeft3)};
    imgRight = {piece("SIDE", L::imgRight1), piece("SIDE", L::imgRight2),
                piece("SIDE", L::imgRight3)};
    imgBottom = {piece("BOTTOM", L::imgBottom1), piece("BOTTOM", L::imgBottom2),
                 piece("BOTTOM", L::imgBottom3), piece("STRIP", L::imgBottom4),
                 piece("STRIP", L::imgBottom5),  piece("STRIP", L::imgBottom6)};

    lblTitle = new QLabel(this);
    lblTitle->setTextFormat(Qt::PlainText);
    lblTitle->setFont(QFont(QStringLiteral("Tahoma"), 8, QFont::Bold));
    lblTitle->setStyleSheet(QStringLiteral("color: white;"));
    lblTitle->installEventFilter(this);

    imgClose = picture(this);
    imgClose->setToolTip(QStringLiteral("Close"));
    imgMinimize = picture(this);
    imgMinimize->setToolTip(QStringLiteral("Minimize"));
    for (QLabel *button : {imgClose, imgMinimize}) {
        button->setCursor(Qt::PointingHandCursor);
        button->setMouseTracking(true);
        button->installEventFilter(this);
    }
    const char *tips[4] = {"Invite group", "Invite user", "Remove user", "Change View"};
    for (int i = 0; i < 4; ++i) {
        imgGroup[i] = picture(this);
        imgGroup[i]->setToolTip(QString::fromLatin1(tips[i]));
        imgGroup[i]->setCursor(Qt::PointingHandCursor);
        imgGroup[i]->installEventFilter(this);
    }
    imgGroup[3]->hide();

    const QColor line(171, 200, 242);
    imgHSplit = bar(this, line);
    imgCtResize = new QWidget(this);
    imgCtResize->setCursor(Qt::SizeHorCursor);
    imgCtResize->installEventFilter(this);
    picHSplit = bar(this, line);
    picHSplit->hide();
    imgmdResize = new QWidget(this);
    imgmdResize->setCursor(Qt::SizeVerCursor);
    imgmdResize->installEventFilter(this);
    picVSplit = bar(this, line);
    picVSplit->hide();
}

void frmGroupChat::LoadSkinImages()
{
    imgClose->setPixmap(ChatPictures::GetPicture(QStringLiteral("CLOSE"), QSize(16, 16)));
    imgMinimize->setPixmap(ChatPictures::GetPicture(QStringLiteral("MIN"), QSize(16, 16)));
}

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
        resize(width(), qCeil(L::MinHeight / double(kTwips)) - kEdge);
        return;
    case L::Result::RaiseWidth:
        resize(qCeil(L::MinWidth / double(kTwips)) - kEdge, height());
        return;
    case L::Result::Laid:
        break;
    }
    placeControls();
}

void frmGroupChat::placeControls()
{
    const auto place = [this](QWidget *w, L::Control c) {
        w->setGeometry(pixels(mLayout[c]));
    };
    for (int i = 0; i < 3; ++i) {
        place(imgTop[i], L::Control(L::imgTop1 + i));
        place(imgLeft[i], L::Control(L::imgLeft1 + i));
        place(imgRight[i], L::Control(L::imgRight1 + i));
    }
    for (int i = 0; i < 6; ++i)
        place(imgBottom[i], L::Control(L::imgBottom1 + i));
    for (int i = 0; i < 4; ++i)
        place(imgGroup[i], L::Control(L::imgGroup0 + i));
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
    // The pictures are drawn for the size they are shown at.
    for (QLabel *p : findChildren<QLabel *>()) {
        const QString art = p->property("art").toString();
        if (!art.isEmpty() && p->pixmap().size() != p->size())
            p->setPixmap(ChatPictures::FramePiece(art, p->size()));
    }
}

void frmGroupChat::moveTo(const TwipBounds &b)
{
    const QRect target(qRound(b.L / double(kTwips)), qRound(b.T / double(kTwips)),
                       qRound(b.W / double(kTwips)) - kEdge, qRound(b.H / double(kTwips)) - kEdge);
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
    const QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen();
    const QRect screenPixels = s ? s->geometry() : QRect(0, 0, 1024, 768);
    const bool maximise = mLayout.SizeTag == QLatin1String("Normal");
    TwipBounds target;
    if (!mLayout.TitleDoubleClick(boundsTwips(), screenPixels.width() * kTwips,
                                  screenPixels.height() * kTwips, kTwips, kTwips, target))
        return;
    if (maximise) {
        target.L += screenPixels.x() * kTwips;
        target.T += screenPixels.y() * kTwips;
    }
    moveTo(target);
    mLayout.FinishTitleDoubleClick();
}

void frmGroupChat::setCaptionHover(QLabel *button, bool hover)
{
    const bool close = button == imgClose;
    QString &tag = close ? mCloseTag : mMinimizeTag;
    const QString key = close ? QStringLiteral("CLOSE") : QStringLiteral("MIN");
    button->setPixmap(
        ChatPictures::GetPicture(hover ? key + QStringLiteral("OVER") : key, button->size()));
    tag = hover ? QStringLiteral("1") : QStringLiteral("0");
}

void frmGroupChat::imgClose_Click()
{
    close();
}

void frmGroupChat::imgMinimize_Click()
{
    imgMinimize->setPixmap(ChatPictures::GetPicture(QStringLiteral("MIN"), imgMinimize->size()));
    showMinimized();
}

void frmGroupChat::mousePressEvent(QMouseEvent *event)
{
    if (!frameMousePress(this, event))
        QWidget::mousePressEvent(event);
}

bool frmGroupChat::frameMousePress(QWidget *piece, QMouseEvent *event)
{
    // The window has no border of the desktop's: its own edges resize it.
    const QPoint at = piece->mapTo(this, event->position().toPoint());
    const Qt::Edges edges = WindowEdges::At(size(), at);
    if (edges && windowHandle()) {
        windowHandle()->startSystemResize(edges);
        return true;
    }
    if (piece == lblTitle || among(imgTop, piece)) {
        ModCommon::DragForm(this);
        return true;
    }
    return false;
}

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
            picHSplit->move(qRound(mDragTwips / double(kTwips)), picHSplit->y());
        }
        return true;
    case QEvent::MouseButtonRelease:
        mLayout.DropSideSplitter(mDragTwips, kTwips);
        for (auto [w, c] : {std::pair<QWidget *, L::Control>{imgHSplit, L::imgHSplit},
                            {rtfMesreceive, L::rtfMesreceive},
                            {tvwGroupUsers, L::tvwGroupUsers},
                            {imgCtResize, L::imgCtResize}})
            w->setGeometry(pixels(mLayout[c]));
        picHSplit->hide();
        mbolDragging = false;
        return true;
    default:
        return false;
    }
}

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
            picVSplit->move(picVSplit->x(), qRound(mDragTwips / double(kTwips)));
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
        if (w == imgClose && mCloseTag == QLatin1String("0"))
            setCaptionHover(imgClose, true);
        else if (w == imgMinimize && mMinimizeTag == QLatin1String("0"))
            setCaptionHover(imgMinimize, true);
        else if (among(imgRight, w)) {
            setCaptionHover(imgClose, false);
            setCaptionHover(imgMinimize, false);
        }
        return false;
    }
    if (type == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (w == imgClose) {
            imgClose_Click();
            return true;
        }
        if (w == imgMinimize) {
            imgMinimize_Click();
            return true;
        }
        if (w == lblAllowEnter) {
            ChkAllowEnter->click();
            return true;
        }
        if (among(imgGroup, w)) {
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
