#pragma once
// A SQLite VFS over the default one that remembers, per file, what a sync has made durable,
// and can "cut the power" at a chosen sync: that sync and every later file operation fail,
// as if the machine had gone, and Restore() then leaves on disk exactly what the syncs before
// the cut made durable. Writes not yet synced are lost, whole; the shared-memory index is
// dropped as a reboot would. Registered as the process's default VFS while it lives.

#include <sqlite3.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace fleet::host::test {

class PowerCutVfs {
public:
    PowerCutVfs() {
        real_ = sqlite3_vfs_find(nullptr);
        vfs_ = *real_;
        vfs_.iVersion = 2;
        vfs_.szOsFile = static_cast<int>(sizeof(File));
        vfs_.zName = "powercut";
        vfs_.pAppData = this;
        vfs_.xOpen = &Open;
        vfs_.xDelete = &Delete;
        vfs_.xAccess = [](sqlite3_vfs* v, const char* name, int flags, int* out) {
            return Self(v).real_->xAccess(Self(v).real_, name, flags, out);
        };
        vfs_.xFullPathname = [](sqlite3_vfs* v, const char* name, int n, char* out) {
            return Self(v).real_->xFullPathname(Self(v).real_, name, n, out);
        };
        sqlite3_vfs_register(&vfs_, 1);
    }
    ~PowerCutVfs() {
        sqlite3_vfs_unregister(&vfs_);
        sqlite3_vfs_register(real_, 1);
    }
    PowerCutVfs(const PowerCutVfs&) = delete;
    PowerCutVfs& operator=(const PowerCutVfs&) = delete;

    /// The power goes at the `n`th sync from now on (that sync does not complete); 0: never.
    /// `databaseOnly`: count only syncs of the database file itself, which in WAL mode come
    /// from checkpoints alone, to cut in the middle of one.
    void armAt(int n, bool databaseOnly = false) {
        std::lock_guard guard(lock_);
        countDown_ = n;
        databaseOnly_ = databaseOnly;
    }
    bool cut() const {
        std::lock_guard guard(lock_);
        return cut_;
    }
    int syncs() const {
        std::lock_guard guard(lock_);
        return syncs_;
    }
    /// After every connection is closed: each file as its last sync before the cut left it.
    void restore() {
        std::lock_guard guard(lock_);
        for (const auto& [path, image] : images_) {
            if (path.size() > 4 && path.compare(path.size() - 4, 4, "-shm") == 0) {
                std::remove(path.c_str());
                continue;
            }
            if (!image.exists) {
                std::remove(path.c_str());
                continue;
            }
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(image.durable.data(), static_cast<std::streamsize>(image.durable.size()));
        }
        images_.clear();
        cut_ = false;
        countDown_ = 0;
    }

private:
    struct Change {
        sqlite3_int64 offset;
        std::string bytes; // a write; empty with truncate set: a truncation to offset
        bool truncate = false;
    };
    struct Image {
        bool exists = false; // durable on disk (synced once, or there before we saw it)
        std::string durable;
        std::vector<Change> pending;
    };
    struct File {
        sqlite3_file base;
        PowerCutVfs* owner;
        sqlite3_file* real;
        std::string path;
        bool database;
    };

    static PowerCutVfs& Self(sqlite3_vfs* v) { return *static_cast<PowerCutVfs*>(v->pAppData); }
    static File& Of(sqlite3_file* f) { return *reinterpret_cast<File*>(f); }

