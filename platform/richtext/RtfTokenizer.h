#pragma once

#include <QByteArrayView>

#include <array>

// Splits RTF text into its tokens. Never reads past the input; every count it
// takes from the input is clamped.
class RtfTokenizer
{
public:
    // The value of one hex digit, or -1. Inline: a picture is thousands of digits.
    static int hexValue(char c)
    {
        static constexpr auto values = [] {
            std::array<signed char, 256> t{};
            for (int i = 0; i < 256; ++i)
                t[i] = char(i >= '0' && i <= '9'   ? i - '0'
                            : i >= 'a' && i <= 'f' ? i - 'a' + 10
                            : i >= 'A' && i <= 'F' ? i - 'A' + 10
                                                   : -1);
            return t;
        }();
        return values[uchar(c)];
    }

    enum class Type {
        End,
        GroupOpen,
        GroupClose,
        ControlWord,   // word, hasParam, param
        ControlSymbol, // symbol
        HexByte,       // param is the byte of \'hh
        Text,          // data: a run of plain bytes
        Binary,        // data: the bytes of \binN
    };

    struct Token
    {
        Type type = Type::End;
        QByteArrayView word;
        QByteArrayView data;
        int param = 0;
        bool hasParam = false;
        char symbol = 0;
    };

    explicit RtfTokenizer(QByteArrayView input);

    // Inline: a document is thousands of tokens, most of them a few bytes long.
    Token next()
    {
        const char *const data = mInput.data();
        const qsizetype size = mInput.size();
        qsizetype pos = mPos;
        // Line breaks in RTF text are not content.
        while (pos < size && (data[pos] == '\r' || data[pos] == '\n'))
            ++pos;
        mPos = pos;
        // Every path returns a token made in place: a token built on the
        // stack and copied out stalls the copy.
        if (pos >= size)
            return Token{};
        switch (data[pos]) {
        case '{':
            mPos = pos + 1;
            return of(Type::GroupOpen);
        case '}':
            mPos = pos + 1;
            return of(Type::GroupClose);
        case '\\':
            return readControl();
        default:
            return readText();
        }
    }
    bool atEnd() const { return mPos >= mInput.size(); }
    // The offset of the next byte to read.
    qsizetype position() const { return mPos; }

private:
    static Token of(Type type)
    {
        Token t;
        t.type = type;
        return t;
    }
    Token readControl();
    Token readText();

    QByteArrayView mInput;
    qsizetype mPos = 0;
};
