#pragma once
// Memory settings for programs that build or read data packets of several megabytes.

namespace fleet::rpc {

/// Keeps large freed blocks in the process for the next packet. By default glibc gives a
/// freed block of this size back to the system, so every list request paid page faults
/// over its whole packet again. Call once at program start, before threads exist.
void KeepPacketMemory();
/// Gives the free memory of every allocator arena back to the system (glibc's malloc_trim),
/// which the thresholds above keep otherwise: for when the load has gone.
void ReturnFreeMemory();

} // namespace fleet::rpc
