/*
 * Reads, edits and renders an HTML report template by character offsets, without building a
 * document tree. Tokenize cuts the HTML into text, tag and other tokens that keep their offsets.
 * FindElement walks those tokens to find the first element with a given id, and where its content
 * and its end lie. The methods that look an element up tokenize html_ afresh on each call, because
 * every edit moves the offsets, and then splice html_ at those offsets. render evaluates bracket
 * expressions in text tokens through Evaluator and repeats the "Detail" element once per
 * ReportData row.
 */
#include "ReportTemplate.h"

#include "ReportData.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>
#include <QTime>

#include <optional>
#include <vector>

namespace fleet::client {

namespace {

// ---- a small, forgiving HTML tokenizer ---------------------------------------------------

struct Token {
    // Other covers comments, doctypes, processing instructions and the raw content of style and
    // script; Evaluator copies Other tokens and tags verbatim and evaluates only Text.
    enum Kind { Text, Start, End, Other } kind = Text;
    // Half-open range [begin, end) into the tokenized string.
    qsizetype begin = 0; // offsets into the html
    qsizetype end = 0;
    QString name; // lower-case tag name for Start and End
    bool selfClosing = false;
};

// Void elements have no content and no end tag: FindElement ends them at their start tag and
// leaves them out of its nesting count.
bool IsVoid(const QString& name) {
    static const QStringList kVoid = {
        QStringLiteral("area"), QStringLiteral("base"),  QStringLiteral("br"),
        QStringLiteral("col"),  QStringLiteral("embed"), QStringLiteral("hr"),
        QStringLiteral("img"),  QStringLiteral("input"), QStringLiteral("link"),
        QStringLiteral("meta"), QStringLiteral("param"), QStringLiteral("source"),
        QStringLiteral("wbr")};
    return kVoid.contains(name);
}

// Elements whose end tag may be left out: a second one of the same kind ends the first.
bool EndsImplicitly(const QString& name) {
    // Consulted only while no element nested inside the found one is open.
    static const QStringList kOptional = {
        QStringLiteral("p"),     QStringLiteral("li"),   QStringLiteral("tr"),
        QStringLiteral("td"),    QStringLiteral("th"),   QStringLiteral("option"),
        QStringLiteral("dt"),    QStringLiteral("dd"),   QStringLiteral("thead"),
        QStringLiteral("tbody"), QStringLiteral("tfoot")};
    return kOptional.contains(name);
}

bool IsNameChar(QChar c) {
    return c.isLetterOrNumber() || c == u'-' || c == u'_' || c == u':';
}

// Text between markup builds up from textStart and is flushed as one Text token before each markup
// token, so the tokens cover the input in order with no gaps.
std::vector<Token> Tokenize(const QString& html) {
    std::vector<Token> tokens;
    const qsizetype n = html.size();
    qsizetype i = 0;
    qsizetype textStart = 0;
    // Empty stretches of text, such as the space between two adjacent tags, make no token.
    auto flushText = [&](qsizetype upTo) {
        if (upTo > textStart) tokens.push_back({Token::Text, textStart, upTo, {}, false});
    };
    while (i < n) {
        if (html.at(i) != u'<') {
            ++i;
            continue;
        }
        // Comments, doctype and processing instructions.
        if (html.mid(i, 4) == u"<!--") {
            flushText(i);
            qsizetype close = html.indexOf(QStringLiteral("-->"), i + 4);
            // An unterminated comment takes in the rest of the document.
            close = close < 0 ? n : close + 3;
            tokens.push_back({Token::Other, i, close, {}, false});
            i = textStart = close;
            continue;
        }
        // "<!" and "<?" constructs end at the first '>', and quotes are not considered here.
        if (i + 1 < n && (html.at(i + 1) == u'!' || html.at(i + 1) == u'?')) {
            flushText(i);
            qsizetype close = html.indexOf(u'>', i);
            close = close < 0 ? n : close + 1;
            tokens.push_back({Token::Other, i, close, {}, false});
            i = textStart = close;
            continue;
        }
        const bool isEnd = i + 1 < n && html.at(i + 1) == u'/';
        qsizetype nameStart = i + (isEnd ? 2 : 1);
        // "a < b", "<3" or "</ " is not a tag, so the '<' stays part of the surrounding text.
        if (nameStart >= n || !html.at(nameStart).isLetter()) {
            ++i; // a lone '<' in text
            continue;
        }
        qsizetype nameEnd = nameStart;
        while (nameEnd < n && IsNameChar(html.at(nameEnd)))
            ++nameEnd;
        // The tag ends at the first '>' outside quotes.
        qsizetype j = nameEnd;
        // Tracking quotes keeps a '>' inside a value such as title="a>b" from ending the tag.
        QChar quote;
        while (j < n) {
            const QChar c = html.at(j);
            if (!quote.isNull()) {
                if (c == quote) quote = QChar();
            } else if (c == u'"' || c == u'\'') {
                quote = c;
            } else if (c == u'>') {
                break;
            }
            ++j;
        }
        // A tag with no closing '>' runs to the end of the input.
        const qsizetype close = j < n ? j + 1 : n;
        flushText(i);
        Token t;
        t.kind = isEnd ? Token::End : Token::Start;
        t.begin = i;
        t.end = close;
        t.name = html.mid(nameStart, nameEnd - nameStart).toLower();
        // Set when the character before '>' is '/' and lies past the tag name, as in "<div />".
        t.selfClosing = !isEnd && close - 2 > nameEnd && html.at(close - 2) == u'/';
        tokens.push_back(t);
        i = textStart = close;
        // Raw text elements: their content is never markup.
        if (t.kind == Token::Start && (t.name == u"style" || t.name == u"script")) {
            const QString endTag = QStringLiteral("</") + t.name;
            qsizetype stop = html.indexOf(endTag, i, Qt::CaseInsensitive);
            if (stop < 0) stop = n;
            if (stop > i) tokens.push_back({Token::Other, i, stop, {}, false});
            i = textStart = stop;
        }
    }
    // Flushes any text after the last markup token.
    flushText(n);
    return tokens;
}

// Decodes amp, lt, gt, quot, apos, nbsp and decimal or hex numeric references; any other or
// malformed reference is copied as written.
QString DecodeEntities(const QString& text) {
    if (!text.contains(u'&')) return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'&') {
            out.append(c);
            continue;
        }
        const qsizetype semi = text.indexOf(u';', i);
        // The ';' must come within 10 characters of the '&' ("&amp;" has it 4 after); otherwise
        // the '&' is kept literally.
        if (semi < 0 || semi - i > 10) {
            out.append(c);
            continue;
        }
        const QString name = text.mid(i + 1, semi - i - 1);
        std::optional<char32_t> code;
        if (name == u"amp")
            code = u'&';
        else if (name == u"lt")
            code = u'<';
        else if (name == u"gt")
            code = u'>';
        else if (name == u"quot")
            code = u'"';
        else if (name == u"apos")
            code = u'\'';
        else if (name == u"nbsp")
            code = 0xA0;
        else if (name.startsWith(u'#')) {
            bool ok = false;
            const uint v = name.startsWith(u"#x", Qt::CaseInsensitive) ? name.mid(2).toUInt(&ok, 16)
                                                                       : name.mid(1).toUInt(&ok);
            // Zero and values above the Unicode range are rejected, so the reference stays as
            // text.
            if (ok && v > 0 && v <= 0x10FFFF) code = static_cast<char32_t>(v);
        }
        if (!code) {
            out.append(c);
            continue;
        }
        out.append(QString::fromUcs4(&*code, 1));
        // Moves i to the ';'; the loop's increment then steps past it.
        i = semi;
    }
    return out;
}

