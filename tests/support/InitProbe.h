#pragma once

// The exit codes of init_probe.exe, which loads a plugin DLL in a process of
// its own and tells whether its InitPlugin asked the resolver at all: a first
// copy asks, a second copy refuses at once.
enum InitProbeResult {
    PROBE_REFUSED_UNASKED = 1,
    PROBE_ASKED_AS_FIRST_COPY = 2,
    PROBE_NOT_LOADED = 3,
};
