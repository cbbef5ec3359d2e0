/*
 * A borderless widget that only sets its pointer shape and forwards mouse presses, moves and
 * releases as signals, in its own coordinates.
 */
#include "OutboxExe/SplitterGrip.h"

#include <QMouseEvent>

SplitterGrip::SplitterGrip(Qt::CursorShape cursor, QWidget *parent)
    : QWidget(parent)
{
    setCursor(cursor);
}

void SplitterGrip::mousePressEvent(QMouseEvent *event)
{
    // No button check is made, so any button starts a drag. Qt delivers moves only while a button
    // is held unless mouse tracking is on.
    emit pressed(event->position().toPoint());
}

void SplitterGrip::mouseMoveEvent(QMouseEvent *event)
{
    emit moved(event->position().toPoint());
}

void SplitterGrip::mouseReleaseEvent(QMouseEvent *event)
{
    emit released(event->position().toPoint());
}
