#pragma once

#include <QByteArrayView>

// Splits RTF text into its tokens. Never reads past the input; every count it
// takes from the input is clamped.
class RtfTokenizer
{
public:
    // The value of one hex digit, or -1.
    static int hexValue(char c);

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

    Token next();
    bool atEnd() const { return mPos >= mInput.size(); }
    // The offset of the next byte to read.
    qsizetype position() const { return mPos; }

private:
    Token readControl();
    Token readText();

    QByteArrayView mInput;
    qsizetype mPos = 0;
};
