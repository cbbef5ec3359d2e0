#include "settings/frmAbout.h"

#include "core/AppContext.h"
#include "settings/ProductInfo.h"
#include "settings/VelmoraLogo.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QUrl>

namespace {
// Built once, when the namespace's statics are initialised, from ProductInfo.
const QString kProductPage = ProductInfo::WebAddress().toString();
const QString kMakerPage = QStringLiteral("https://velmora.example/about/");
} // namespace

frmAbout::frmAbout(AppContext &ctx, QWidget *parent)
    : QDialog(parent)
    , lblTitle(new QLabel(QStringLiteral("Velmora")))
    , lblVersion(new QLabel(ProductInfo::VersionText()))
    , lblDescription(new QLabel(QStringLiteral("Office messenger for the local network: chat, "
                                               "messages, files and reminders, no server.")))
    , picLogo(new QLabel)
    , lblLink(new QLabel(kProductPage))
    , lblWarn(new QLabel(QStringLiteral("Copyright % The Velmora developers. All rights "
                                        "reserved.")))
    , cmdOK(new QPushButton(QStringLiteral("OK")))
    , cmdSysInfo(new QPushButton(QStringLiteral("&System Info...")))
    , mCtx(ctx)
{
    // The dialog frees itself when closed, so each opening needs a new instance.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("About Velmora"));
    QFont title = lblTitle->font();
    title.setPointSizeF(title.pointSizeF() * 1.8);
    title.setBold(true);
    lblTitle->setFont(title);
    lblDescription->setWordWrap(true);
    picLogo->setPixmap(VelmoraLogo::Picture(72));
    lblLink->setToolTip(kProductPage);
    lblWarn->setText(lblWarn->text().replace(QLatin1Char('%'), QChar(169)));
    lblWarn->setWordWrap(true);
    // Plain text keeps any "<" or "&" in these texts from being read as markup.
    for (QLabel *label : {lblTitle, lblVersion, lblDescription, lblLink, lblWarn})
        label->setTextFormat(Qt::PlainText);
    // These four labels get the pointing cursor and the filter that turns a left click into
    // opening a page.
    for (QLabel *label : {lblLink, lblVersion, lblWarn, picLogo}) {
        label->setCursor(Qt::PointingHandCursor);
        label->installEventFilter(this);
    }
    QFont link = lblLink->font();
    link.setUnderline(true);
    lblLink->setFont(link);
    // As the default button, OK is pressed by Enter through QDialog's own key handling.
    cmdOK->setDefault(true);

    auto *layout = new QGridLayout(this);
    layout->addWidget(picLogo, 0, 0, 3, 1, Qt::AlignTop);
    layout->addWidget(lblTitle, 0, 1);
    layout->addWidget(lblVersion, 1, 1);
    layout->addWidget(lblDescription, 2, 1);
    layout->addWidget(lblLink, 3, 1);
    layout->addWidget(lblWarn, 4, 0, 1, 2);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdSysInfo);
    buttons->addStretch();
    layout->addLayout(buttons, 0, 2, 5, 1);
    layout->setColumnStretch(1, 1);
    setMinimumWidth(460);

    // OK closes the dialog, which with the delete-on-close attribute also frees it.
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::close);
    connect(cmdSysInfo, &QPushButton::clicked, this, &frmAbout::cmdSysInfo_Click);
}

void frmAbout::keyPressEvent(QKeyEvent *event)
{
    // OK is both the default and the cancel button: Enter and Esc close.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    // Every other key, Enter included, goes to QDialog.
    QDialog::keyPressEvent(event);
}

bool frmAbout::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (watched == lblWarn)
            OpenWebPage(kMakerPage);
        else if (watched == lblLink || watched == lblVersion || watched == picLogo)
            OpenWebPage(kProductPage);
    }
    // The event is always passed on, so the labels keep their normal handling.
    return QDialog::eventFilter(watched, event);
}

void frmAbout::OpenWebPage(const QString &address)
{
    const QUrl url(address);
    // The scheme is compared in lower case, so "HTTPS" passes. Any other scheme is dropped without
    // a message.
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        mCtx.launcher().openUrl(url);
}

void frmAbout::cmdSysInfo_Click()
{
    LaunchSystemInfo();
}

void frmAbout::LaunchSystemInfo()
{
    // The program is whatever the settings name; it starts without a check that
    // the file exists, and anything that fails ends in the one message.
    const QString program =
        mCtx.settings().GetSetting(QStringLiteral("Options"), SystemInfoKey(), QString()).trimmed();
    // The name was trimmed above, so a value of only spaces counts as empty and no start is tried.
    if (!program.isEmpty() && mCtx.launcher().startProgram(program, {}))
        return;
    mCtx.prompt().notify(QStringLiteral("System Information Is Unavailable At This Time"),
                         QStringLiteral("Velmora"), PromptService::Icon::None);
}