// Finds name or name=value pairs after the tag name, with values in double quotes, single quotes
// or bare; the first case-insensitive name match wins, and a valueless or absent attribute answers
// "".
QString AttributeValue(const QString& tag, QStringView attribute) {
    static const QRegularExpression kAttr(
        QStringLiteral(R"re(([^\s=/>"']+)(?:\s*=\s*("[^"]*"|'[^']*'|[^\s>]+))?)re"));
    // Skip "<name".
    qsizetype from = 1;
    while (from < tag.size() && IsNameChar(tag.at(from)))
        ++from;
    auto it = kAttr.globalMatch(tag, from);
    while (it.hasNext()) {
        const auto m = it.next();
        if (m.captured(1).compare(attribute, Qt::CaseInsensitive) != 0) continue;
        QString v = m.captured(2);
        // Quotes are stripped before entities are decoded, so id="a&amp;b" reads as a&b.
        if (v.size() >= 2 && (v.startsWith(u'"') || v.startsWith(u'\'')))
            v = v.mid(1, v.size() - 2);
        return DecodeEntities(v);
    }
    return {};
}

// Offsets into the html; for a void or self-closing element contentBegin, contentEnd and end are
// all the end of its start tag.
struct Element {
    qsizetype begin = -1;        // start of the start tag
    qsizetype contentBegin = -1; // after the start tag
    qsizetype contentEnd = -1;   // before the end tag
    qsizetype end = -1;          // after the end tag (or where the element ends)
    std::size_t startToken = 0;
};

