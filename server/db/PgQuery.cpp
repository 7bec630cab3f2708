/*
 * Runs statements on PostgreSQL through libpq and reads their answers one row at a time. PgQuery
 * sends its statement in single-row mode and registers itself as the connection's reader in
 * db.pgReading_. Only one answer can stream at a time, so a new PgQuery or PgExec first makes the
 * current reader buffer the rest of its results in memory. PgRow wraps the current one-row result,
 * classifies each column once from its engine type, and converts values the way the Qt driver did.
 * Failures become DbError, or LimitError when the engine cancelled the statement for its time
 * limit, and COPY answers are ended and refused.
 */
#include "PgQuery.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <libpq-fe.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace fleet::db {

namespace {

// The type identifiers of the engine's catalogue that the reading tells apart.
enum Oid_ : Oid {
    kBool = 16,
    kBytea = 17,
    kInt8 = 20,
    kInt2 = 21,
    kInt4 = 23,
    kRegproc = 24,
    kXid = 28,
    kCid = 29,
    kFloat4 = 700,
    kFloat8 = 701,
    kAbstime = 702,
    kReltime = 703,
    kDate = 1082,
    kTime = 1083,
    kTimestamp = 1114,
    kTimestampTz = 1184,
    kTimeTz = 1266,
    kNumeric = 1700,
    kVoid = 2278, // the Qt driver's "oid"
};

/// The type the Qt driver gives a column of that engine type.
QMetaType QtType(Oid type) {
    // Any type not listed here reads as QString.
    switch (type) {
    case kBool:
        return QMetaType(QMetaType::Bool);
    case kInt8:
        return QMetaType(QMetaType::LongLong);
    case kInt2:
    case kInt4:
    case kVoid:
    case kRegproc:
    case kXid:
    case kCid:
        return QMetaType(QMetaType::Int);
    case kNumeric:
    case kFloat4:
    case kFloat8:
        return QMetaType(QMetaType::Double);
    case kAbstime:
    case kReltime:
    case kDate:
        return QMetaType(QMetaType::QDate);
    case kTime:
    case kTimeTz:
        return QMetaType(QMetaType::QTime);
    case kTimestamp:
    case kTimestampTz:
        return QMetaType(QMetaType::QDateTime);
    case kBytea:
        return QMetaType(QMetaType::QByteArray);
    default:
        return QMetaType(QMetaType::QString);
    }
}

// The caller keeps from + count within the text, because nothing here checks the bounds.
bool Digits(std::string_view text, std::size_t from, std::size_t count) {
    for (std::size_t i = from; i < from + count; ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}

/// "YYYY-MM-DD", as the ISO date style writes a date of the common era.
bool IsPlainDate(std::string_view text) {
    return text.size() == 10 && Digits(text, 0, 4) && text[4] == '-' && Digits(text, 5, 2) &&
           text[7] == '-' && Digits(text, 8, 2);
}

/// "YYYY-MM-DD HH:MM:SS" with an optional fraction of a second, no zone.
bool IsPlainDateTime(std::string_view text) {
    // The length of at least 19 is checked first, so every index used after it is in range.
    if (text.size() < 19 || !IsPlainDate(text.substr(0, 10)) || text[10] != ' ' ||
        !Digits(text, 11, 2) || text[13] != ':' || !Digits(text, 14, 2) || text[16] != ':' ||
        !Digits(text, 17, 2))
        return false;
    if (text.size() == 19) return true;
    // A dot needs at least one digit after it, so a text ending in '.' is refused.
    return text[19] == '.' && text.size() > 20 && Digits(text, 20, text.size() - 20);
}

QString Message(PGconn* link, const PGresult* result) {
    // Without a result, the connection's own last message is used.
    QString text = QString::fromUtf8(result ? PQresultErrorMessage(result) : PQerrorMessage(link));
    if (result) {
        // As the Qt driver said it: the text, then the state code.
        const char* state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
        if (state) text += QStringLiteral("(%1)").arg(QString::fromLatin1(state));
    }
    text = text.trimmed();
    return text.isEmpty() ? QStringLiteral("database error") : text;
}

[[noreturn]] void Throw(Database& db, PGconn* link, const PGresult* result) {
    // throwIfStopped runs first. If it throws, its error replaces the one below.
    db.throwIfStopped();
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    // query_canceled: the statement_timeout (a departed client was caught above).
    if (state && qstrcmp(state, "57014") == 0)
        throw LimitError(QStringLiteral("the statement ran longer than its time budget and was "
                                        "stopped (%1)")
                             .arg(Message(link, result)));
    throw DbError(Message(link, result));
}

PGconn* Link(Database& db) {
    PGconn* link = db.pgHandle();
    if (!link) throw DbError(QStringLiteral("the database connection is closed"));
    return link;
}

/// Ends a COPY the statement started: the connection cannot go on otherwise.
void EndCopy(PGconn* link, ExecStatusType status) {
    if (status == PGRES_COPY_IN) {
        // The error text makes the engine fail the copy-in, which leaves the connection usable.
        PQputCopyEnd(link, "COPY is not served here");
    } else if (status == PGRES_COPY_OUT) {
        char* buffer = nullptr;
        // Frees each row of an outgoing copy. The loop ends at -1 (done) or -2 (error).
        while (PQgetCopyData(link, &buffer, 0) > 0)
            PQfreemem(buffer);
    }
}

} // namespace

// ---- one row ----

class PgRow final : public ResultRow {
public:
    // Called with each new one-row result. The column types are read only from the first, because
    // every result of one answer has the same columns. It must run before size, kind or value.
    void reset(const PGresult* result) {
        result_ = result;
        if (types_.empty()) {
            const int count = PQnfields(result);
            for (int c = 0; c < count; ++c) {
                types_.push_back(PQftype(result, c));
                kinds_.push_back(KindOfType(types_.back()));
            }
        }
    }

