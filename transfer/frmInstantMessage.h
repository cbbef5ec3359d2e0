#pragma once

#include "core/InstantMessageWindow.h"

#include <QStringList>
#include <QWidget>

#include <memory>

class AppContext;
class CodePageHint;
class ChatDialogs;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QToolBar;
class QToolButton;
class RichTextBox;

// "Velmora - Offline Message": a rich-text message to one user, with files.
// Sent at once when he is on line, else queued in his folder of the data
// folder until he is next heard from; logged either way.
class frmInstantMessage : public QWidget, public InstantMessageWindow
{
    Q_OBJECT
public:
    explicit frmInstantMessage(AppContext &ctx);
    ~frmInstantMessage() override;

    QWidget *widget() override { return this; }
    void startFileTransfer() override;
    void focusInput() override;

    // A toolbar button by its key: "BOLD", "ITALIC", "UNDERLINE", "FONT", "EMOTION".
    void tbrChatbar_ButtonClick(const QString &key);
    // Empties the message and restores the saved message font.
    void SetFontDetails();

    // The attach dialog's result, or the files of a drop: replaces the list.
    // Folders and files that could never be sent are refused with a message.
    void SetAttachedFiles(const QStringList &paths);
    QStringList attachedFiles() const { return mAttachedFiles; }

    void cmdSend_Click();
    // The font dialog; tests hand the window one that answers at once.
    void setDialogs(std::unique_ptr<ChatDialogs> dialogs);

    QLabel *lblDescription;
    QComboBox *cboUser;
    QToolBar *tbrChatbar;
    RichTextBox *rtfmesSend;
    QLabel *lblSend;
    QLineEdit *txtFiles;
    CodePageHint *lblFileNames;
    QToolButton *cmdOffline;
    QPushButton *cmdSend;
    QPushButton *cmdCancel;
    QTimer *tmrFileTransfer;
    QLabel *ImgHelp;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createControls();
    void Form_Load();
    void cmdOffline_Click();
    bool rtfmesSend_KeyDown(QKeyEvent *key);
    bool rtfmesSend_Drop(QDropEvent *drop);
    void chooseFont();
    void toggleEmotions();
    void showHelp();

    // Sending, in frmInstantMessageSend.cpp.
    bool resolveRecipient(QString &user, QString &host);
    void SendInstantOnline(const QString &ip);
    void SendAttachedFiles(const QString &ip);
    bool QueueOffline(const QString &user, const QString &host);
    void WriteInstantMessageLog(const QString &user, const QString &host);
    QByteArray uniformMessage() const;

    AppContext &mCtx;
    std::unique_ptr<ChatDialogs> mDialogs;
    QStringList mAttachedFiles;
    bool mLoaded = false;
};