// The first element carrying the id, with its extent.
std::optional<Element> FindElement(const QString& html, const std::vector<Token>& tokens,
                                   QStringView id) {
    // Elements are tried in document order. A cheap search for "id" skips most tags before any
    // attribute parsing, and ids are compared trimmed and case-insensitively.
    for (std::size_t k = 0; k < tokens.size(); ++k) {
        const Token& t = tokens[k];
        if (t.kind != Token::Start) continue;
        const QString tag = html.mid(t.begin, t.end - t.begin);
        if (!tag.contains(QStringLiteral("id"), Qt::CaseInsensitive)) continue;
        if (AttributeValue(tag, u"id").trimmed().compare(id, Qt::CaseInsensitive) != 0) continue;
        Element e;
        e.begin = t.begin;
        e.contentBegin = t.end;
        e.startToken = k;
        if (t.selfClosing || IsVoid(t.name)) {
            e.contentEnd = e.end = t.end;
            return e;
        }
        // Names of non-void elements opened inside the found one; an end tag pops back to its
        // latest matching entry and drops any entries left unclosed above it.
        std::vector<QString> open;
        for (std::size_t m = k + 1; m < tokens.size(); ++m) {
            const Token& u = tokens[m];
            if (u.kind == Token::Start) {
                if (u.selfClosing || IsVoid(u.name)) continue;
                // Only at the top level inside the element: "<td id=x>1<td>2" ends x where the
                // second "<td>" begins, with content "1". A td or th is also ended by a following
                // td, th or tr.
                const bool sibling =
                    open.empty() && EndsImplicitly(t.name) &&
                    (u.name == t.name || ((t.name == u"td" || t.name == u"th") &&
                                          (u.name == u"td" || u.name == u"th" || u.name == u"tr")));
                if (sibling) {
                    e.contentEnd = e.end = u.begin;
                    return e;
                }
                open.push_back(u.name);
            } else if (u.kind == Token::End) {
                auto found = std::find(open.rbegin(), open.rend(), u.name);
                if (found != open.rend()) {
                    open.erase(std::next(found).base(), open.end());
                    continue;
                }
                // An end tag not opened inside the element is either the element's own end tag or
                // a parent's; a parent's end tag, such as "</table>" after an unclosed row, is
                // left outside the element.
                if (u.name == t.name) {
                    e.contentEnd = u.begin;
                    e.end = u.end;
                } else { // the parent closes: so does this element
                    e.contentEnd = e.end = u.begin;
                }
                return e;
            }
        }
        // No end was found: the element runs to the end of the html.
        e.contentEnd = e.end = html.size();
        return e;
    }
    return std::nullopt;
}

// Keeps only Text tokens, so comments and style or script content are dropped along with the tags.
QString StripTags(const QString& html) {
    QString out;
    const auto tokens = Tokenize(html);
    for (const Token& t : tokens)
        if (t.kind == Token::Text) out += html.mid(t.begin, t.end - t.begin);
    return DecodeEntities(out);
}

