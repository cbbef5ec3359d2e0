/*
 * Builds a throwaway data tree for Outbox tests inside a temporary directory: a Velmo data folder,
 * recipient folders made on demand, raw files, and entries written through OfflineQueue. It also
 * builds mail text by hand. Sources for queued copies are kept beside the data folder, so only the
 * queued copy lands in the recipient folder.
 */
#include "OutboxFixture.h"

#include "core/OfflineQueue.h"

#include <QDir>
#include <QFile>
#include <QTextCharFormat>

// QTemporaryDir removes its directory when the fixture is destroyed, taking every folder with it.
OutboxFixture::OutboxFixture()
    : mData(mRoot.path() + QStringLiteral("/Velmo"))
{
    QDir().mkpath(mData);
}

QString OutboxFixture::folder(const QString &name) const
{
    const QString path = mData + QLatin1Char('/') + name;
    QDir().mkpath(path);
    return path;
}

bool OutboxFixture::write(const QString &folderName, const QString &fileName,
                          const QByteArray &bytes) const
{
    QFile file(folder(folderName) + QLatin1Char('/') + fileName);
    // Returns false if the file cannot be opened or if fewer bytes are written than were given.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool OutboxFixture::queueMessage(const QString &folderName, const QString &text) const
{
    QTextCharFormat format;
    // A fixed font and timestamp keep the queued file the same on every run.
    format.setFontFamilies({QStringLiteral("Tahoma")});
    format.setFontPointSize(10);
    return OfflineQueue::WriteOfflineInstantMessage(folder(folderName), text, format,
                                                    QDateTime(QDate(2026, 12, 13), QTime(9, 5, 7)));
}

bool OutboxFixture::queueCopy(const QString &folderName, const QString &name,
                              const QByteArray &bytes) const
{
    const QString sources = mRoot.path() + QStringLiteral("/sources");
    QDir().mkpath(sources);
    QFile file(sources + QLatin1Char('/') + name);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    file.close();
    // An empty list returned by CopyFilesToOffline is taken as success.
    return OfflineQueue::CopyFilesToOffline(folder(folderName), {file.fileName()}).isEmpty();
}

QByteArray OutboxFixture::mail(const QString &from, const QString &to, const QString &subject,
                               const QString &html, const QString &text)
{
    QByteArray out = "From: " + from.toUtf8() + "\r\nTo: " + to.toUtf8() +
                     "\r\nSubject: " + subject.toUtf8() + "\r\nMIME-Version: 1.0\r\n";
    // With both parts the mail is multipart/alternative, with the plain part first and the HTML
    // part second. With only one part it is a single part of that type, and with neither it is an
    // empty plain body.
    if (!html.isEmpty() && !text.isEmpty()) {
        out += "Content-Type: multipart/alternative; boundary=\"b1\"\r\n\r\n"
               "--b1\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n" +
               text.toUtf8() + "\r\n--b1\r\nContent-Type: text/html; charset=utf-8\r\n\r\n" +
               html.toUtf8() + "\r\n--b1--\r\n";
    } else if (!html.isEmpty()) {
        out += "Content-Type: text/html; charset=utf-8\r\n\r\n" + html.toUtf8() + "\r\n";
    } else {
        out += "Content-Type: text/plain; charset=utf-8\r\n\r\n" + text.toUtf8() + "\r\n";
    }
    return out;
}
