#pragma once
// A signed-in session (SessionFixture.h) with short forms for the master-data tests: record
// writes from field lists, list calls, dictionary entries and direct inserts.

#include "SessionFixture.h"

#include "StatementRunner.h"
#include "UnSetData.h"

#include <string>
#include <utility>
#include <vector>

namespace fleet::ops::test {

using db::test::S;

class MasterDataTest : public SessionTest {
protected:
    using Fields = std::vector<std::pair<std::string, Variant>>;

    /// One record write: the fields set by name on a zeroed record, `ms` as the third argument.
    Answer write(int op, const RecordLayout& layout, const Fields& fields, Variant ms = Variant()) {
        Record rec(layout);
        for (const auto& [name, value] : fields)
            rec.setValue(name, value);
        Variant packed;
        RecordToVariant(rec, packed);
        return call(Variant(op), packed, std::move(ms));
    }
    /// A write that must succeed; answers the key.
    QString saved(int op, const RecordLayout& layout, const Fields& fields,
                  Variant ms = Variant()) {
        Answer a = write(op, layout, fields, std::move(ms));
        EXPECT_NE(a.OpZT.toText(), "-1") << a.MS.toText();
        return QString::fromStdString(a.StrList.toText());
    }
    /// True when the answer is a refusal whose message holds `part`.
    static ::testing::AssertionResult Refused(const Answer& a, const QString& part) {
        const QString message = QString::fromStdString(a.MS.toText());
        if (a.OpZT.toText() == "-1" && message.contains(part)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "status " << a.OpZT.toText() << ", message "
                                             << a.MS.toText() << ", wanted " << part.toStdString();
    }

    /// A list call on the session's connection, so that its signed-in user counts.
    db::ResultSet select(const QString& callForm) {
        return db::Statement(session().database(), callForm).open();
    }
    /// One column of a list, in the list's order.
    QStringList column(const QString& callForm, QStringView name) {
        const db::ResultSet rows = select(callForm);
        QStringList out;
        for (int r = 0; r < rows.rowCount(); ++r)
            out << rows.value(r, name).toString();
        return out;
    }
    void sql(const QString& text) { db().execRaw(text); }

    /// A dictionary entry added through operation 10; answers its code.
    QString entry(const char* category, const QString& name) {
        return saved(10, TCodeRec,
                     {{"OPZT", 1}, {"LB", category}, {"ZDMC", name.toStdString()}, {"ZJM", "ZJM"}});
    }
};

/// Record fields take UTF-8 texts.
inline std::string T(const QString& s) {
    return s.toStdString();
}

inline Variant Bytes(std::string_view content) {
    return Variant(ByteArray(content.begin(), content.end()));
}

} // namespace fleet::ops::test
