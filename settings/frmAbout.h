#pragma once

#include <QDialog>

class AppContext;
class QLabel;
class QPushButton;

// The about box: name, version, description and logo, the system information
// program, and links to the program's and its maker's web pages.
class frmAbout : public QDialog
{
    Q_OBJECT
public:
    explicit frmAbout(AppContext &ctx, QWidget *parent = nullptr);

    // The settings key (section Options) naming the system information program.
    static QString SystemInfoKey() { return QStringLiteral("SystemInfoProgram"); }

    QLabel *lblTitle;
    QLabel *lblVersion;
    QLabel *lblDescription;
    QLabel *picLogo;
    QLabel *lblLink;
    QLabel *lblWarn;
    QPushButton *cmdOK;
    QPushButton *cmdSysInfo;

public slots:
    void cmdSysInfo_Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void LaunchSystemInfo();
    void OpenWebPage(const QString &address);

    AppContext &mCtx;
};
