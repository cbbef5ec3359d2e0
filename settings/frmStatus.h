#pragma once

#include <QDialog>

class AppContext;
class QLineEdit;
class QPushButton;

// The dialog for a status text of the user's own, opened by the "Custom"
// entry of the status menu. Closing it only hides it; it lives as long as
// the program.
class frmStatus : public QDialog
{
    Q_OBJECT
public:
    explicit frmStatus(AppContext &ctx, QWidget *parent = nullptr);

    // Puts the typed text into the status menu, makes it the current status
    // and announces it.
    void AddToCustomList();

    QLineEdit *txtstatus = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;

    // The longest text the box takes.
    static constexpr int kMaxLength = 20;

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private slots:
    void cmdOK_Click();
    void cmdCancel_Click();

private:
    AppContext &mCtx;
};
