#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QTemporaryDir>

// A data folder with recipient folders, filled the way the main program fills
// them: messages and file copies through the offline queue's writer, item
// files as the add-in leaves them.
class OutboxFixture
{
public:
    OutboxFixture();

    QString data() const { return mData; }
    QString root() const { return mRoot.path(); }
    // The folder name under the data folder, made when missing.
    QString folder(const QString &name) const;
    bool write(const QString &folderName, const QString &fileName, const QByteArray &bytes) const;
    // One queued message through the queue's writer.
    bool queueMessage(const QString &folderName, const QString &text) const;
    // A file of that name and content queued as a copy through the queue's writer.
    bool queueCopy(const QString &folderName, const QString &name, const QByteArray &bytes) const;

    // A mail as a mail program saves it.
    static QByteArray mail(const QString &from, const QString &to, const QString &subject,
                           const QString &html, const QString &text);

private:
    QTemporaryDir mRoot;
    QString mData;
};
