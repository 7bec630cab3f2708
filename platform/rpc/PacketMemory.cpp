#include "PacketMemory.h"

#include <cstdlib> // defines __GLIBC__ with the C library

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace fleet::rpc {

void KeepPacketMemory() {
#if defined(__GLIBC__)
    // A 10,000-row answer is about 1 MiB on the wire and several in memory while it is
    // built; 32 MiB covers the lists of an office with room to spare, per allocator arena.
    constexpr int kKeep = 32 << 20;
    mallopt(M_MMAP_THRESHOLD, kKeep);
    mallopt(M_TRIM_THRESHOLD, kKeep);
#endif
}

void ReturnFreeMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace fleet::rpc
