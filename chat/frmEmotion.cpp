/*
 * A popup emoticon picker, built the first time it opens, lays the table's pictures in an
 * eight-column grid over a gradient backdrop. A frame follows the hovered cell, and a click writes
 * that cell's code into the target rich text box. Cell positions are kept in twips as properties
 * on each cell and turned into pixels only when placed. A hidden line edit holds the focus, so
 * Escape or a lost focus closes the picker, and every way of hiding clears the target.
 */
#include "chat/frmEmotion.h"

#include "chat/ReplaceRTFPictures.h"
#include "platform/EmoticonTable.h"
#include "platform/Twips.h"
#include "platform/richtext/RichTextBox.h"

#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>

namespace {

// The grid is laid out in twips, like the rest of the windows.
constexpr int Columns = 8;
constexpr int Margin = 50; // twips around the grid and before the first cell
constexpr int CellPixels = 25;
constexpr int FlyTwips = 345; // the hover frame
constexpr int FlyOffset = 30; // twips the hover frame stands out of its cell

int px(int twips)
{
    return Twips::ToPixels(twips);
}

QPixmap background(QSize size)
{
    QPixmap pixmap(size);
    QPainter p(&pixmap);
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, QColor(250, 250, 255));
    g.setColorAt(1, QColor(220, 228, 245));
    p.fillRect(pixmap.rect(), g);
    return pixmap;
}

} // namespace

frmEmotion::frmEmotion(QWidget *parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint)
{}

void frmEmotion::EnsureBuilt()
{
    // Drawn the first time the picker is opened, not while the program starts.
    if (cmdEmboss)
        return;
    for (int i = 0; i < EmoticonTable::Count; ++i)
        imlSmile.append(QPixmap::fromImage(EmoticonTable::picture(i)));

    // Once this is set, EnsureBuilt skips the build. Created before the viewer, it lies beneath it
    // as a backing, and BuildEmotionGrid gives the window its size.
    cmdEmboss = new QPushButton(this);
    cmdEmboss->setFocusPolicy(Qt::NoFocus);
    pctSmileviewer = new QWidget(this);
    imgback = new QLabel(pctSmileviewer);
    txtfocustemp = new QLineEdit(pctSmileviewer);
    // It sits 2500 twips left, out of sight, yet takes the keyboard focus, so its key and focus
    // events drive closing.
    txtfocustemp->move(px(-2500), 0);
    txtfocustemp->installEventFilter(this);
    BuildEmotionGrid();
    shFly = new QFrame(pctSmileviewer);
    shFly->setFrameShape(QFrame::Box);
    shFly->setStyleSheet(QStringLiteral("QFrame { border: 1px solid blue; }"));
    shFly->setAttribute(Qt::WA_TransparentForMouseEvents);
    shFly->resize(px(FlyTwips), px(FlyTwips));
    shFly->hide();
}

void frmEmotion::BuildEmotionGrid()
{
    // The cell size is turned into twips so every stored position stays in twips, and px converts
    // only at placement.
    const int cell = Twips::FromPixels(CellPixels);
    int rows = 0;
    for (int i = 0; i < imlSmile.size(); ++i) {
        int left = Margin;
        int top = Margin;
        // With 8 columns, picture 8 starts a new row at the left margin one cell lower, and
        // picture 9 sits one cell right of picture 8.
        if (i > 0) {
            const bool newRow = i % Columns == 0;
            left = newRow ? Margin : imgsmile.last()->property("Left").toInt() + cell;
            top = imgsmile.last()->property("Top").toInt() + (newRow ? cell : 0);
            rows += newRow ? 1 : 0;
        }
        auto *img = new QLabel(pctSmileviewer);
        img->setPixmap(imlSmile.at(i));
        img->setAlignment(Qt::AlignLeft | Qt::AlignTop); // not stretched
        img->setGeometry(px(left), px(top), CellPixels, CellPixels);
        img->setProperty("Left", left);
        img->setProperty("Top", top);
        img->setProperty("Tag", EmoticonTable::code(i));
        img->setToolTip(EmoticonTable::toolTip(i));
        img->setMouseTracking(true);
        img->installEventFilter(this);
        imgsmile.append(img);
    }
    const int gridWidth = Columns * cell + Margin;
    // rows counts row breaks, not rows. For 20 pictures the breaks at 8 and 16 give rows = 2, so
    // the height is 3 cells plus the margin.
    const int gridHeight = (rows + 1) * cell + Margin;
    pctSmileviewer->setGeometry(px(Margin), px(Margin), px(gridWidth), px(gridHeight));
    imgback->setGeometry(0, 0, px(gridWidth), px(gridHeight));
    imgback->setPixmap(background(imgback->size()));
    imgback->lower();
    // The backing is 100 twips larger than the grid each way, and the popup takes its size.
    cmdEmboss->setGeometry(0, 0, px(gridWidth + 100), px(gridHeight + 100));
    setFixedSize(cmdEmboss->size());
}

void frmEmotion::ShowEmotion(RichTextBox *lshowrtf)
{
    EnsureBuilt();
    mTarget = lshowrtf;
    show();
    raise();
    activateWindow();
    txtfocustemp->setFocus();
}

// A second call while the picker is shown only hides it. Otherwise the picker opens with its left
// edge at the tool plus dx.
void frmEmotion::ToggleAbove(QWidget *tool, QWidget *bar, RichTextBox *target, int dx)
{
    if (isVisible()) {
        HideEmotion();
        return;
    }
    // Built before moving, because height() is only known once the grid has sized the window. The
    // picker's bottom then meets the bar's top.
    EnsureBuilt();
    const QPoint left = tool->mapToGlobal(QPoint(dx, 0));
    move(left.x(), bar->mapToGlobal(QPoint(0, 0)).y() - height());
    ShowEmotion(target);
}

void frmEmotion::HideEmotion()
{
    hide();
    mTarget.clear();
}

void frmEmotion::ReplaceRTFPictures(RichTextBox &rtfReplace)
{
    ::ReplaceRTFPictures(*rtfReplace.document());
}

bool frmEmotion::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtfocustemp) {
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            HideEmotion();
            return true;
        }
        // A focus loss with PopupFocusReason leaves the picker open. Any other loss closes it.
        if (event->type() == QEvent::FocusOut && isVisible() &&
            static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason)
            HideEmotion();
        return false;
    }
    auto *cell = qobject_cast<QLabel *>(watched);
    if (!cell || !imgsmile.contains(cell))
        return false;
    if (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter)
        imgsmile_MouseMove(cell);
    else if (event->type() == QEvent::MouseButtonRelease)
        imgsmile_Click(cell);
    // Returning false lets each cell still handle its own events, such as its tool tip.
    return false;
}

void frmEmotion::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        HideEmotion();
        return;
    }
    QWidget::keyPressEvent(event);
}

void frmEmotion::hideEvent(QHideEvent *event)
{
    // Closed by a click elsewhere: forget the box as the toggle would.
    mTarget.clear();
    QWidget::hideEvent(event);
}

void frmEmotion::imgsmile_MouseMove(QLabel *cell)
{
    // The frame stands 30 twips up and left of the cell's stored corner, so it encloses the cell.
    shFly->move(px(cell->property("Left").toInt() - FlyOffset),
                px(cell->property("Top").toInt() - FlyOffset));
    shFly->show();
    shFly->raise();
}

void frmEmotion::imgsmile_Click(QLabel *cell)
{
    const QString code = cell->property("Tag").toString();
    // The target may have been cleared, but the code is still emitted to listeners.
    if (mTarget)
        mTarget->setSelText(code);
    emit emoticonPicked(code);
    HideEmotion();
}
