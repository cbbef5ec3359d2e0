#pragma once

#include <QWidget>

#include <array>

class AppContext;
class QLineEdit;
class QPushButton;
class frmUserOpt;

// The "Folder Options" page of the options dialog: the six folders that
// received items go to, each with its browse button, and the temporary folder.
class FolderOptionsPage : public QWidget
{
    Q_OBJECT
public:
    explicit FolderOptionsPage(AppContext &ctx, QWidget *parent = nullptr);

    // Shows the form's values again; the dialog calls it after Cancel.
    void showModel();

    std::array<QLineEdit *, 6> txtOlFolders;
    std::array<QPushButton *, 6> cmdBrowse;
    QLineEdit *txtTempFolder;
    QPushButton *cmdBrowsePath;

private:
    frmUserOpt &mOpt;
};