// ---- expressions -------------------------------------------------------------------------

} // namespace

// The format splits into a shortest prefix, a run of '#', '0' and ',', optional ".0…" decimals and
// a suffix: "Total 0.00 kg" with 3.456 gives "Total 3.46 kg". The length of the run before the
// point has no effect.
QString FormatNumber(double value, const QString& format, bool integer) {
    if (format.isEmpty()) {
        // llround rounds halves away from zero, so 2.5 gives "3".
        if (integer) return QString::number(static_cast<qlonglong>(std::llround(value)));
        return QString::number(value, 'f', 2);
    }
    // prefix, then "0" or "0.00..." , then suffix
    static const QRegularExpression kFormat(
        QStringLiteral(R"re(^(.*?)([#0,]+)(?:\.(0+))?(.*)$)re"));
    const auto m = kFormat.match(format);
    // A format with no '#', '0' or ',' gives two decimals, and its text is dropped.
    if (!m.hasMatch()) return QString::number(value, 'f', 2);
    const int decimals = static_cast<int>(m.captured(3).size());
    QString number = QString::number(value, 'f', decimals);
    // Only a comma in the run turns on grouping, through the C locale: 1234.5 with "#,##0.00"
    // gives "1,234.50".
    if (m.captured(2).contains(u',')) {
        QLocale c = QLocale::c();
        c.setNumberOptions(QLocale::DefaultNumberOptions);
        number = c.toString(value, 'f', decimals);
    }
    return m.captured(1) + number + m.captured(4);
}

namespace {

// Holds a reference to the ReportData, so it must not outlive it; render keeps it on the stack for
// the one call.
class Evaluator {
public:
    explicit Evaluator(const ReportData& data) : data_(data) {}

    // Evaluates the expressions in the text nodes of [from, to) for the row (-1: none).
    QString apply(const QString& html, const std::vector<Token>& tokens, qsizetype from,
                  qsizetype to, int row) const {
        QString out;
        for (const Token& t : tokens) {
            if (t.end <= from || t.begin >= to) continue;
            const qsizetype b = std::max(t.begin, from);
            const qsizetype e = std::min(t.end, to);
            const QString piece = html.mid(b, e - b);
            out += t.kind == Token::Text ? text(piece, row) : piece;
        }
        return out;
    }

private:
    // Scanning resumes after each ']' and values are escaped, so output is never scanned again. An
    // unknown expression keeps its brackets: "[[Count]" stays as written because its inner part is
    // "[Count". A '[' with no later ']' leaves the rest unchanged.
    QString text(const QString& piece, int row) const {
        if (!piece.contains(u'[')) return piece;
        QString out;
        qsizetype i = 0;
        while (i < piece.size()) {
            const qsizetype open = piece.indexOf(u'[', i);
            if (open < 0) break;
            const qsizetype close = piece.indexOf(u']', open + 1);
            if (close < 0) break;
            out += piece.mid(i, open - i);
            const QString inner = piece.mid(open + 1, close - open - 1);
            if (const auto value = evaluate(DecodeEntities(inner), row))
                out += EscapeReportText(*value);
            else
                out += piece.mid(open, close - open + 1);
            i = close + 1;
        }
        out += piece.mid(i);
        return out;
    }

