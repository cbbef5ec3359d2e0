#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTest>

// Bytes a test must make exactly, kept in a file beside the test. With
// VELMORA_UPDATE_GOLDEN set, the test writes what it made in their place and
// is skipped.
namespace GoldenFile {

inline QByteArray read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Where the bytes part from the golden ones, with what each holds there; a
// failure message that does not print a megabyte twice.
inline QString difference(const QByteArray &got, const QByteArray &expected)
{
    qsizetype at = 0;
    while (at < got.size() && at < expected.size() && got[at] == expected[at])
        ++at;
    return QStringLiteral("%1 bytes, %2 expected; they part at byte %3: \"%4\" against \"%5\"")
        .arg(got.size())
        .arg(expected.size())
        .arg(at)
        .arg(QString::fromLatin1(got.mid(at, 80)), QString::fromLatin1(expected.mid(at, 80)));
}

} // namespace GoldenFile

// Fails the test when bytes differ from the golden file at path.
#define VELMORA_COMPARE_GOLDEN(bytes, path)                                                        \
    do {                                                                                           \
        if (qEnvironmentVariableIsSet("VELMORA_UPDATE_GOLDEN")) {                                  \
            QVERIFY(GoldenFile::write((path), (bytes)));                                           \
            QSKIP("golden file written");                                                          \
        }                                                                                          \
        const QByteArray goldenBytes = GoldenFile::read(path);                                     \
        QVERIFY2(!goldenBytes.isEmpty(), qPrintable((path) + QStringLiteral(" is missing")));      \
        QVERIFY2((bytes) == goldenBytes,                                                           \
                 qPrintable(GoldenFile::difference((bytes), goldenBytes)));                        \
    } while (false)
