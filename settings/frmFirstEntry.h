#pragma once

#include <QDialog>

#include <array>

class AppContext;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

// The profile the other users see: display name, department and gender, and
// whether the Outlook add-in is installed. Shown on the first start and when
// another user already has the display name. It stores nothing itself: OK
// puts the choices into the options and presses the options' OK, so they are
// checked, saved and announced as any change of the options is.
class frmFirstEntry : public QDialog
{
    Q_OBJECT
public:
    // Mode 2: the display name was taken, the current profile is shown; any
    // other mode is the first start.
    static constexpr int kNameTaken = 2;

    frmFirstEntry(AppContext &ctx, int mode, QWidget *parent = nullptr);

    int mMode = 0;

    QLineEdit *txtNickName = nullptr;
    QComboBox *cboGroups = nullptr;
    QComboBox *cboGender = nullptr;
    QCheckBox *chkPlugIn = nullptr;
    QWidget *pctXp3 = nullptr;
    std::array<QRadioButton *, 2> optPlugin{};
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
    QLabel *picLogo = nullptr;
    QLabel *lblVersion = nullptr;
    QLabel *lblLink = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void reject() override;

private slots:
    void cmdOK_Click();
    void chkPlugIn_Click();

private:
    void Form_Load();
    void OpenWebPage();

    AppContext &mCtx;
};
