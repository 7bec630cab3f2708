// Client statement texts are rewritten for the engine and cut at their parameters before
// anything runs: no text may crash the rewriting, and cutting at the parameters must be
// exact (the pieces and names put together again give the text back).

#include "Dialect.h"

#include <cstddef>
#include <cstdint>

using namespace fleet::db;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString sql =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    (void)RewriteSql(sql, Engine::SQLite);
    (void)RewriteSql(sql, Engine::PostgreSQL);
    (void)SplitStatements(sql);
    (void)SqlWords(sql);
    (void)ParameterNames(sql);
    const PositionalSql positional = ConvertNamedParameters(sql);
    const ParameterPieces cut = CutParameters(sql);
    if (cut.pieces.size() != cut.names.size() + 1) __builtin_trap();
    if (positional.occurrences != cut.names) __builtin_trap();
    QString again = cut.pieces.front();
    for (qsizetype i = 0; i < cut.names.size(); ++i)
        again += QLatin1Char(':') + cut.names.at(i) + cut.pieces.at(i + 1);
    if (again != sql) __builtin_trap();
    if (ReplaceParameters(sql, [](const QString& name) { return QLatin1Char(':') + name; }) != sql)
        __builtin_trap();
    return 0;
}
