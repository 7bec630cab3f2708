// Arbitrary requests through the operation dispatcher of a signed-in session on a real,
// migrated SQLite database: the first byte picks an operation of the catalogue, the next
// says how the rest is cut into StrList and MS (packed record bytes, or arrays of detail
// rows). Whatever the bytes, the session must answer, not crash or run wild; an error it
// throws is what the host turns into an answer, so it is allowed.

#include "Database.h"
#include "Migrations.h"
#include "OperationCatalogue.h"
#include "UnDBServer.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <memory>

using namespace fleet;

namespace {

struct Session {
    Session() {
        static int argc = 1;
        static char name[] = "fuzz_Dispatcher";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) app = std::make_unique<QCoreApplication>(argc, argv);
        settings.engine = db::Engine::SQLite;
        settings.sqliteFile = dir.filePath(QStringLiteral("fuzz.db"));
        db::Migrate(*db::Database::open(settings));
        server = std::make_unique<ops::TDBServer>(settings);
        server->signIn(QStringLiteral("1000"), 1);
    }
    std::unique_ptr<QCoreApplication> app;
    QTemporaryDir dir;
    db::ConnectionSettings settings;
    std::unique_ptr<ops::TDBServer> server;
};

/// Bytes as detail rows: one element per zero-separated piece.
Variant Rows(const std::uint8_t* data, std::size_t size) {
    VariantArray rows;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= size; ++i)
        if (i == size || data[i] == 0) {
            rows.push_back(Variant(ByteArray(data + start, data + i)));
            start = i + 1;
        }
    return Variant(std::move(rows));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Session session;
    if (size < 2) return 0;
    const auto catalogue = OperationCatalogue();
    const OperationInfo& info = catalogue[data[0] % catalogue.size()];
    // Signing in again or changing passwords would only change who the session is.
    if (info.code == 1) return 0;
    const std::uint8_t shape = data[1];
    data += 2;
    size -= 2;
    const std::size_t cut = size == 0 ? 0 : (shape >> 2) % (size + 1);
    Variant op(info.code);
    Variant list = (shape & 1) ? Rows(data, cut) : Variant(ByteArray(data, data + cut));
    Variant ms =
        (shape & 2) ? Rows(data + cut, size - cut) : Variant(ByteArray(data + cut, data + size));
    try {
        session.server->ExecOperation(op, list, ms);
    } catch (const std::exception&) {
    }
    return 0;
}
