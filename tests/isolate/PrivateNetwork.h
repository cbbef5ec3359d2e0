#pragma once

// A network namespace of the calling process's own, with only the loopback
// interface, up. Nothing outside it can reach or take the addresses inside.
namespace PrivateNetwork {

enum class Result {
    Entered,
    // The machine allows no new network namespace: the caller stays where it was.
    Unavailable,
    // Inside the new namespace, but its loopback would not come up.
    NoLoopback,
};

Result enter();

} // namespace PrivateNetwork
