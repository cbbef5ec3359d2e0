#pragma once

#include <QTextBrowser>

// Shows a mail's body: HTML without anything loaded from elsewhere (no remote
// or local pictures, style sheets or frames), no link followed, and no script
// run (the view runs none).
class MailView : public QTextBrowser
{
    Q_OBJECT

public:
    explicit MailView(QWidget *parent = nullptr);
    QVariant loadResource(int type, const QUrl &name) override;
};
