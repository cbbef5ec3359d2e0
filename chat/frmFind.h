#pragma once

#include <QDialog>

#include <array>

class AppContext;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class frmHistory;

// "Find - History": finds text in the shown history from the selection, up
// or down, as a whole word or with matching case, and wraps around once.
// Modeless and above the history window, which owns it.
class frmFind : public QDialog
{
    Q_OBJECT

public:
    frmFind(AppContext &ctx, frmHistory &history);

    QLabel *Label1 = nullptr;
    QLineEdit *txtFind = nullptr;
    QGroupBox *fraDirection = nullptr;
    // 0 "&Up", 1 "&Down".
    std::array<QRadioButton *, 2> optDirection{};
    QGroupBox *fraSettings = nullptr;
    // 0 whole word, 1 match case.
    std::array<QCheckBox *, 2> chkSettings{};
    QPushButton *cmdFind = nullptr;
    QPushButton *cmdCancel = nullptr;

public slots:
    // True when a hit was found and selected.
    bool cmdFind_Click();

    // Moves the window off a hit (in screen coordinates) it lies over, so
    // that the person sees what was found.
    void StayClearOf(const QRect &hit);

private:
    void txtFind_Change();

    AppContext &mCtx;
    frmHistory &mHistory;
};