    int size() const override { return int(types_.size()); }

    Kind kind(int column) const override {
        // Checked before the kind, because a null value has no text to inspect.
        if (PQgetisnull(result_, 0, column)) return Kind::Null;
        // Decided once per column; only a number, a date or a date-time is looked at.
        switch (const Kind kind = kinds_[std::size_t(column)]) {
        case Kind::Real: {
            // A number, or NaN / Infinity / -Infinity, which take the general way.
            const char* value = PQgetvalue(result_, 0, column);
            // Looks past a leading minus. '-3.5' shows '3' and stays Real, while '-Infinity' shows
            // 'I' and becomes Other.
            const char first = value[0] == '-' ? value[1] : value[0];
            return first >= '0' && first <= '9' ? Kind::Real : Kind::Other;
        }
        case Kind::Date:
            return IsPlainDate(raw(column)) ? Kind::Date : Kind::Other;
        case Kind::DateTime:
            return IsPlainDateTime(raw(column)) ? Kind::DateTime : Kind::Other;
        default:
            return kind;
        }
    }

    std::int64_t integer(int column) const override {
        const std::string_view value = raw(column);
        std::int64_t n = 0;
        // from_chars leaves n at 0 when the text does not start with a number, and no error is
        // raised.
        std::from_chars(value.data(), value.data() + value.size(), n);
        return n;
    }

    double real(int column) const override {
        const std::string_view value = raw(column);
        double d = 0;
        // As with integer, text that does not parse gives 0.
        std::from_chars(value.data(), value.data() + value.size(), d);
        return d;
    }

    // A timestamp such as 'YYYY-MM-DD HH:MM:SS.ffffff' is cut to its first 19 characters. A
    // timestamptz keeps its fraction and its zone.
    std::string_view text(int column) const override {
        const std::string_view value = raw(column);
        // A date-time's fraction of a second is not shown.
        return types_[std::size_t(column)] == kTimestamp ? value.substr(0, 19) : value;
    }

    QVariant value(int column) const override {
        const Oid oid = types_[std::size_t(column)];
        const QMetaType type = QtType(oid);
        // A null keeps the column's type, so a caller can still tell what the column holds.
        if (PQgetisnull(result_, 0, column)) return QVariant(type, nullptr);
        const char* value = PQgetvalue(result_, 0, column);
        switch (type.id()) {
        case QMetaType::Bool:
            // The engine writes a boolean as 't' or 'f'.
            return QVariant(value[0] == 't');
        case QMetaType::QString:
            return QString::fromUtf8(value);
        case QMetaType::LongLong:
            // A text with a leading minus parses as signed. Any other text parses as unsigned, so
            // the variant holds qlonglong or qulonglong.
            if (value[0] == '-') return QByteArray::fromRawData(value, qstrlen(value)).toLongLong();
            return QByteArray::fromRawData(value, qstrlen(value)).toULongLong();
        case QMetaType::Int:
            // atoi gives 0 for text that is not a number.
            return std::atoi(value);
        case QMetaType::Double: {
            bool ok = false;
            double d = QByteArray::fromRawData(value, qstrlen(value)).toDouble(&ok);
            if (!ok) {
                if (qstricmp(value, "NaN") == 0)
                    d = std::numeric_limits<double>::quiet_NaN();
                else if (qstricmp(value, "Infinity") == 0)
                    d = std::numeric_limits<double>::infinity();
                else if (qstricmp(value, "-Infinity") == 0)
                    d = -std::numeric_limits<double>::infinity();
                else
                    return QVariant();
            }
            return d;
        }
        case QMetaType::QDate:
            return QVariant(QDate::fromString(QString::fromLatin1(value), Qt::ISODate));
        case QMetaType::QTime:
            return QVariant(QTime::fromString(QString::fromLatin1(value), Qt::ISODate));
        case QMetaType::QDateTime: {
            // As the Qt 6.4 driver reads it: a zone "+08" made "+08:00", then local time.
            QString text = QString::fromLatin1(value);
            // Text too short to hold a date gives an invalid date-time.
            if (text.size() < 10) return QVariant(QDateTime());
            // The third character from the end is the sign only for a bare hour zone. '…:30+08'
            // becomes '…:30+08:00', while '…+08:00' has ':' there and is left as it is.
            const QChar sign = text[text.size() - 3];
            if (sign == u'-' || sign == u'+') text += QStringLiteral(":00");
            return QVariant(QDateTime::fromString(text, Qt::ISODate).toLocalTime());
        }
        case QMetaType::QByteArray: {
            size_t length = 0;
            // Turns the engine's escaped text form into raw bytes. The buffer libpq allocates is
            // copied, then freed.
            unsigned char* bytes =
                PQunescapeBytea(reinterpret_cast<const unsigned char*>(value), &length);
            QByteArray result(reinterpret_cast<const char*>(bytes), qsizetype(length));
            PQfreemem(bytes);
            return result;
        }
        default:
            return QVariant();
        }
    }

