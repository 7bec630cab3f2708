#pragma once
// A report template: an HTML file whose named objects are the elements with that id, and
// whose element with the id "Detail" (a table row, as a rule) is repeated once per data row.
// Text between tags may hold expressions in brackets:
//   ["field"]                 the field's display text (of the current row inside the detail
//                             element, of the first row elsewhere)
//   ["field","0.00"]          the same as a number in that format
//   [Sum("field")]            the field's sum over all rows; integers without decimals,
//   [Sum("field","￥0.00")]   other numbers "0.00", or the format given (prefix, "0", decimals)
//   [Count]                   the number of rows
//   [Line]                    the row's number (1, 2, ...) inside the detail element
//   [Date], [Time]            today "YYYY-MM-DD", now "HH:MM"
// Anything else in brackets is left as it stands. Values are HTML-escaped and never read
// again as expressions. A meta element <meta name="page" content="A4 landscape"> sets the
// paper and its orientation (A4 portrait by default).

#include <QPageLayout>
#include <QPageSize>
#include <QString>

namespace fleet::client {

class ReportData;

/// HTML escaping for values put into a template; brackets too, so that a value never reads
/// as an expression.
QString EscapeReportText(const QString& text);

/// A number in a sum format: a prefix, "0" or "0.00…" (a comma groups thousands) and a
/// suffix ("￥0.00"); without a format integers whole, other numbers with two decimals.
QString FormatNumber(double value, const QString& format, bool integer);

class ReportTemplate {
public:
    explicit ReportTemplate(QString html = {}) : html_(std::move(html)) {}

    const QString& html() const { return html_; }

    /// True when an element carries that id (ids compare without regard to ASCII case).
    bool has(const QString& id) const;
    /// The element's own text: tags left out, entities decoded, trimmed; "" when missing.
    QString text(const QString& id) const;
    /// Replaces the element's content by the escaped text. False when there is no such
    /// element (the template is left as it is).
    bool setText(const QString& id, const QString& text);
    /// Replaces the element's content by HTML as it is.
    bool setHtml(const QString& id, const QString& html);
    /// Sets (or adds) an attribute of the element's start tag. False when there is no such
    /// element.
    bool setAttribute(const QString& id, const QString& name, const QString& value);
    /// Sets the `src` of the element (an <img>).
    bool setSource(const QString& id, const QString& source);
    /// Removes the whole element.
    bool remove(const QString& id);

    /// The page set-up of the <meta name="page"> element.
    QPageSize::PageSizeId pageSize() const;
    QPageLayout::Orientation orientation() const;
    /// Text of the <title> element, "" when there is none.
    QString title() const;

    /// The document for the rows: the detail element once per row (its id dropped), every
    /// expression evaluated.
    QString render(const ReportData& data) const;

private:
    QString html_;
};

} // namespace fleet::client
