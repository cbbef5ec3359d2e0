// A program that others start in the tests: it notes its process id in the
// file VELMORA_WAITING_REPORT names (whole, through a rename) and waits to be
// ended. It touches no signal's settings: what it was started with shows in
// /proc/PID/status, and a signal it was left blocking or ignoring never ends
// it. So that a failing test leaves nothing behind, it is killed when the
// thread that started it ends.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/prctl.h>
#include <unistd.h>

int main()
{
    const pid_t parent = getppid();
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent)
        return 1;
    if (const char *report = std::getenv("VELMORA_WAITING_REPORT")) {
        const std::string written = std::string(report) + ".new";
        if (FILE *file = std::fopen(written.c_str(), "w")) {
            std::fprintf(file, "%ld\n", long(getpid()));
            std::fclose(file);
            std::rename(written.c_str(), report);
        }
    }
    for (;;)
        pause();
}
