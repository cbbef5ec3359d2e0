#pragma once

#include <QDialog>
#include <QString>

class AppContext;
class QLabel;
class QLineEdit;
class QPushButton;
class ShortcutKeys;

// "User Properties - Velmora": what the program knows of one user of the
// tree, on line or remembered off line, and his chat hot key. One window for
// the whole program, shown without blocking the others; opening it for
// another user refills it.
class frmProperties : public QDialog
{
    Q_OBJECT
public:
    frmProperties(AppContext &ctx, ShortcutKeys &keys, const QPixmap &picture,
                  QWidget *parent = nullptr);

    // An on-line user by his address (puserData ""), or an offline user by his
    // key USERNAME@HOSTNAME (pUserIp "").
    void InitSettings(const QString &pUserIp, const QString &puserData = QString());
    // Shows the letter the user has now.
    void DoShortKeyOp(const QString &pUserIp);

    void cmdOk_Click();
    // Whether the hot key row is offered (never for oneself).
    bool shortcutRowShown() const;

    QString mUserip;
    QLineEdit *txtUserName;
    QLabel *lblUserName, *lblHostIp, *lblHostName, *lblGender, *lblGroup, *lblShort, *lblKey;
    QLineEdit *txtKeys;
    QPushButton *cmdOk;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    // True when the dialog may close.
    bool SaveShortcutKey(const QString &pUserIp, const QString &letter);
    void ValidateShortcutKey(const QString &text);
    void showShortcutRow(bool on);
    bool isOffline() const;

    AppContext &mCtx;
    ShortcutKeys &mKeys;
    QString mOldKey;
    bool mRowShown = true;
};
