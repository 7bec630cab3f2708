/*
 * Folds plates into the compared form, lists the same replacements for the schema to mirror, and
 * finds a vehicle by matching the folded key against the indexed key column.
 */
#include "PlateKey.h"

#include "StatementRunner.h"

namespace fleet::db {

namespace {

// Dropped from a plate: dots, middle dots, blanks.
constexpr char16_t kSeparators[] = u".- \u00B7\u2022\u2027\u30FB\u3000\u3002\uFF65";

/// A full-width ASCII character (U+FF01 to U+FF5E) as its ASCII one; others as they are.
QChar Narrow(QChar ch) {
    const char16_t u = ch.unicode();
    // Subtracting 0xFEE0 maps the full-width range onto ASCII 0x21 to 0x7E; for example U+FF21
    // becomes 0x41, 'A'.
    return u >= 0xFF01 && u <= 0xFF5E ? QChar(char16_t(u - 0xFEE0)) : ch;
}

bool IsSeparator(QChar ch) {
    return QStringView(kSeparators).contains(ch);
}

} // namespace

QString PlateKey(const QString& plate) {
    QString key;
    key.reserve(plate.size());
    for (QChar ch : plate) {
        ch = Narrow(ch);
        // Narrowing comes first, so a full-width full stop U+FF0E becomes '.' and is dropped.
        if (IsSeparator(ch)) continue;
        key += ch.unicode() < 0x80 ? ch.toUpper() : ch;
    }
    return key;
}

std::vector<PlateFold> PlateFolds() {
    std::vector<PlateFold> folds;
    for (char16_t u = 0xFF01; u <= 0xFF5E; ++u) {
        const QChar narrow = Narrow(QChar(u));
        // A full-width character whose narrow form is a separator folds to empty, as PlateKey
        // drops it.
        folds.push_back({QChar(u), IsSeparator(narrow) ? QString() : QString(narrow)});
    }
    for (QChar separator : QStringView(kSeparators))
        folds.push_back({separator, QString()});
    return folds;
}

std::optional<QString> VehicleByPlate(Database& db, const QString& plate, const QString& except) {
    Statement st(db, QStringLiteral("SELECT CLCode FROM TCar WHERE %1 = :K AND CLCode <> :C "
                                    "ORDER BY CLCode")
                         .arg(QLatin1String(kPlateKeyColumn)));
    st.bind(QStringLiteral("K"), PlateKey(plate));
    st.bind(QStringLiteral("C"), except);
    const ResultSet rows = st.open();
    // With several matches, the ORDER BY makes the lowest CLCode the answer.
    if (rows.isEmpty()) return std::nullopt;
    return rows.value(0, 0).toString();
}

} // namespace fleet::db
