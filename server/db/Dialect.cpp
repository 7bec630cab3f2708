/*
 * Turns SQL text written in a SQL Server style into text that SQLite or PostgreSQL accepts, and
 * takes such text apart by statements, parameters and words. A hand-written tokenizer cuts the
 * text into words, numbers, literals, quoted identifiers, `:Name` parameters, blanks with
 * comments, and punctuation. Every public function works on that token list, so quotes and
 * comments are never mistaken for code. RewriteSql walks the tokens once, tracking parenthesis
 * depth and where a statement starts, and edits as it goes. EnsureCollation creates the `ci`
 * collation that CaseInsensitiveTextType names on PostgreSQL.
 */
#include "Dialect.h"

#include <QSqlError>
#include <QSqlQuery>

#include <vector>

namespace fleet::db {

namespace {

// Every character of the input lands in exactly one token, and each token keeps its source text
// (`::` included). Join of the tokens therefore gives back the input unchanged, which is why the
// rewriters can copy untouched tokens through.
enum class Tok {
    Word,    // identifier or keyword (any non-ASCII letter counts as a word character)
    Number,  // 12, 3.5
    Literal, // '...' with '' escapes
    Quoted,  // "..." identifier
    Param,   // :Name
    Space,   // blanks and comments
    Punct,   // one character, or '::'
};

struct Token {
    Tok kind;
    QString text;
};

// Any code point above 127 starts a word, so non-ASCII identifiers stay one token whether or not
// Qt classes the character as a letter.
bool IsWordStart(QChar c) {
    return c.isLetter() || c == QLatin1Char('_') || c.unicode() > 127;
}
// '$', '#' and '@' only continue a word. "a#b" is one word, but "@x" is the punctuation '@'
// followed by the word "x".
bool IsWordChar(QChar c) {
    return IsWordStart(c) || c.isDigit() || c == QLatin1Char('$') || c == QLatin1Char('#') ||
           c == QLatin1Char('@');
}

std::vector<Token> Tokenize(const QString& s) {
    std::vector<Token> out;
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = s[i];
        const qsizetype start = i;
        if (c.isSpace()) {
            while (i < n && s[i].isSpace())
                ++i;
            out.push_back({Tok::Space, s.mid(start, i - start)});
        } else if (c == QLatin1Char('-') && i + 1 < n && s[i + 1] == QLatin1Char('-')) {
            // Stops before the newline, so the newline goes into the next Space token.
            while (i < n && s[i] != QLatin1Char('\n'))
                ++i;
            out.push_back({Tok::Space, s.mid(start, i - start)});
        } else if (c == QLatin1Char('/') && i + 1 < n && s[i + 1] == QLatin1Char('*')) {
            i += 2;
            while (i < n &&
                   !(s[i] == QLatin1Char('*') && i + 1 < n && s[i + 1] == QLatin1Char('/')))
                ++i;
            // An unterminated comment ends at `i == n`, and qMin keeps `i` from passing the end.
            i = qMin(n, i + 2);
            out.push_back({Tok::Space, s.mid(start, i - start)});
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A doubled quote inside is an escaped quote; an unterminated one runs to the end.
            ++i;
            // For example, 'it''s' stays one Literal; an unterminated quote swallows the rest of
            // the text.
            while (i < n) {
                if (s[i] == c) {
                    if (i + 1 < n && s[i + 1] == c) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            out.push_back(
                {c == QLatin1Char('\'') ? Tok::Literal : Tok::Quoted, s.mid(start, i - start)});
        } else if (c == QLatin1Char(':')) {
            if (i + 1 < n && s[i + 1] == QLatin1Char(':')) {
                i += 2;
                out.push_back({Tok::Punct, QStringLiteral("::")});
            } else if (i + 1 < n && IsWordStart(s[i + 1])) {
                ++i;
                // A parameter name takes letters, '_', non-ASCII characters and digits, but not
                // '$', '#' or '@'. So ":a$b" is the parameter ":a", then '$', then the word "b".
                while (i < n && (IsWordStart(s[i]) || s[i].isDigit()))
                    ++i;
                out.push_back({Tok::Param, s.mid(start, i - start)});
            } else {
                ++i;
                out.push_back({Tok::Punct, QString(c)});
            }
        } else if (c.isDigit()) {
            // Dots are taken freely, so "1.2.3" is one Number, and "12abc" is Number "12" then
            // Word "abc".
            while (i < n && (s[i].isDigit() || s[i] == QLatin1Char('.')))
                ++i;
            out.push_back({Tok::Number, s.mid(start, i - start)});
        } else if (IsWordStart(c)) {
            while (i < n && IsWordChar(s[i]))
                ++i;
            out.push_back({Tok::Word, s.mid(start, i - start)});
        } else {
            ++i;
            out.push_back({Tok::Punct, QString(c)});
        }
    }
    return out;
}

QString Join(const std::vector<Token>& tokens) {
    QString out;
    for (const Token& t : tokens)
        out += t.text;
    return out;
}

bool IsPunct(const Token& t, char c) {
    return t.kind == Tok::Punct && t.text.size() == 1 && t.text[0] == QLatin1Char(c);
}
/// `keyword` is lower-case ASCII.
bool IsWord(const Token& t, const char* keyword) {
    // Only A–Z are folded, and `keyword` is not folded, so a keyword with a capital letter never
    // matches.
    if (t.kind != Tok::Word || t.text.size() != qsizetype(qstrlen(keyword))) return false;
    for (qsizetype i = 0; i < t.text.size(); ++i) {
        char16_t a = t.text[i].unicode();
        if (a >= u'A' && a <= u'Z') a = char16_t(a + 32);
        if (a != char16_t(keyword[i])) return false;
    }
    return true;
}

/// Index of the next token that is not blank, or tokens.size().
size_t NextSignificant(const std::vector<Token>& t, size_t i) {
    // Comments are Space tokens too, so they are skipped like blanks.
    while (i < t.size() && t[i].kind == Tok::Space)
        ++i;
    return i;
}

/// Index just after the parenthesis group starting at `open` (which holds '(').
size_t SkipGroup(const std::vector<Token>& t, size_t open) {
    // Parentheses inside literals or quoted names are part of those tokens and are not counted.
    // Unbalanced input returns `t.size()`. For example, with `open` on the first '(' of "(a(b))c",
    // the result is the index of "c".
    int depth = 0;
    for (size_t i = open; i < t.size(); ++i) {
        if (IsPunct(t[i], '(')) ++depth;
        if (IsPunct(t[i], ')') && --depth == 0) return i + 1;
    }
    return t.size();
}

/// Index just after the first primary expression starting at or after `i`: a literal,
/// parameter, number, parenthesised group, or a dotted name with an optional call.
size_t SkipPrimary(const std::vector<Token>& t, size_t i) {
    i = NextSignificant(t, i);
    if (i >= t.size()) return i;
    const Token& tok = t[i];
    if (tok.kind == Tok::Literal || tok.kind == Tok::Param || tok.kind == Tok::Number) return i + 1;
    if (tok.kind == Tok::Word &&
        (tok.text == QLatin1String("N") || tok.text == QLatin1String("n")) && i + 1 < t.size() &&
        t[i + 1].kind == Tok::Literal)
        return i + 2;
    // '?' is a positional placeholder and counts as a whole primary.
    if (IsPunct(tok, '?')) return i + 1;
    if (IsPunct(tok, '(')) return SkipGroup(t, i);
    // For example, `a . "b".f(x)` is skipped up to just after the ')' of the call, with blanks
    // allowed around the dots.
    if (tok.kind == Tok::Word || tok.kind == Tok::Quoted) {
        size_t end = i + 1;
        for (;;) {
            size_t dot = NextSignificant(t, end);
            if (dot < t.size() && IsPunct(t[dot], '.')) {
                size_t next = NextSignificant(t, dot + 1);
                if (next < t.size() && (t[next].kind == Tok::Word || t[next].kind == Tok::Quoted)) {
                    end = next + 1;
                    continue;
                }
            }
            break;
        }
        size_t open = NextSignificant(t, end);
        if (open < t.size() && IsPunct(t[open], '(')) return SkipGroup(t, open);
        return end;
    }
    // Any other token (an operator, a keyword) counts as a primary of one token.
    return i + 1;
}

bool IsVerb(const Token& t) {
    return IsWord(t, "delete") || IsWord(t, "update") || IsWord(t, "insert");
}

/// Words after which delete/update/insert belong to the same statement (DDL, upserts,
/// locking clauses, privilege lists, triggers).
bool KeepsStatement(const Token& previous) {
    static const char* const words[] = {"on",    "do",      "for",     "before", "after",
                                        "of",    "or",      "instead", "grant",  "revoke",
                                        "begin", "explain", "then",    "else"};
    // A verb right after ',', '(' or ';' stays in place, as in "grant select, insert".
    if (previous.kind == Tok::Punct)
        return previous.text == QLatin1String(",") || previous.text == QLatin1String("(") ||
               previous.text == QLatin1String(";");
    for (const char* w : words)
        if (IsWord(previous, w)) return true;
    return false;
}

} // namespace

// Only A–Z are lowered: "ÄB" becomes "Äb".
QString LowerAscii(QStringView text) {
    QString out = text.toString();
    for (QChar& c : out)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) c = QChar(c.unicode() + 32);
    return out;
}

// Both sides are folded, but only for A–Z, so accented letters must match exactly.
bool SameWord(QStringView word, QStringView keyword) {
    if (word.size() != keyword.size()) return false;
    for (qsizetype i = 0; i < word.size(); ++i) {
        char16_t a = word[i].unicode(), b = keyword[i].unicode();
        if (a >= u'A' && a <= u'Z') a = char16_t(a + 32);
        if (b >= u'A' && b <= u'Z') b = char16_t(b + 32);
        if (a != b) return false;
    }
    return true;
}

QString RewriteSql(const QString& sql, Engine engine) {
    const std::vector<Token> in = Tokenize(sql);
    std::vector<Token> out;
    out.reserve(in.size() + 8);

    // Only verbs at depth 0 can start a new statement; a DELETE inside parentheses never splits.
    int depth = 0;
    bool statementStart = true;       // no significant token yet in this statement
    bool withPending = false;         // statement began with WITH and its main verb is still ahead
    bool deleteNeedsFrom = false;     // the statement's first word was DELETE; FROM not yet seen
    // Points into `in`, which is never modified, so the pointer stays valid. Skipped tokens leave
    // it unchanged.
    const Token* previous = nullptr;  // last significant token emitted
    std::vector<size_t> collateAfter; // positions in `in` after which to add the collation

    for (size_t i = 0; i < in.size(); ++i) {
        const Token& t = in[i];
        if (t.kind == Tok::Space) {
            out.push_back(t);
            continue;
        }
        // The owner prefix: "dbo." before a name (not "x.dbo.").
        if (IsWord(t, "dbo") && i + 1 < in.size() && IsPunct(in[i + 1], '.') &&
            !(previous && IsPunct(*previous, '.'))) {
            // Drops the '.' as well, so "from dbo.T" becomes "from T". A "dbo" that comes after a
            // dot is kept, so "x.dbo.T" is unchanged.
            ++i;
            continue;
        }
        // N'text' is SQL Server's Unicode literal; both engines take the plain form.
        if (t.kind == Tok::Word && (t.text == QLatin1String("N") || t.text == QLatin1String("n")) &&
            i + 1 < in.size() && in[i + 1].kind == Tok::Literal)
            continue;

        if (IsPunct(t, '(')) ++depth;
        if (IsPunct(t, ')')) depth = qMax(0, depth - 1);

        // For example, "update t set a = 1 delete from u" becomes "update t set a = 1 ; delete
        // from u". No split is made after "on", "do", "after" and the like (upserts, triggers), or
        // before the main verb of a WITH statement, whose previous token is the ')' of the CTE.
        if (depth == 0 && IsVerb(t) && !statementStart && !withPending &&
            !(previous && KeepsStatement(*previous))) {
            // A batch written without separators: the next statement starts here.
            out.push_back({Tok::Punct, QStringLiteral(";")});
            out.push_back({Tok::Space, QStringLiteral(" ")});
            statementStart = true;
        }
        // This runs after the split test, so the main verb after a WITH clause is emitted without
        // a ';' before it.
        if (depth == 0 && withPending && (IsVerb(t) || IsWord(t, "select") || IsWord(t, "values")))
            withPending = false;

        Token emitted = t;
        // The first significant token of a statement, including one just started by an inserted
        // ';', decides whether WITH or DELETE handling applies.
        if (statementStart) {
            statementStart = false;
            withPending = IsWord(t, "with");
            deleteNeedsFrom = IsWord(t, "delete");
        } else if (deleteNeedsFrom) {
            // "Delete T where": SQL Server's form without FROM.
            deleteNeedsFrom = false;
            // For example, "delete T where x = 1" becomes "delete FROM T where x = 1". A
            // punctuation token after DELETE gets no FROM.
            if (!IsWord(t, "from") && (t.kind == Tok::Word || t.kind == Tok::Quoted)) {
                out.push_back({Tok::Word, QStringLiteral("FROM")});
                out.push_back({Tok::Space, QStringLiteral(" ")});
            }
        }
        // isnull is renamed only when used as a function. A column named isnull, or the PostgreSQL
        // postfix operator "x isnull", is left unchanged.
        if (IsWord(t, "isnull")) {
            const size_t next = NextSignificant(in, i + 1);
            if (next < in.size() && IsPunct(in[next], '('))
                emitted.text = QStringLiteral("coalesce");
        }
        // For example, "name like :p" becomes "name ILIKE :p COLLATE "default"". ILIKE ignores
        // case, and the explicit collation keeps the comparison from using the column's `ci`
        // collation. Only the first primary of the pattern gets the collation.
        if (engine == Engine::PostgreSQL && (IsWord(t, "like") || IsWord(t, "ilike"))) {
            emitted.text = QStringLiteral("ILIKE");
            const size_t end = SkipPrimary(in, i + 1);
            if (end > i + 1) collateAfter.push_back(end - 1);
        }
        // A ';' at any depth ends the statement and resets all three flags.
        if (IsPunct(t, ';')) {
            statementStart = true;
            withPending = false;
            deleteNeedsFrom = false;
        }
        out.push_back(emitted);
        previous = &t;

        // The collation goes after the pattern's last token once that token has been emitted. Each
        // queued position is removed when used.
        for (size_t k = 0; k < collateAfter.size();) {
            if (collateAfter[k] == i) {
                out.push_back({Tok::Space, QStringLiteral(" ")});
                out.push_back({Tok::Word, QStringLiteral("COLLATE")});
                out.push_back({Tok::Space, QStringLiteral(" ")});
                out.push_back({Tok::Quoted, QStringLiteral("\"default\"")});
                collateAfter.erase(collateAfter.begin() + qsizetype(k));
            } else {
                ++k;
            }
        }
    }
    return Join(out);
}

// Splits only at ';' outside parentheses, literals and comments. Pieces are trimmed and blank ones
// are dropped, so "a; ;b" gives ["a", "b"]. A piece that holds only a comment is kept.
QStringList SplitStatements(const QString& sql) {
    QStringList result;
    QString current;
    int depth = 0;
    for (const Token& t : Tokenize(sql)) {
        if (IsPunct(t, '(')) ++depth;
        if (IsPunct(t, ')')) depth = qMax(0, depth - 1);
        if (depth == 0 && IsPunct(t, ';')) {
            if (!current.trimmed().isEmpty()) result.append(current.trimmed());
            current.clear();
            continue;
        }
        current += t.text;
    }
    if (!current.trimmed().isEmpty()) result.append(current.trimmed());
    return result;
}

// For example, "select :a, :b, :a" becomes "select ?, ?, ?" with names [a, b, a]; a repeated name
// is listed once per occurrence. Joining with '?' works because there is always one more piece
// than there are names.
PositionalSql ConvertNamedParameters(const QString& sql) {
    ParameterPieces cut = CutParameters(sql);
    return {cut.pieces.join(QLatin1Char('?')), std::move(cut.names)};
}

// The names are stored without the colon. Text before, between and after parameters becomes the
// pieces, so an empty sql text gives one empty piece and no names.
ParameterPieces CutParameters(const QString& sql) {
    ParameterPieces result;
    QString current;
    for (const Token& t : Tokenize(sql)) {
        if (t.kind == Tok::Param) {
            result.pieces.append(current);
            current.clear();
            result.names.append(t.text.mid(1));
        } else {
            current += t.text;
        }
    }
    result.pieces.append(current);
    return result;
}

// `replacement` is called once per occurrence of a parameter. Text inside literals and comments
// that looks like ":x" is not a Param token and is left as it is.
QString ReplaceParameters(const QString& sql,
                          const std::function<QString(const QString& name)>& replacement) {
    QString out;
    out.reserve(sql.size());
    for (const Token& t : Tokenize(sql))
        out += t.kind == Tok::Param ? replacement(t.text.mid(1)) : t.text;
    return out;
}

// Removes duplicates with ASCII-only case folding and keeps the first spelling: ":Id, :ID" gives
// ["Id"].
QStringList ParameterNames(const QString& sql) {
    QStringList names;
    for (const Token& t : Tokenize(sql)) {
        if (t.kind != Tok::Param) continue;
        const QString name = t.text.mid(1);
        bool seen = false;
        for (const QString& n : names)
            seen = seen || SameWord(n, name);
        if (!seen) names.append(name);
    }
    return names;
}

// Keywords are included; quoted identifiers, literals, parameters and comments are not.
QStringList SqlWords(const QString& sql) {
    QStringList words;
    for (const Token& t : Tokenize(sql))
        if (t.kind == Tok::Word) words.append(t.text);
    return words;
}

// On PostgreSQL the `ci` collation must exist in the current schema; EnsureCollation creates it.
QString CaseInsensitiveTextType(Engine engine) {
    return engine == Engine::SQLite ? QStringLiteral("TEXT COLLATE NOCASE")
                                    : QStringLiteral("TEXT COLLATE ci");
}

void EnsureCollation(QSqlDatabase& db, Engine engine) {
    if (engine != Engine::PostgreSQL) return;
    QSqlQuery q(db);
    // Only the current schema is searched, so a `ci` collation in another schema does not count.
    if (!q.exec(QStringLiteral("SELECT 1 FROM pg_collation WHERE collname = 'ci' AND "
                               "collnamespace = current_schema()::regnamespace")))
        ThrowSqlError(q.lastError());
    if (q.next()) return;
    // ICU collations exist only on a server built with ICU.
    if (!q.exec(QStringLiteral("SELECT 1 FROM pg_collation WHERE collprovider = 'i' LIMIT 1")))
        ThrowSqlError(q.lastError());
    const bool icu = q.next();
    // Without ICU the server has no case-insensitive collation; name comparisons then
    // follow the byte order, LIKE still ignores case through ILIKE.
    const QString create =
        icu ? QStringLiteral("CREATE COLLATION IF NOT EXISTS ci (provider = icu, "
                             "locale = 'und-u-ks-level2', deterministic = false)")
            : QStringLiteral("CREATE COLLATION IF NOT EXISTS ci FROM \"C\"");
    // `deterministic = false` is what lets strings that differ in their bytes compare as equal.
    // The fallback from "C" stays byte-ordered.
    if (!q.exec(create)) ThrowSqlError(q.lastError());
}

} // namespace fleet::db