    static std::string ReadWhole(const std::string& path, bool* exists) {
        std::ifstream in(path, std::ios::binary);
        *exists = in.good();
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    static int Open(sqlite3_vfs* v, const char* name, sqlite3_file* f, int flags, int* outFlags) {
        PowerCutVfs& self = Self(v);
        File& file = Of(f);
        std::memset(&file, 0, sizeof(File));
        if (self.cut()) return SQLITE_IOERR;
        file.real = static_cast<sqlite3_file*>(sqlite3_malloc(self.real_->szOsFile));
        if (!file.real) return SQLITE_NOMEM;
        std::memset(file.real, 0, static_cast<size_t>(self.real_->szOsFile));
        const int rc = self.real_->xOpen(self.real_, name, file.real, flags, outFlags);
        if (rc != SQLITE_OK) {
            sqlite3_free(file.real);
            file.real = nullptr;
            return rc;
        }
        file.owner = &self;
        file.database = (flags & SQLITE_OPEN_MAIN_DB) != 0;
        if (name && !(flags & SQLITE_OPEN_DELETEONCLOSE)) {
            file.path = name;
            std::lock_guard guard(self.lock_);
            if (!self.images_.count(file.path)) {
                Image& image = self.images_[file.path];
                image.durable = ReadWhole(file.path, &image.exists);
                // A file created just now is durable only once synced.
                if (image.durable.empty()) image.exists = false;
            }
        }
        file.base.pMethods = &Methods();
        return SQLITE_OK;
    }

    static int Delete(sqlite3_vfs* v, const char* name, int syncDir) {
        PowerCutVfs& self = Self(v);
        {
            std::lock_guard guard(self.lock_);
            if (self.cut_) return SQLITE_IOERR_DELETE;
            // A deletion counts as durable at once (the engine deletes only what it no
            // longer needs once the rest has been synced).
            self.images_.erase(name);
        }
        return self.real_->xDelete(self.real_, name, syncDir);
    }

    /// Records a change for the file's image; false once the power is gone.
    static bool Note(File& file, Change change) {
        std::lock_guard guard(file.owner->lock_);
        if (file.owner->cut_) return false;
        if (!file.path.empty()) file.owner->images_[file.path].pending.push_back(std::move(change));
        return true;
    }

    static int Sync(sqlite3_file* f, int flags) {
        File& file = Of(f);
        PowerCutVfs& self = *file.owner;
        {
            std::lock_guard guard(self.lock_);
            if (self.cut_) return SQLITE_IOERR_FSYNC;
            if (!self.databaseOnly_ || file.database) {
                ++self.syncs_;
                if (self.countDown_ > 0 && --self.countDown_ == 0) {
                    self.cut_ = true;
                    return SQLITE_IOERR_FSYNC;
                }
            }
        }
        const int rc = file.real->pMethods->xSync(file.real, flags);
        if (rc != SQLITE_OK || file.path.empty()) return rc;
        std::lock_guard guard(self.lock_);
        if (self.cut_) return SQLITE_IOERR_FSYNC;
        Image& image = self.images_[file.path];
        for (const Change& c : image.pending) {
            const auto at = static_cast<size_t>(c.offset);
            if (c.truncate) {
                if (image.durable.size() > at) image.durable.resize(at);
                continue;
            }
            if (image.durable.size() < at + c.bytes.size())
                image.durable.resize(at + c.bytes.size());
            std::memcpy(image.durable.data() + at, c.bytes.data(), c.bytes.size());
        }
        image.pending.clear();
        image.exists = true;
        return rc;
    }

    static const sqlite3_io_methods& Methods() {
        static const sqlite3_io_methods methods = [] {
            sqlite3_io_methods m{};
            m.iVersion = 2;
            m.xClose = [](sqlite3_file* f) {
                File& file = Of(f);
                const int rc =
                    file.real->pMethods ? file.real->pMethods->xClose(file.real) : SQLITE_OK;
                sqlite3_free(file.real);
                file.real = nullptr;
                return rc;
            };
            m.xRead = [](sqlite3_file* f, void* out, int n, sqlite3_int64 at) {
                File& file = Of(f);
                if (file.owner->cut()) return SQLITE_IOERR_READ;
                return file.real->pMethods->xRead(file.real, out, n, at);
            };
            m.xWrite = [](sqlite3_file* f, const void* data, int n, sqlite3_int64 at) {
                File& file = Of(f);
                if (!Note(file, {at, std::string(static_cast<const char*>(data),
                                                 static_cast<size_t>(n))}))
                    return SQLITE_IOERR_WRITE;
                return file.real->pMethods->xWrite(file.real, data, n, at);
            };
            m.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) {
                File& file = Of(f);
                if (!Note(file, {size, std::string(), true})) return SQLITE_IOERR_TRUNCATE;
                return file.real->pMethods->xTruncate(file.real, size);
            };
            m.xSync = &Sync;
            m.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) {
                File& file = Of(f);
                return file.real->pMethods->xFileSize(file.real, size);
            };
            m.xLock = [](sqlite3_file* f, int level) {
                return Of(f).real->pMethods->xLock(Of(f).real, level);
            };
            m.xUnlock = [](sqlite3_file* f, int level) {
                return Of(f).real->pMethods->xUnlock(Of(f).real, level);
            };
            m.xCheckReservedLock = [](sqlite3_file* f, int* out) {
                return Of(f).real->pMethods->xCheckReservedLock(Of(f).real, out);
            };
            m.xFileControl = [](sqlite3_file* f, int op, void* arg) {
                return Of(f).real->pMethods->xFileControl(Of(f).real, op, arg);
            };
            m.xSectorSize = [](sqlite3_file* f) {
                return Of(f).real->pMethods->xSectorSize(Of(f).real);
            };
            m.xDeviceCharacteristics = [](sqlite3_file* f) {
                return Of(f).real->pMethods->xDeviceCharacteristics(Of(f).real);
            };
            // The WAL index lives in shared memory; it is rebuilt from the log after a cut.
            m.xShmMap = [](sqlite3_file* f, int page, int size, int extend, void volatile** out) {
                return Of(f).real->pMethods->xShmMap(Of(f).real, page, size, extend, out);
            };
            m.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
                return Of(f).real->pMethods->xShmLock(Of(f).real, offset, n, flags);
            };
            m.xShmBarrier = [](sqlite3_file* f) { Of(f).real->pMethods->xShmBarrier(Of(f).real); };
            m.xShmUnmap = [](sqlite3_file* f, int deleteFlag) {
                return Of(f).real->pMethods->xShmUnmap(Of(f).real, deleteFlag);
            };
            return m;
        }();
        return methods;
    }

    sqlite3_vfs* real_ = nullptr;
    sqlite3_vfs vfs_{};
    mutable std::mutex lock_;
    std::map<std::string, Image> images_;
    int countDown_ = 0;
    bool databaseOnly_ = false;
    bool cut_ = false;
    int syncs_ = 0;
};

} // namespace fleet::host::test
