#pragma once

#include <QGroupBox>

#include <array>

class AppContext;
class QLineEdit;
class QPushButton;
class frmUserOpt;

// The six folders of the personal-information store that received items go
// to, each with its browse button; the folder page of the options dialog
// carries it.
class OutlookFoldersBlock : public QGroupBox
{
    Q_OBJECT
public:
    explicit OutlookFoldersBlock(AppContext &ctx, QWidget *parent = nullptr);

    // Shows the form's values again.
    void showModel();

    std::array<QLineEdit *, 6> txtOlFolders;
    std::array<QPushButton *, 6> cmdBrowse;

signals:
    // A browse button ran; the form may have taken a new folder.
    void browsed();

private:
    frmUserOpt &mOpt;
};
