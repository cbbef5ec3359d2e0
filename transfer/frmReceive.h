#pragma once

#include "core/ReceiveWindow.h"
#include "transfer/ReceiveIdleWatch.h"

#include <QTimer>
#include <QWidget>

#include <array>
#include <functional>

class AppContext;
class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTcpSocket;
class ReceiveQuota;
class ReceiveSession;

// What the user sees of one item-transfer connection: a file offered to him,
// its progress and its result. The transfer itself is the session's; the
// window follows it and closes when it ends.
class frmReceive : public QWidget, public ReceiveWindow
{
    Q_OBJECT
public:
    // Asks where "Move to..." puts the file: the suggested name and the type
    // filter; answered later with the chosen path, "" when cancelled.
    using SaveDialog = std::function<void(const QString &fileName, const QString &filter,
                                          std::function<void(const QString &)> chosen)>;

    frmReceive(AppContext &ctx, ReceiveQuota &quota, const ReceiveIdleWatch::Limits &limits);
    ~frmReceive() override;

    QWidget *widget() override { return this; }
    void acceptConnection(QTcpSocket *socket) override;
    bool transferEnded() const override;
    void takeWaiting() override;

    // The folder accepted files go to.
    static QString ReceivedFolder(const AppContext &ctx);
    // "1.5 KB", "2. KB", "500 bytes": the size of an offered file.
    static QString SizeText(qint64 bytes);
    // The description and extension of a file's type for the save dialog's filter.
    static QString MoveFilter(const QString &path);

    ReceiveSession &session() { return *mSession; }
    // Closes the connection when the sender keeps silent on his turn.
    ReceiveIdleWatch &idleWatch();

    // The save dialog of "Move to..."; the program's own asks without blocking.
    SaveDialog saveDialog;

    QLabel *lblTransferMsg;
    QLabel *lblSize;
    QProgressBar *pbrProgress;
    QPushButton *cmdHide;
    QPushButton *cmdCancel;
    QPushButton *cmdOpen;
    QPushButton *cmdMoveTo;
    QCheckBox *chkClose;

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void cmdHide_Click();
    void cmdCancel_Click();
    void cmdOpen_Click();
    void cmdMoveTo_Click();

private:
    void itemStarted(int number, int count, const QString &kind);
    void offerFile(const QString &name, qint64 size);
    // The bar draws itself at once on every change of its value; a fast
    // transfer changes it far more often than a screen shows, so the bar
    // follows at most every kProgressPace ms, and always ends at the last value.
    void showProgress(int value);
    void catchUpProgress();
    void fileArrived(const QString &name);
    void transferDone();
    void showResult();
    // The offer waited too long for the user: the window says so and only closes.
    void offerWithdrawn();
    // Moves the received file to target; the user hears why when it cannot.
    void moveReceived(const QString &source, const QString &target);
    void finish();
    QString receivedPath() const;
    // The status line: a name between two texts, the name shortened to fit.
    void setStatus(const QString &before, const QString &name = {}, const QString &after = {});
    void fitStatus();

    AppContext &mCtx;
    ReceiveSession *mSession;
    QString mPopKey;
    std::array<QString, 3> mStatus;
    bool mDone = false;
    bool mEnded = false;
    int mProgress = 0;
    QTimer mProgressPace;
};