    // Tried in order: quoted field, Sum, then the keywords; anything else answers nullopt.
    std::optional<QString> evaluate(const QString& expr, int row) const {
        static const QRegularExpression kField(
            QStringLiteral(R"re(^\s*"([^"]*)"\s*(?:,\s*"([^"]*)"\s*)?$)re"));
        static const QRegularExpression kSum(
            QStringLiteral(R"re(^\s*Sum\s*\(\s*"([^"]*)"\s*(?:,\s*"([^"]*)"\s*)?\)\s*$)re"),
            QRegularExpression::CaseInsensitiveOption);
        if (const auto m = kField.match(expr); m.hasMatch()) {
            // Outside the detail element (row -1) fields read the first row.
            const int r = row < 0 ? 0 : row;
            const QString text = data_.fieldText(r, m.captured(1));
            // An empty field stays empty rather than becoming a formatted zero.
            if (m.captured(2).isEmpty() || text.isEmpty()) return text;
            return FormatNumber(data_.fieldNumber(r, m.captured(1)), m.captured(2), false);
        }
        if (const auto m = kSum.match(expr); m.hasMatch()) {
            const QString field = m.captured(1);
            double sum = 0;
            // With no rows the sum is 0, which prints "0" for an integer field without a format
            // and "0.00" otherwise.
            for (int r = 0; r < data_.rowCount(); ++r)
                sum += data_.fieldNumber(r, field);
            return FormatNumber(sum, m.captured(2), data_.fieldIsInteger(field));
        }
        const QString word = expr.trimmed();
        if (word.compare(u"Count", Qt::CaseInsensitive) == 0)
            return QString::number(data_.rowCount());
        if (word.compare(u"Line", Qt::CaseInsensitive) == 0)
            return row < 0 ? QString() : QString::number(row + 1);
        if (word.compare(u"Date", Qt::CaseInsensitive) == 0)
            return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        if (word.compare(u"Time", Qt::CaseInsensitive) == 0)
            return QTime::currentTime().toString(QStringLiteral("HH:mm"));
        return std::nullopt;
    }

    const ReportData& data_;
};

// Answers the content of the first <meta name="page">, or "" when there is none.
QString MetaPage(const QString& html) {
    for (const Token& t : Tokenize(html)) {
        if (t.kind != Token::Start || t.name != u"meta") continue;
        const QString tag = html.mid(t.begin, t.end - t.begin);
        if (AttributeValue(tag, u"name").trimmed().compare(u"page", Qt::CaseInsensitive) == 0)
            return AttributeValue(tag, u"content");
    }
    return {};
}

} // namespace

// Brackets become numeric references, so an escaped value put into a template is not taken for an
// expression when it is rendered.
QString EscapeReportText(const QString& text) {
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&':
            out += QStringLiteral("&amp;");
            break;
        case u'<':
            out += QStringLiteral("&lt;");
            break;
        case u'>':
            out += QStringLiteral("&gt;");
            break;
        case u'"':
            out += QStringLiteral("&quot;");
            break;
        case u'\'':
            out += QStringLiteral("&#39;");
            break;
        case u'[':
            out += QStringLiteral("&#91;");
            break;
        case u']':
            out += QStringLiteral("&#93;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

bool ReportTemplate::has(const QString& id) const {
    // Each call tokenizes the whole template again.
    return FindElement(html_, Tokenize(html_), id).has_value();
}

QString ReportTemplate::text(const QString& id) const {
    const auto e = FindElement(html_, Tokenize(html_), id);
    if (!e) return {};
    return StripTags(html_.mid(e->contentBegin, e->contentEnd - e->contentBegin)).trimmed();
}

bool ReportTemplate::setHtml(const QString& id, const QString& html) {
    const auto e = FindElement(html_, Tokenize(html_), id);
    if (!e) return false;
    // Also covers an element cut off at its own start tag, as in "<td id=x><td>"; the template
    // stays unchanged but the answer is still true.
    if (e->contentEnd == e->contentBegin && e->end == e->contentBegin) {
        // An element without content (void or self-closing) has nothing to replace.
        return true;
    }
    // Only the content is replaced; the start and end tags stay.
    html_.replace(e->contentBegin, e->contentEnd - e->contentBegin, html);
    return true;
}

bool ReportTemplate::setText(const QString& id, const QString& text) {
    return setHtml(id, EscapeReportText(text));
}

bool ReportTemplate::setAttribute(const QString& id, const QString& name, const QString& value) {
    const auto e = FindElement(html_, Tokenize(html_), id);
    if (!e) return false;
    QString tag = html_.mid(e->begin, e->contentBegin - e->begin);
    // Needs whitespace before the name, so "data-src" is not taken for "src"; every match is
    // replaced.
    const QRegularExpression existing(QStringLiteral(R"re(\s%1\s*=\s*("[^"]*"|'[^']*'|[^\s>]+))re")
                                          .arg(QRegularExpression::escape(name)),
                                      QRegularExpression::CaseInsensitiveOption);
    const QString attr = u' ' + name + QStringLiteral("=\"") + EscapeReportText(value) + u'"';
    if (tag.contains(existing)) {
        tag.replace(existing, attr);
    } else {
        // A new attribute goes before the final '>' or before "/>": "<img id=x>" becomes "<img
        // id=x src="a.png">".
        qsizetype at = tag.size() - 1;
        if (tag.endsWith(QStringLiteral("/>"))) --at;
        tag.insert(at, attr);
    }
    html_.replace(e->begin, e->contentBegin - e->begin, tag);
    return true;
}

bool ReportTemplate::setSource(const QString& id, const QString& source) {
    return setAttribute(id, QStringLiteral("src"), source);
}

bool ReportTemplate::remove(const QString& id) {
    const auto e = FindElement(html_, Tokenize(html_), id);
    if (!e) return false;
    // Removes the start tag through end; an end tag that belongs to a parent, or a sibling's start
    // tag that ended the element, stays in place.
    html_.remove(e->begin, e->end - e->begin);
    return true;
}

QPageSize::PageSizeId ReportTemplate::pageSize() const {
    const QString page = MetaPage(html_).toUpper();
    const std::pair<const char16_t*, QPageSize::PageSizeId> sizes[] = {
        {u"A3", QPageSize::A3},
        {u"A5", QPageSize::A5},
        {u"B5", QPageSize::B5},
        {u"LETTER", QPageSize::Letter},
        {u"A4", QPageSize::A4}};
    for (const auto& [name, id] : sizes)
        if (page.split(u' ', Qt::SkipEmptyParts).contains(QString::fromUtf16(name))) return id;
    // An unknown or missing size falls back to A4.
    return QPageSize::A4;
}

QPageLayout::Orientation ReportTemplate::orientation() const {
    // A substring test anywhere in the content.
    return MetaPage(html_).contains(QStringLiteral("landscape"), Qt::CaseInsensitive)
               ? QPageLayout::Landscape
               : QPageLayout::Portrait;
}

QString ReportTemplate::title() const {
    const auto tokens = Tokenize(html_);
    for (std::size_t k = 0; k < tokens.size(); ++k) {
        if (tokens[k].kind != Token::Start || tokens[k].name != u"title") continue;
        QString out;
        // Collects the text tokens directly after the first <title>, up to the next token of
        // another kind.
        for (std::size_t m = k + 1; m < tokens.size() && tokens[m].kind == Token::Text; ++m)
            out += html_.mid(tokens[m].begin, tokens[m].end - tokens[m].begin);
        return DecodeEntities(out).trimmed();
    }
    return {};
}

QString ReportTemplate::render(const ReportData& data) const {
    const auto tokens = Tokenize(html_);
    const Evaluator eval(data);
    const auto detail = FindElement(html_, tokens, u"Detail");
    // Without a detail element the whole document is evaluated once with no row.
    if (!detail) return eval.apply(html_, tokens, 0, html_.size(), -1);

    QString out = eval.apply(html_, tokens, 0, detail->begin, -1);
    // The repeated element without its id, so that the copies do not share one.
    QString row = html_.mid(detail->begin, detail->end - detail->begin);
    static const QRegularExpression kId(
        QStringLiteral(R"re(\sid\s*=\s*("[^"]*"|'[^']*'|[^\s>]+))re"),
        QRegularExpression::CaseInsensitiveOption);
    const qsizetype startTagLength = detail->contentBegin - detail->begin;
    QString startTag = row.left(startTagLength);
    // Removes every id attribute of the detail element's start tag only; ids of elements nested in
    // it are copied as they are.
    startTag.remove(kId);
    row = startTag + row.mid(startTagLength);
    // The copy is tokenized again, because its offsets differ from html_ once the id is removed.
    const auto rowTokens = Tokenize(row);
    for (int r = 0; r < data.rowCount(); ++r)
        out += eval.apply(row, rowTokens, 0, row.size(), r);
    out += eval.apply(html_, tokens, detail->end, html_.size(), -1);
    return out;
}

} // namespace fleet::client
