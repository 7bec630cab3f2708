// Statement texts from clients are first parsed as the call form of a registered procedure
// ("prName 'a',2,-1.5" or "prName :A, :B"): no text may crash the parser, and what it
// accepts names a procedure and has no empty parameter name.

#include "StatementRunner.h"

#include <cstddef>
#include <cstdint>

using namespace fleet::db;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::optional<CallForm> call = ParseCallForm(text);
    if (!call) return 0;
    if (call->procedure.isEmpty()) __builtin_trap();
    for (const CallArgument& argument : call->arguments)
        if (argument.isParameter() && argument.name.trimmed().isEmpty()) __builtin_trap();
    return 0;
}
