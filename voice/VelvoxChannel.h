#pragma once

#include <QByteArray>

// The control channel between Velmora and Velvox: one unnamed stream socket
// pair, Velvox's end on a descriptor named on its command line. Each call is
// one line ("CALL <member>", "GET <property>", "SET <property> <value>"),
// answered by one line ("OK [value]" or "ERR <text>"), in the order the calls
// came. A descriptor travels beside the line that hands it over.
namespace VelvoxChannel {

inline constexpr int kChildFd = 3;
inline constexpr char kControlFdOption[] = "--control-fd=";
// Longer lines are refused: no call needs more.
inline constexpr int kMaxLine = 256;
// How long Velmora gives each answer, from the call's sending or the answer
// before it, whichever came later, before it counts the engine as failed.
inline constexpr int kReplyTimeoutMs = 2000;
// A program just started answers its first call only once it is loaded, which
// takes seconds on a busy machine: that first answer may take this long.
inline constexpr int kStartTimeoutMs = 10000;

// Sends all of data, with fd (when not -1) passed along, waiting for room
// as long as it takes; false on failure.
bool send(int channel, const QByteArray &data, int fd = -1);
// Sends all of data, with fd, at once, or nothing: false when the channel
// has no room for it (its reader is not reading) or is broken.
bool sendNow(int channel, const QByteArray &data, int fd = -1);

} // namespace VelvoxChannel
