#pragma once

#include <QByteArrayView>
#include <QString>

#include <memory>

class FakeWindowFactory;
class TestCopy;

// Plays a byte string to a fresh copy as a run of datagrams from a few loopback
// peers. The fuzz target of the wire record drives it with generated input and
// a test replays the inputs the fuzzer once broke the copy with.
//
// Input: datagrams separated by kDelimiter. A datagram's first byte picks
//   bits 0-1  its source: the copy itself, BOB (known to the copy), or one of
//             two strangers;
//   bit  2    whether the address field is set to that source, so the record
//             passes the sender check;
//   bits 3-7  its command: 1..25 one of the commands, else the text's own;
// its second byte how many times it arrives (1 + value), and the rest is the
// record as it travels (8-bit text, fields ended by byte 0x81).
class WireScript
{
public:
    static constexpr QByteArrayView kDelimiter{"\xff\xfe"};
    static constexpr int kCopyHost = 2;
    static constexpr int kKnownHost = 5;

    // Starts the copy on its loopback address, BOB on his already known to it.
    WireScript();
    ~WireScript();

    // Empty when every datagram was taken in soundly; else what went wrong.
    QString play(QByteArrayView input);

private:
    QString dispatch(const QString &text, const QString &source);

    std::unique_ptr<TestCopy> mCopy;
    std::unique_ptr<FakeWindowFactory> mWindows;
};
