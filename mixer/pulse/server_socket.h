// Where the session's sound server listens, as libpulse itself looks for it:
// PULSE_SERVER when it names a local socket, else the user's runtime
// directory. PipeWire's pulse server listens at the same place.
#pragma once

#include <string>

namespace sorami {

// The socket's path; empty when the server is named otherwise (a remote one).
std::string PulseServerSocket();

// Whether this session is meant to have a sound server, so that one not
// answering yet is worth waiting for: PULSE_SERVER is set, its socket (or
// PipeWire's) is there, a user unit of either server exists, or either is
// installed.
bool SoundServerExpected();

}  // namespace sorami
