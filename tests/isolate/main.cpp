// Runs one test program in a network of its own:
//   velmora_isolate <program> [arguments...]
// Where the machine allows no private network, the program runs as it is and
// keeps to the loopback addresses CTest gave it.
#include "PrivateNetwork.h"

#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <program> [arguments...]\n", argv[0]);
        return 2;
    }
    switch (PrivateNetwork::enter()) {
    case PrivateNetwork::Result::Entered:
        break;
    case PrivateNetwork::Result::Unavailable:
        std::fprintf(stderr, "velmora_isolate: no private network here; running on the "
                             "shared one\n");
        break;
    case PrivateNetwork::Result::NoLoopback:
        std::perror("velmora_isolate: loopback of the private network");
        return 2;
    }
    ::execv(argv[1], argv + 1);
    std::perror(argv[1]);
    return 127;
}
