#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class AppContext;
class HistoryLoader;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class RichTextBox;
class frmFind;

// "Message History": the day logs of a chosen period, one after the other
// under a red "Created Date" line each, with a search and a command that
// deletes every log. One window at a time; closing it destroys it.
class frmHistory : public QWidget
{
    Q_OBJECT

public:
    explicit frmHistory(AppContext &ctx);
    ~frmHistory() override;

    // Opens the search with the selected text of the history as its search
    // text (when the selection gives one). The edit menu's Find calls it too.
    void FindLog(const QString &selectedText);
    // Chooses a period of the list by its index, as a click on it does.
    void ChoosePeriod(int index);
    // True while a period is being loaded.
    bool isLoading() const;
    // The shown history as plain text, as the search reads it.
    const QString &historyText() const;
    // Selects length characters of the shown history from position at.
    void SelectText(int at, int length);

    // True while the search window is open.
    bool mbolFind = false;
    frmFind *findForm() const;

    QComboBox *cboDate = nullptr;
    QLabel *lblSearch = nullptr;
    QLabel *lblClrHistory = nullptr;
    // The shown history; a period fills it as its logs are read.
    RichTextBox *rtfHistory = nullptr;
    QLineEdit *txtNoHistory = nullptr;
    QProgressBar *prgLoad = nullptr;

signals:
    // A period has been loaded (or found empty).
    void historyLoaded();

public slots:
    void ClearHistory();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createControls();
    void RestoreHistoryPosition();
    void cboDate_Click(int index);
    // The narrowest window, in pixels, whose top row shows without overlaps.
    int leastWidth() const;
    void LoadHistory();
    void loadFinished();
    void showLoading(bool on);
    QString logFolder() const;

    AppContext &mCtx;
    HistoryLoader *mLoader;
    QFrame *frBorder = nullptr;
    QWidget *picHold = nullptr;
    QLabel *Image1 = nullptr;
    QLabel *lblShowMsg = nullptr;
    QLabel *imgSearch = nullptr;
    QLabel *imgClrHistory = nullptr;
    QWidget *picStatus = nullptr;
    QPointer<frmFind> mFind;
    bool mRestoring = false;
};