    // Used by PgQuery::columns, with the same mapping that value uses.
    QMetaType columnType(int column) const { return QtType(types_[std::size_t(column)]); }

private:
    /// What a value of the engine type is when it is not null (Real, Date and DateTime
    /// still to be looked at).
    static Kind KindOfType(Oid type) {
        switch (type) {
        case kInt2:
        case kInt4:
        case kInt8:
            return Kind::Integer;
        case kFloat4:
        case kFloat8:
        case kNumeric:
            return Kind::Real;
        case kDate:
            return Kind::Date;
        case kTimestamp:
            return Kind::DateTime;
        default:
            // Other types that read as text are Text. Types such as bool, bytea, time and
            // timestamptz (unlike timestamp) are Other.
            return QtType(type).id() == QMetaType::QString ? Kind::Text : Kind::Other;
        }
    }

    std::string_view raw(int column) const {
        // The length comes from PQgetlength, so the view is exact without scanning for a
        // terminator.
        return {PQgetvalue(result_, 0, column), std::size_t(PQgetlength(result_, 0, column))};
    }

    const PGresult* result_ = nullptr;
    std::vector<Oid> types_;
    std::vector<Kind> kinds_;
};

// ---- the query ----

void PgQuery::ResultFree::operator()(pg_result* result) const {
    PQclear(result);
}

// libpq serves one answer at a time. A query still streaming on this connection is therefore made
// to pull the rest of its answer into memory first.
PgQuery::PgQuery(Database& db, const QByteArray& sql) : db_(db), row_(std::make_unique<PgRow>()) {
    PGconn* link = Link(db_);
    if (db_.pgReading_) db_.pgReading_->buffer();
    if (!PQsendQuery(link, sql.constData())) Throw(db_, link, nullptr);
    // Set before take, so that take reads from the connection. On failure, abandon in the catch
    // releases it again.
    ownsLink_ = true;
    db_.pgReading_ = this;
    // Rows one at a time; the rest of a large answer waits in the engine.
    PQsetSingleRowMode(link);
    try {
        current_ = take();
        if (!current_) throw DbError(QStringLiteral("the statement gave no result"));
        check(current_);
    } catch (...) {
        // Cancels, drains and releases the connection, so that a failed constructor leaves it
        // ready for the next statement.
        abandon();
        throw;
    }
    const ExecStatusType status = PQresultStatus(current_.get());
    // A select answers first with a one-row result, or with TUPLES_OK alone when it has no rows.
    // Any other status is a command, which is complete at once.
    select_ = status == PGRES_SINGLE_TUPLE || status == PGRES_TUPLES_OK;
    complete_ = status != PGRES_SINGLE_TUPLE;
    if (select_) {
        row_->reset(current_.get());
        // The first row is already in current_. started_ lets the first next() hand it out without
        // reading.
        started_ = status == PGRES_SINGLE_TUPLE;
    } else {
        const char* tuples = PQcmdTuples(current_.get());
        // PQcmdTuples gives an empty text for commands without a count, which atoi turns into 0.
        affected_ = tuples ? std::atoi(tuples) : 0;
    }
}

PgQuery::~PgQuery() {
    // An unfinished answer is cancelled and drained, so the connection is free for the next
    // statement.
    abandon();
}

std::vector<Column> PgQuery::columns() const {
    std::vector<Column> columns;
    // The columns come from the current result, so they are available even when the select had no
    // rows.
    if (!select_) return columns;
    const int count = PQnfields(current_.get());
    for (int c = 0; c < count; ++c)
        columns.push_back({QString::fromUtf8(PQfname(current_.get(), c)), row_->columnType(c)});
    return columns;
}

bool PgQuery::next() {
    if (!select_) return false;
    if (started_) {
        started_ = false;
        return true;
    }
    // After the final TUPLES_OK result there is nothing more to read.
    if (PQresultStatus(current_.get()) != PGRES_SINGLE_TUPLE) return false;
    Result next = take();
    if (!next) return false;
    check(next);
    // The swap leaves the previous row's result in next, which frees it when it leaves scope.
    std::swap(current_, next);
    row_->reset(current_.get());
    // The last result of a select has no row, only the columns.
    complete_ = PQresultStatus(current_.get()) != PGRES_SINGLE_TUPLE;
    // Answers false on the final result, which holds no row.
    return !complete_;
}

const ResultRow& PgQuery::row() const {
    return *row_;
}

// Reads and checks every remaining result, so an error the engine reports after the rows still
// throws.
void PgQuery::finish() {
    while (Result result = take())
        check(result);
}

// Called when another statement needs the connection. It pulls every pending result into
// buffered_, in order, so this query can still be read afterwards, and then gives the connection
// up.
void PgQuery::buffer() {
    if (!ownsLink_) return;
    PGconn* link = db_.pgHandle();
    // PQgetResult answers null once the whole answer has been read.
    while (PGresult* result = link ? PQgetResult(link) : nullptr) {
        EndCopy(link, PQresultStatus(result));
        buffered_.emplace_back(result);
    }
    release();
}

PgQuery::Result PgQuery::take() {
    // Buffered results come first, which keeps the reading order after buffer().
    if (!buffered_.empty()) {
        Result result = std::move(buffered_.front());
        buffered_.pop_front();
        return result;
    }
    if (!ownsLink_) return nullptr;
    PGconn* link = db_.pgHandle();
    Result result(link ? PQgetResult(link) : nullptr);
    // A null result marks the end of the answer, so the connection is given up.
    if (!result)
        release();
    else
        EndCopy(link, PQresultStatus(result.get()));
    return result;
}

// Success statuses pass. COPY has already been ended by take and is refused here.
void PgQuery::check(const Result& result) {
    switch (PQresultStatus(result.get())) {
    case PGRES_SINGLE_TUPLE:
    case PGRES_TUPLES_OK:
    case PGRES_COMMAND_OK:
    case PGRES_EMPTY_QUERY:
        return;
    case PGRES_COPY_IN:
    case PGRES_COPY_OUT:
        throw DbError(QStringLiteral("COPY to or from the client is not served"));
    // For any error status, the remaining results are drained and dropped before throwing, so the
    // connection is ready for the next statement.
    default:
        // The statement has failed: what follows is only its end.
        complete_ = true;
        buffer();
        buffered_.clear();
        Throw(db_, db_.pgHandle(), result.get());
    }
}

void PgQuery::release() {
    ownsLink_ = false;
    // The reader slot is cleared only if it still points here, because a later query may already
    // hold it.
    if (db_.pgReading_ == this) db_.pgReading_ = nullptr;
}

void PgQuery::abandon() {
    // A query that has already given up the connection only drops its buffered results.
    if (ownsLink_) {
        PGconn* link = db_.pgHandle();
        // Rows left unread (the answer passed its limit, or its reader failed): the engine
        // stops producing them rather than sending them to be dropped.
        if (link && !complete_) {
            if (PGcancel* cancel = PQgetCancel(link)) {
                char error[256];
                // A failed cancel is ignored, because buffer() below still drains whatever the
                // engine sends.
                PQcancel(cancel, error, int(sizeof error));
                PQfreeCancel(cancel);
            }
        }
        buffer();
    }
    buffered_.clear();
}

// Runs a text at once and keeps no rows. A streaming reader is buffered first, COPY states are
// ended, and any status other than command done, rows or empty throws.
void PgExec(Database& db, const QByteArray& sql) {
    PGconn* link = Link(db);
    if (db.pgReading_) db.pgReading_->buffer();
    // For a text of several statements, PQexec returns the last result, and an earlier failure
    // stops the rest.
    const std::unique_ptr<PGresult, void (*)(PGresult*)> result(PQexec(link, sql.constData()),
                                                                PQclear);
    // A null result counts as a fatal error, so Throw reports the connection's own message.
    const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    EndCopy(link, status);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && status != PGRES_EMPTY_QUERY)
        Throw(db, link, result.get());
}

} // namespace fleet::db
