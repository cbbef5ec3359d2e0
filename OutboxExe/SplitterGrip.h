#pragma once

#include <QWidget>

// The invisible handle of a splitter: it shows the sizing pointer and reports
// a drag, with positions relative to itself, whatever button is held.
class SplitterGrip : public QWidget
{
    Q_OBJECT

public:
    SplitterGrip(Qt::CursorShape cursor, QWidget *parent);

signals:
    void pressed(QPoint at);
    void moved(QPoint at);
    void released(QPoint at);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
};
