#pragma once

#include <QImage>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <chrono>

// The greeting pop-up: a borderless card with one notice at the lower right
// of the screen, seen for a few seconds, never taking the focus.
class frmGreeting : public QWidget
{
    Q_OBJECT
public:
    explicit frmGreeting(const QString &notice,
                         std::chrono::milliseconds showFor = std::chrono::milliseconds(3000),
                         QWidget *parent = nullptr);

    // Cuts the white away and moves the card to the lower right corner of
    // the screen's free area, then shows it until `tmrShow` runs out. A card
    // at place n of the stack stands n cards higher.
    void Load(const QRect &available, int place = 0);
    void MakeLayered(const QRect &available, int place = 0);

    QLabel *lblStatus = nullptr;
    QTimer tmrShow;

signals:
    void Unloaded();

protected:
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private slots:
    void tmrShow_Timer();

private:
    QImage mPicture;
};
