#pragma once

#include <QDialog>
#include <QPixmap>
#include <QPointer>

#include <array>
#include <functional>

class AppContext;
class FilterList;
class OutlookFoldersBlock;
class frmUserOpt;
class QAbstractItemView;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTreeWidget;
class QVBoxLayout;

// "Velmora - Preferences": the window over the options (frmUserOpt). Its
// controls show the options and every edit goes through the options' own
// Set/Pick calls, which mark the page changed; OK, Apply and Cancel are the
// options' own. The window lives as long as the program: closing it only
// hides it, as Cancel does.
class frmUserOptDialog : public QDialog
{
    Q_OBJECT
public:
    // The pages, numbered as their tabs.
    enum Page { DisplayOptions = 1, Filters, PresetMessages, FolderOptions, Other };

    explicit frmUserOptDialog(AppContext &ctx, QWidget *parent = nullptr);
    ~frmUserOptDialog() override;

    // How an opening treats a window that is open already.
    enum class Opening {
        KeepShownPage, // stays on its page, Apply as it is
        OnPage,        // goes to the page asked for, Apply disabled
    };
    // The one way in: shows the stored options (the department list refilled,
    // the stored department in its box) and brings the window forward; a
    // hidden window always starts on page with Apply disabled.
    void Open(Page page, Opening how);
    // The "Settings" command of the menus and of the main window's settings
    // button: the first page, or the window as it is when already open.
    void mnuSettings_Click();
    // The "Settings" entry of the preset messages menu: the preset page, Apply
    // disabled, whether or not the window is open already.
    void mnuPreSettings_Click();
    // Shows the page of tab 1 to 5 as a click on its tab does.
    void SelectTab(int page);
    // The page now shown; 0 before any was.
    int ShownPage() const { return mShownPage; }

    // Shows the options' values again after they changed outside this window.
    void ShowModel();
    // Shows the filter lists again after an entry was added or changed.
    void RefreshFilterLists();

    // The preset messages page and its list (shaded in alternating colours),
    // built by the preset editor.
    void SetPresetPage(QWidget *page, QAbstractItemView *lsvPreMsg);
    // The block of the Outlook target folders on the folder page.
    void SetOutlookFolders(OutlookFoldersBlock *block);
    // The help picture at the lower left.
    void SetHelpPicture(const QPixmap &picture);

    // Alternating row colours for a list with rows; any other view is shown plain.
    static void ShadeListRows(QAbstractItemView *pList, const QColor &pColor1,
                              const QColor &pColor2);

    QTabWidget *tbsOptions = nullptr;
    QPushButton *cmdOk = nullptr;
    QPushButton *cmdCancel = nullptr;
    QPushButton *cmdApply = nullptr;
    QLabel *ImgHelp = nullptr;
    // Display Options.
    QLineEdit *txtDispName = nullptr;
    QComboBox *cboGrps = nullptr;
    QComboBox *cboGender = nullptr;
    QCheckBox *chkPlugIn = nullptr;
    std::array<QRadioButton *, 2> optPlugin{};
    // Filters.
    QTabWidget *tbsFilterList = nullptr;
    QTreeWidget *lsvFilterUsers = nullptr;
    QTreeWidget *lsvFilterGrps = nullptr;
    QPushButton *cmdUsrAdd = nullptr;
    QPushButton *cmdUsrEdit = nullptr;
    QPushButton *cmdUsrDel = nullptr;
    QPushButton *cmdGrpAdd = nullptr;
    QPushButton *cmdGrpEdit = nullptr;
    QPushButton *cmdGrpDel = nullptr;
    // Folder Options.
    QLineEdit *txtTempFolder = nullptr;
    QPushButton *cmdBrowsePath = nullptr;
    // Other.
    std::array<QCheckBox *, 6> ChkGenOpt{};
    std::array<QLabel *, 6> lblGenOpt{};
    QCheckBox *chkIdle = nullptr;
    QLabel *lblIdle = nullptr;
    QComboBox *cboIdle = nullptr;
    QLabel *Label32 = nullptr;
    QLineEdit *txtLogPath = nullptr;
    QPushButton *cmdBrwLog = nullptr;
    QPushButton *cmdViewLog = nullptr;

signals:
    // Opens the filter entry dialog: mode "User" or "Group"; the position of
    // the entry to edit in its list, or -1 to add one.
    void ShowFilterUpdate(const QString &mode, int entry);
    // Shows the conversation-log viewer ("View" on the Other page).
    void ShowHistory();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private slots:
    void tbsOptions_Click(int index);
    void cmdOk_Click();
    void cmdApply_Click();
    void cmdCancel_Click();

private:
    QWidget *BuildDisplayPage();
    QWidget *BuildFiltersPage();
    QWidget *BuildFilterFrame(const QString &caption, QTreeWidget *&list,
                              std::array<QPushButton **, 3> buttons);
    QWidget *BuildFolderPage();
    QWidget *BuildOtherPage();
    void ConnectEdits();
    // Runs an edit of the options, then shows what it changed.
    void Edit(const std::function<void(frmUserOpt &)> &edit);
    void ShowFilterList(QTreeWidget *view, const FilterList &list);
    void TakeSelection(QTreeWidget *view, FilterList &list);
    void ConnectFilters();
    // "User" or "Group", as the entry dialog names the list.
    QString FilterMode(const QTreeWidget *view) const;
    void FilterAdd(QTreeWidget *view);
    void FilterEdit(QTreeWidget *view);
    void FilterKeyDown(QTreeWidget *view, int key);
    void FilterDelete(QTreeWidget *view);
    void BringForward();
    void Form_Activate();
    void ImgHelp_Click();

    AppContext &mCtx;
    frmUserOpt &mOpt;
    int mShownPage = 0;
    // True while the controls are being set from the options.
    bool mShowing = false;
    QWidget *fraPreMsg = nullptr;
    QVBoxLayout *mOutlookSlot = nullptr;
    QPointer<OutlookFoldersBlock> mOutlookFolders;
    QAbstractItemView *mPresetList = nullptr;
    QPixmap mHelpPicture;
};
