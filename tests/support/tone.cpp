// tone HZ: writes a steady tone of HZ (a whole number) as raw sound, signed
// 16-bit little-endian, 8000 samples a second, one channel, to its output
// without end; it ends when the reader has gone. The sound server's player
// (pacat) that reads it takes the sound at the pace the server plays it, so
// this writes no faster than real time once the pipe is full.
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

int main(int argc, char *argv[])
{
    constexpr int kRate = 8000;
    const long hz = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 0;
    if (hz <= 0 || hz >= kRate / 2)
        return 2;
    // A second holds whole periods of a whole frequency: written again and
    // again it runs on without a seam.
    std::int16_t second[kRate];
    for (int i = 0; i < kRate; ++i)
        second[i] = std::int16_t(std::lround(8000 * std::sin(2 * M_PI * double(hz) * i / kRate)));
    for (;;) {
        const char *at = reinterpret_cast<const char *>(second);
        ssize_t left = sizeof second;
        while (left > 0) {
            const ssize_t n = ::write(STDOUT_FILENO, at, size_t(left));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return 0;
            at += n;
            left -= n;
        }
    }
}
