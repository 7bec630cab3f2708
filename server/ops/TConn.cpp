/*
 * Keeps one process-wide TConnValues behind a single mutex: get returns a copy taken under the
 * lock, and each setter replaces just its own field under that same lock.
 */
#include "TConn.h"

#include <mutex>

namespace fleet::ops {

namespace {
std::mutex gLock;
TConnValues gValues;
} // namespace

TConnValues TConn::get() {
    std::lock_guard lock(gLock);
    return gValues;
}

void TConn::setConnection(const db::ConnectionSettings& settings) {
    std::lock_guard lock(gLock);
    gValues.ConnectionString = settings;
}

void TConn::setProgramPath(const QString& path) {
    std::lock_guard lock(gLock);
    gValues.ProgramPath = path;
}

void TConn::setConnectState(const QString& state) {
    std::lock_guard lock(gLock);
    gValues.ConnectState = state;
}

} // namespace fleet::ops
