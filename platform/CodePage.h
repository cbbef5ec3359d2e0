#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

// A single-byte Windows code page for the 8-bit text of the wire: Windows-1252
// unless an office chooses another whose byte 0x81 stays free for the record
// separator. Every copy of an office must use the same one.
class CodePage
{
public:
    static constexpr int kDefault = 1252;
    // The setting that chooses the code page of the wire: its number alone.
    static inline const QString kSettingSection = QStringLiteral("Settings");
    static inline const QString kSettingKey = QStringLiteral("CodePage");

    // The code page of that number; null when the wire cannot use it.
    static const CodePage *find(int number);
    static const CodePage &windows1252();
    // Every number find() knows, the default first.
    static QList<int> numbers();
    // The code page a setting's value names; Windows-1252 when there is no
    // value, and also when the value names none of ours (problem then says so).
    static const CodePage &chosen(const std::optional<QString> &value, QString *problem);

    int number() const { return mNumber; }
    // "Windows-1251"
    QString name() const;

    // The byte for a character, or -1 when the code page has none.
    int byteFor(QChar c) const;
    QChar charFor(unsigned char b) const;

    // A character without a byte (a pair of surrogates counts as one) becomes '?'.
    QByteArray fromUnicode(QStringView text) const;
    QString toUnicode(QByteArrayView bytes) const;
    // The characters of text that cannot travel, each once, in the order typed.
    QString unencodable(QStringView text) const;

    CodePage(int number, const std::array<char16_t, 128> *high);

private:
    int mNumber;
    const std::array<char16_t, 128> *mHigh; // null: Windows-1252
};
