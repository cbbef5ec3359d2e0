#pragma once

#include "core/OfflineChatWindow.h"

#include <QWidget>

class AppContext;
class QFrame;
class QLabel;
class QPushButton;
class RichTextBox;

// "Offline Message": what one sender wrote to this user while he was off
// line, newest on top. The core keeps one viewer per sender address; every
// close logs the message and lets the next message of that sender open a new
// viewer.
class frmChatOffline : public QWidget, public OfflineChatWindow
{
    Q_OBJECT

public:
    explicit frmChatOffline(AppContext &ctx);

    QWidget *widget() override { return this; }
    void SetChatMsg(const QString &StrDispName) override;

    QFrame *frBorder = nullptr;
    QWidget *picHold = nullptr;
    QLabel *imgTitle = nullptr;
    QLabel *lblTitle = nullptr;
    QLabel *lblUserName = nullptr;
    RichTextBox *rtfMesshow = nullptr;
    RichTextBox *rtfmestemp = nullptr;
    QPushButton *cmdReply = nullptr;
    QPushButton *cmdCancel = nullptr;
    QLabel *ImgHelp = nullptr;

public slots:
    void cmdReply_Click();
    void cmdCancel_Click();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void WriteOfflineLog();
    QString senderText() const;

    AppContext &mCtx;
    bool mClosed = false;
};
