/*
 * Draws a transaction as a roll receipt or an invoice, and an order, onto a canvas for paper,
 * preview or journal. The functions at the end create a Drawer for one print and call its blocks
 * in page order: header, headings, lines, totals, footers. The blocks share the canvas cursor and
 * font: text stays on its line until a call breaks it, and a font setting carries into the next
 * block. Roll columns come from millimetre settings, invoice columns from the shared ReportLayouts
 * carriers, which must be selected before they are read.
 */
#include "printing/TransactionDrawing.h"

#include "printing/ReportDates.h"
#include "core/data/App.h"
#include "core/data/DataPaths.h"
#include "core/data/RuntimeState.h"
#include "core/data/Schema.h"
#include "platform/Database.h"
#include "platform/NumberText.h"
#include "platform/PrintCanvas.h"
#include "printing/ReportLayouts.h"

#include "core/data/Settings.h"
#include "core/data/LanguageTexts.h"
#include "platform/MoneyRounding.h"

#include <QDateTime>
#include <QLocale>
#include <QSqlQuery>

#include <array>
#include <cmath>
#include <optional>

namespace qv {

namespace {

// An inch has 1440 twips and 25.4 mm, which gives 56.69 twips per millimetre; the rounded 57 puts
// a position of 100 mm at 5700 twips, about half a millimetre further right than the exact value.
constexpr double TwipsPerMm = 57;

// The text a new settings record gives the common footer 2: the note on euro values.
QString shippedEuroNote()
{
    // The lambda runs on the first call and its result is kept, so later prints do not search the
    // schema again.
    static const QString note = [] {
        for (const TableDef& table : Schema::instance().tables())
            if (table.name == QLatin1String("Global3"))
                if (const FieldDef* f = table.field(QStringLiteral("Footer5")))
                    return f->initial.toString();
        return QString();
    }();
    return note;
}

// Palette colours of the journal.
const QColor Black(0, 0, 0);
const QColor LightBlue(0x00, 0x00, 0xFF); // palette 9
const QColor LightRed(0xFF, 0x00, 0x00);  // palette 12

// The drawing state shared by every block of one transaction print.
class Drawer
{
public:
    // Keeps references to the application, canvas, transaction and settings, so these must outlive
    // the Drawer. The draw functions create it as a local variable for one print.
    Drawer(App& app, PrintCanvas& canvas, const TransactionPrint& t, PrintMedium medium)
        : app(app)
        , c(canvas)
        , t(t)
        , medium(medium)
        , s(app.settings())
    {
        // Read once for the Drawer, so the amounts formatted through it share one decimal symbol.
        const QString sym = s.text(QStringLiteral("DecimalSymbol"));
        dec = NumberText::decimalSymbolFrom(sym);
    }

    App& app;
    PrintCanvas& c;
    const TransactionPrint& t;
    PrintMedium medium;
    Settings& s;
    QChar dec = QLatin1Char('.');

    bool preview() const { return medium == PrintMedium::Preview; }
    bool journal() const { return medium == PrintMedium::Journal; }
    bool flag(const char* name) const { return s.flag(QLatin1String(name)); }
    // text() reads a setting by its name, while lang() reads a numbered entry of the language
    // texts; a caption therefore follows the language and a company detail does not.
    QString text(const char* name) const { return s.text(QLatin1String(name)); }
    QString lang(int n) const { return app.text(n); }
    // The change is printed under the caption Transaction Details shows beside it.
    QString changeCaption() const { return lang(2192); }
    // Footer 3 as printed. Its shipped text is a note on converted amounts: it stands only
    // on prints that carry them (the euro layouts, or the conversion of the amount due);
    // any other text the shop or the operator gave it always prints.
    QString footer3() const
    {
        if (t.footer3 == shippedEuroNote() && !flag("EuroPrinting") && !flag("PrintCurrencyConversion"))
            return {};
        return t.footer3;
    }
    // A millimetre position setting in twips (its whole part times 57).
    double mmX(const char* name) const { return std::trunc(s.number(QLatin1String(name))) * TwipsPerMm; }
    // The whole millimetres without conversion, used to test whether a column is set up. A stored
    // 0.8 truncates to 0 and so counts as not set, in agreement with mmX(), which would give 0
    // twips for it.
    double mmValue(const char* name) const { return std::trunc(s.number(QLatin1String(name))); }

    QString fmt(double v) const { return NumberText::format(v, app.state().NormalFormat, dec); }
    // A converted amount: kept in RoundedAmount1, formatted with the second money format.
    QString alt(double v) const
    {
        // This writes to run-time state shared by the program although the method is const. After
        // several calls, RoundedAmount1 holds the last converted amount, so the order of calls
        // decides what remains there.
        app.state().RoundedAmount1 = v;
        return NumberText::format(v, app.state().AlternativeFormat, dec);
    }
    // The number an amount box shows: the amount as the money format rounds it.
    double shown(double v) const { return MoneyRounding::toFormat(v, app.state().NormalFormat); }

    // Breaks the current line. After text that stayed on the line it ends that row; at the start
    // of a line it leaves a blank row. Blocks rely on both effects.
    void end() { c.Print(QString(), PrintCanvas::NewLine); }
    void at(double x, const QString& text, bool endLine = false)
    {
        c.setCurrentX(x);
        c.Print(text, endLine ? PrintCanvas::NewLine : PrintCanvas::StayOnLine);
    }
    // Right-aligned at x, measured in the font the canvas prints with.
    void right(double x, const QString& text, bool endLine = false)
    {
        c.setCurrentX(x - c.TextWidth(text));
        c.Print(text, endLine ? PrintCanvas::NewLine : PrintCanvas::StayOnLine);
    }
    // Changes the text colour in the journal alone. On paper and in the preview the call does
    // nothing, so the shared blocks can ask for colours without testing the medium.
    void colour(const QColor& col)
    {
        if (journal())
            c.setForeColor(col);
    }

    // "hh:mm, dd mmm yyyy" of the journal headings, or of now when none was taken.
    QString stamp() const
    {
        if (!t.reportDateStamp.isEmpty())
            return t.reportDateStamp;
        return ReportDates::stamp(QDateTime::currentDateTime(), app.language().locale());
    }
    QString saleDateText() const
    {
        // A transaction without a valid sale date is printed with today's date.
        const QDateTime d = t.saleDate.isValid() ? t.saleDate : QDateTime::currentDateTime();
        return ReportDates::format(d.date(), app.language().locale());
    }

    // The conversion text of the amount due: "   (" + currency + converted amount + ")".
    void conversionPiece(double amount)
    {
        // The callers have bold switched on, but this text is drawn plain. The saved settings are
        // put back after the try block, so a failed query also leaves the caller's font as it was.
        const bool bold = c.font().bold;
        const bool underline = c.font().underline;
        c.setFontBold(false);
        c.setFontUnderline(false);
        try {
            Database& db = databaseFor(app, QStringLiteral("conversion"));
            // Takes the row with the lowest rowid as the conversion in force. An empty table makes
            // q.next() false, and nothing is printed.
            QSqlQuery q = db.exec(QStringLiteral("SELECT Curr1, Conv1 FROM \"conversion\" ORDER BY rowid LIMIT 1"));
            if (q.next()) {
                const QString curr = q.value(0).toString();
                // This rate comes from the conversion table, not from the ConversionRate that the
                // euro columns use. With a rate of 0.5, an amount due of 80 is printed as 40.
                const double rate = variantNumber(q.value(1));
                c.Print(QStringLiteral("   (") + curr + alt(rate * amount) + QStringLiteral(")"), PrintCanvas::StayOnLine);
            }
        } catch (const DbError& e) {
            // The conversion table cannot be read: the row goes on without it.
            logDroppedFailure(e);
        }
        c.setFontBold(bold);
        c.setFontUnderline(underline);
    }

    // ---- Roll receipt ------------------------------------------------------------------

    double rollSize() const { return s.number(QStringLiteral("RollFontSize")); }
    // The roll size rounded to a whole number (halves to the even neighbour), times 1.3.
    double rollLargeSize() const { return std::nearbyint(rollSize()) * 1.3; }

    // The marker explains tax 1 (its footer names it): a line is marked when it carries tax 1.
    bool taxed(const PrintLine& l) const { return shown(l.totalPrice) != shown(l.totalPrice + l.tax1); }
    // The text put before an item's description, or nothing. taxed() compares amounts as they are
    // shown, so with a two-decimal format a line of 10.00 with a tax of 0.003 gets no marker: both
    // sides show 10.00.
    QString marker(const PrintLine& l) const
    {
        const QString m = app.state().TaxMarkerText;
        return !m.isEmpty() && taxed(l) ? m : QString();
    }

    void rollCustomerRows() { customerRows(mmX("RollLeftMarginMm"), 1029); }

    // The customer's name after the caption `nameText`, number, company, address and
    // city, each on a line of its own at x; empty ones are left out.
    void customerRows(double x, int nameText)
    {
        // Address and city decide for their rows: address2 is printed when address1 is filled, and
        // the state when the city is filled.
        const PrintCustomer& cu = t.customer;
        if (!cu.surname.isEmpty())
            at(x, lang(nameText) + QStringLiteral(": ") + (cu.mrMrs.isEmpty() ? cu.surname : cu.mrMrs + QLatin1Char(' ') + cu.surname), true);
        if (!cu.custNo.isEmpty())
            at(x, lang(1029) + QLatin1Char(' ') + cu.custNo, true);
        if (!cu.company.isEmpty())
            at(x, cu.company, true);
        if (!cu.address1.isEmpty())
            at(x, cu.address1 + QLatin1Char(' ') + cu.address2, true);
        if (!cu.city.isEmpty())
            at(x, cu.city + QLatin1Char(' ') + cu.state, true);
    }

    // A regenerated print has two rows, the date of the sale and below it the captioned stamp;
    // other prints have the stamp alone.
    void dateRows(double x)
    {
        if (t.regenerating) {
            at(x, saleDateText(), true);
            at(x, lang(1103) + QStringLiteral(": ") + stamp(), true);
        } else {
            at(x, stamp(), true);
        }
    }

    // Works down the roll from the cursor and leaves the font at the roll size and not bold.
    // rollHeadings() and rollLine() set no size of their own, so they depend on this.
    void rollHeader()
    {
        const double L = mmX("RollLeftMarginMm");
        c.setFontName(text("RollFontName"));
        const bool company = flag("PrintCompanyDetails");
        if (company) {
            end();
            // Set after end(), because the line break moves the cursor down. The company name thus
            // starts at the same height whatever the font of the line before it.
            c.setCurrentY(100);
            c.setFontBold(true);
            // With a stored size of 8.5, nearbyint rounds to the even 8 and the name is drawn at
            // 10.4. The body text keeps the unrounded 8.5.
            c.setFontSize(rollLargeSize());
            at(L, text("CompanyName"), true);
            c.setFontBold(false);
            c.setFontSize(rollSize());
            // The name and address rows are printed even when empty and then take up a row; the
            // details below are skipped when empty, so they leave no gap.
            at(L, text("CompanyAddress1") + QLatin1Char(' ') + text("CompanyAddress2"), true);
            if (!text("CompanyCityState").isEmpty())
                at(L, text("CompanyCityState"), true);
            end();
            for (const char* name : {"CompanyPhone", "CompanyFax", "CompanyTaxNumber", "MerchantNumber"})
                if (!text(name).isEmpty())
                    at(L, text(name), true);
            end();
        }
        c.setFontSize(rollSize());
        if (!preview())
            end();
        c.setFontBold(true);
        // The title stays on the line, so the reference number continues from the cursor in normal
        // weight. The trailing blanks keep the two apart.
        at(L, t.title + (preview() ? QStringLiteral(" ") : QStringLiteral("   ")));
        c.setFontBold(false);
        c.Print(lang(1001) + QLatin1Char(' ') + QString::number(t.refNumber), PrintCanvas::NewLine);
        dateRows(L);
        // The name is left on an open line. The next end(), in the customer block or after it,
        // breaks that line; without a user name the same end() leaves a blank row.
        if (!t.userName.isEmpty())
            at(L, lang(1081) + QLatin1Char(' ') + t.userName);
        if (t.printCustomer) {
            end();
            rollCustomerRows();
        }
        end();
        if (!preview())
            end();
    }

    // A text in a roll column, drawn only where the column is set up: a heading where its
    // position is not 0, a line's value where it is above 0. It starts at the column or,
    // right-aligned, ends there.
    enum class Align { Left, Right };
    void headingColumn(const char* column, const QString& text, Align align)
    {
        if (mmValue(column) != 0)
            align == Align::Right ? right(mmX(column), text) : at(mmX(column), text);
    }
    void lineColumn(const char* column, const QString& text, Align align)
    {
        if (mmValue(column) > 0)
            align == Align::Right ? right(mmX(column), text) : at(mmX(column), text);
    }

    // The headings' right-hand end: the euro price, the total and the euro total, then
    // an empty line.
    void rollHeadingsEnd()
    {
        const QString cur = app.state().CurrencySymbol;
        const QString conv = app.state().ConversionCurrency;
        const bool euro = flag("EuroPrinting");
        if (euro)
            headingColumn("RollEuroPriceColumnMm", lang(1097) + conv, Align::Right);
        // The total columns are drawn without a position test, unlike the optional columns, so a
        // roll layout needs a position for them.
        right(mmX("RollTotalColumnMm"), cur);
        if (euro)
            right(mmX("RollEuroTotalColumnMm"), conv);
        end();
        end();
    }

    // A line's number, item (with the tax marker) and quantity; the unit as `unitAlign` says.
    void rollLineStart(const PrintLine& l, Align unitAlign)
    {
        lineColumn("RollNumberColumnMm", l.stockNo, Align::Left);
        lineColumn("RollItemColumnMm", marker(l) + l.description, Align::Left);
        lineColumn("RollQtyColumnMm", l.quantityText, Align::Right);
        lineColumn("RollUnitColumnMm", l.unit, unitAlign);
    }

    // A line's right-hand end: the total, and in euro printing the price and the total
    // converted; then the line ends.
    void rollLineEnd(double price, double total)
    {
        // The conversion works on the amounts as passed in, not on the printed text: at a rate of
        // 0.5 a total of 12.00 stands as 6.00 in the euro column. The total of the line is printed
        // before it.
        const double rate = app.state().ConversionRate;
        right(mmX("RollTotalColumnMm"), fmt(total));
        if (flag("EuroPrinting")) {
            lineColumn("RollEuroPriceColumnMm", alt(price * rate), Align::Right);
            right(mmX("RollEuroTotalColumnMm"), alt(total * rate));
        }
        end();
    }

    // Number, item and unit have no heading in this format; discountHeadings() gives them one.
    void rollHeadings()
    {
        c.setFontBold(false);
        headingColumn("RollQtyColumnMm", lang(636), Align::Right);
        headingColumn("RollPriceColumnMm", lang(1097) + app.state().CurrencySymbol, Align::Right);
        rollHeadingsEnd();
    }

    void rollLine(const PrintLine& l)
    {
        // The setting switches the total column between amounts with and without tax. The price
        // column shows the same price in both cases.
        const double total = flag("RollTotalsInclTax") ? l.totalPriceTaxed : l.totalPrice;
        rollLineStart(l, Align::Right);
        lineColumn("RollPriceColumnMm", fmt(l.price), Align::Right);
        rollLineEnd(l.price, total);
    }

    // The amounts the totals print: the boxes of Transaction Details with or without tax
    // as the roll setting has the taxes toggled.
    struct RollAmounts
    {
        double fees, gross, discount, net;
    };
    // With the factor at 1 the amounts stay without tax; otherwise they are raised by the tax
    // factor before rounding.
    RollAmounts rollAmounts(bool inclTax) const
    {
        const double f = inclTax ? t.taxFactor() : 1;
        // The net is the sum of the rounded gross and discount, so the printed rows add up. With
        // factor 1.1 and two decimals, a gross of 10.04 and a discount of -1.06 print as 11.04 and
        // -1.17, and the net is 9.87; rounding the exact sum 9.878 would print 9.88 and not match.
        // The discount is added, so a reduction has to arrive as a negative amount.
        return {shown(t.feesExclTax * f), shown(t.grossExclTax() * f), shown(t.discountExclTax * f),
                shown(t.grossExclTax() * f) + shown(t.discountExclTax * f)};
    }

    // Standard and discount-format roll totals. `discountFormat` draws the discount
    // format's differences.
    void rollTotals(bool euro, bool discountFormat)
    {
        const double L = mmX("RollLeftMarginMm");
        const double C = mmX("RollTotalColumnMm");
        const double CE = std::trunc(s.number(QStringLiteral("RollEuroTotalColumnMm"))) * TwipsPerMm;
        const double R = app.state().ConversionRate;
        // The discount format uses totals with tax whatever the setting says, to match
        // discountLine(), which prints the taxed total of a line.
        const bool inclTax = flag("RollTotalsInclTax") || discountFormat;
        const RollAmounts a = rollAmounts(inclTax);
        const QString cur = app.state().CurrencySymbol;
        const double F = t.taxFactor();

        // Prints an amount in the total column. In euro printing it stays on the line so that its
        // conversion can follow at CE, and the conversion then ends the line; without euro the
        // amount ends the line itself.
        auto amount = [&](double v, bool endLine = true) {
            right(C, fmt(v), !euro && endLine);
            if (euro)
                right(CE, alt(v * R), endLine);
        };

        // Tax of the net, split by the taxes of the lines.
        const double N = a.net;
        // A net with tax has the tax taken out: 110 at factor 1.1 gives 110 - 100 = 10. A net
        // without tax has it added: 100 gives 110 - 100 = 10.
        const double T = inclTax ? N - N / F : N * F - N;
        // The lines' own taxes set the proportion for sharing T. With running sums of 100 without
        // tax, 110 with tax 1 and 115 in total, t1s is 10 and t2s is 5, so a T of 12, lowered by a
        // discount, is split into 8 and 4.
        const double t1s = t.runningInclTax1 - t.runningExclTax;
        const double t2s = t.runningTotal - t.runningExclTax - t1s;
        // When the lines carry no tax there is no proportion, and both shares become 0 instead of
        // a division by zero.
        const double tax1 = (t1s + t2s) == 0 ? 0 : T * t1s / (t1s + t2s);
        const double tax2 = (t1s + t2s) == 0 ? 0 : T * t2s / (t1s + t2s);

        end();
        // The amount has been through shown(), so a fee too small to appear in the money format is
        // already 0 here and its row is left out.
        if (a.fees != 0) {
            at(L, lang(796));
            amount(a.fees);
        }
        // The gross is printed together with a discount. Without one the net equals the gross, and
        // the row would repeat the same figure.
        if (a.discount != 0) {
            at(L, lang(1002));
            amount(a.gross);
            c.setFontBold(false);
            at(L, lang(695));
            amount(a.discount);
        }
        at(L, lang(1011));
        amount(a.net);

        // Tax row.
        const bool secondTax = flag("UseSecondTax");
        // Two taxes that show as zero drop the row in the preview of the discount format; on
        // paper, and in the standard format, the row stays.
        const bool skipTaxRow = discountFormat && preview() && shown(tax1) == 0 && shown(tax2) == 0;
        if (!skipTaxRow) {
            // The row has four forms. When the totals are without tax, the tax stands in the
            // amount column as a figure to add; when they are with tax, it is part of them and is
            // given as text in brackets. Without euro printing the two taxes are listed separately
            // if UseSecondTax is on; in euro printing T is printed as one sum with its conversion.
            if (!euro && !inclTax) {
                at(L, QStringLiteral("  ") + lang(1095) + QLatin1Char(' ') + app.state().FirstTaxName);
                right(C, fmt(tax1), true);
                if (secondTax) {
                    at(L, QStringLiteral("  ") + lang(1095) + QLatin1Char(' ') + text("Tax2Name"));
                    right(C, fmt(tax2), true);
                }
            } else if (!euro) {
                QString line;
                if (secondTax)
                    line = QStringLiteral("  (") + lang(1096) + QLatin1Char(' ') + cur + fmt(tax1) + QLatin1Char(' ')
                        + text("Tax1Name") + QStringLiteral("; ") + cur + fmt(tax2) + QLatin1Char(' ') + text("Tax2Name")
                        + QLatin1Char(')');
                else
                    line = QStringLiteral("  (") + lang(1096) + QLatin1Char(' ') + cur + fmt(tax1) + QLatin1Char(' ')
                        + app.state().FirstTaxName + QLatin1Char(')');
                at(L, line, true);
            } else if (!inclTax) {
                at(L, QStringLiteral("  ") + lang(1095) + QLatin1Char(' ') + app.state().FirstTaxName);
                amount(T);
            } else {
                at(L, QStringLiteral("  (") + lang(1096) + QLatin1Char(' ') + cur + fmt(T) + QStringLiteral(" (")
                          + app.state().ConversionCurrency + alt(T * R) + QStringLiteral(")") + QLatin1Char(' ')
                          + app.state().FirstTaxName + QLatin1Char(')'),
                   true);
            }
        }

        // Tested on the shown value, so an amount that would print as zero gets no row.
        if (shown(t.cashOut) != 0) {
            at(L, lang(656));
            amount(shown(t.cashOut));
        }
        const double rounding = roundingOf(app, t);
        if (rounding != 0) {
            at(L, lang(1111));
            amount(rounding);
        }
        c.setFontBold(true);
        // A refund carries a negative amount due. It is printed with the sign turned under the
        // print's own title: -25.00 appears as 25.00.
        if (t.type != TransactionType::Refund) {
            at(L, lang(1020));
            // Euro printing already has a converted amount in its own column, so the bracketed
            // conversion is added to the caption only without it.
            if (!euro && flag("PrintCurrencyConversion"))
                conversionPiece(t.amountDue);
            // Switched on after the caption, so the line runs under the amount alone, and off
            // again before the next row.
            c.setFontUnderline(true);
            amount(t.amountDue);
            c.setFontUnderline(false);
        } else {
            at(L, t.title + QLatin1Char(' '));
            if (!euro && flag("PrintCurrencyConversion"))
                conversionPiece(t.amountDue);
            c.setFontUnderline(true);
            amount(-t.amountDue);
            c.setFontUnderline(false);
        }
        c.setFontBold(false);
        // Charges, job costings and refunds have no received money to show, so the rows for it and
        // for the change are left out.
        const bool tendered = t.type == TransactionType::CashSale || t.type == TransactionType::Other;
        if (tendered) {
            end();
            at(L, lang(770));
            amount(t.received);
            // Rounded before the sign is tested. With two decimals, a shortfall of 0.004 becomes 0
            // and prints as change of zero rather than as an amount still owing.
            const double change = shown(t.changeOrOwing());
            if (change >= 0) {
                at(L, changeCaption());
                amount(change);
            } else {
                c.setFontBold(true);
                at(L, lang(802));
                c.setFontUnderline(true);
                amount(-change);
                c.setFontUnderline(false);
                c.setFontBold(false);
            }
        }

        // Footers.
        end();
        if (!preview() && !discountFormat)
            end();
        c.setFontBold(true);
        at(L, t.footer1, true);
        c.setFontBold(false);
        paymentsLine(L);
        // Explains the sign that marker() puts before taxed items. The row depends on a marker
        // text being set, not on whether a line of this print was marked.
        const QString marker = app.state().TaxMarkerText;
        if (!marker.isEmpty())
            at(L, marker + QLatin1Char(' ') + lang(1118) + QLatin1Char(' ') + app.state().FirstTaxName, true);
        c.setFontSize(rollSize());
        at(L, t.footer2, true);
        end();
        at(L, footer3(), true);
        if (!preview()) {
            // Blank rows to feed the receipt past the cutter; a stored count out of reason
            // (a damaged record) feeds none rather than a roll's length.
            const int feed = s.whole(QStringLiteral("RollAdvanceRows"), 0, 99).value_or(0);
            // Feeds one row more than the setting: a stored 5 gives 6 rows, and 0 or a rejected
            // count still gives 1. The text is a blank rather than empty.
            for (int i = 0; i < feed + 1; ++i)
                at(L, QStringLiteral(" "), true);
        }
    }

    // The row between the first and second footer, shared by the roll receipt and the invoice. A
    // cash sale prints its tender summary and the credit types their payment details; type Other
    // leaves a blank row in that place.
    void paymentsLine(double L)
    {
        switch (t.type) {
        case TransactionType::CashSale: at(L, lang(770) + QLatin1Char(' ') + t.tenderSummary, true); break;
        case TransactionType::Refund:
            // A refund given without details prints no empty details line.
            if (t.payments.trimmed().isEmpty())
                break;
            at(L, lang(677) + QStringLiteral(": ") + t.payments, true);
            break;
        case TransactionType::Charge:
        case TransactionType::JobCosting: at(L, lang(677) + QStringLiteral(": ") + t.payments, true); break;
        case TransactionType::Other: end(); break;
        }
    }

    // ---- Roll receipt in the discount format ---------------------------------------------

    void discountHeader()
    {
        // Draws two blocks side by side. The company and sale data run down from the left margin,
        // then the cursor returns to `top` and the customer is drawn from the quantity column,
        // which serves here as a left edge.
        const double L = mmX("RollLeftMarginMm");
        const PrintCustomer& cu = t.customer;
        end();
        c.setFontName(text("RollFontName"));
        c.setFontBold(true);
        c.setFontSize(rollSize() * 1.3);
        QString title = t.title;
        if (t.printCustomer) {
            // One name goes into the title: the company when there is one, otherwise the surname
            // with its form of address, otherwise the surname alone. If all are empty, the title
            // stands without a colon.
            QString who;
            if (!cu.company.isEmpty())
                who = cu.company;
            else if (!cu.mrMrs.isEmpty())
                who = cu.mrMrs + QLatin1Char(' ') + cu.surname;
            else
                who = cu.surname;
            if (!who.isEmpty())
                title += QStringLiteral(": ") + who;
        }
        at(L, title, true);
        end();
        // Taken after the title and its blank row, so both blocks start below them.
        const double top = c.CurrentY();
        if (flag("PrintCompanyDetails")) {
            c.setFontSize(rollLargeSize());
            at(L, text("CompanyName"), true);
            c.setFontBold(false);
            c.setFontSize(rollSize());
            at(L, text("CompanyAddress1") + QLatin1Char(' ') + text("CompanyAddress2"), true);
            for (const char* name : {"CompanyCityState", "CompanyPhone", "CompanyFax", "CompanyTaxNumber", "MerchantNumber"})
                if (!text(name).isEmpty())
                    at(L, text(name), true);
            end();
        }
        c.setFontBold(false);
        c.setFontSize(rollSize());
        at(L, lang(1001) + QLatin1Char(' ') + QString::number(t.refNumber), true);
        dateRows(L);
        if (!t.userName.isEmpty())
            at(L, lang(1081) + QLatin1Char(' ') + t.userName);
        // The user name is still on an open line, so this is the height of that line and not of
        // the one below. The last end() of the method moves past it.
        const double bottom = c.CurrentY();
        c.setCurrentY(top);
        if (t.printCustomer) {
            const double X = mmX("RollQtyColumnMm");
            customerRows(X, 1113);
            if (!cu.phone.isEmpty())
                at(X, lang(757) + QLatin1Char(' ') + cu.phone, true);
            if (!cu.fax.isEmpty())
                at(X, lang(758) + QLatin1Char(' ') + cu.fax, true);
        }
        // Goes back to the end of the left block, so the headings start at a height that does not
        // depend on how many customer rows were printed.
        c.setCurrentY(bottom);
        end();
    }

    void discountHeadings()
    {
        c.setFontBold(false);
        const QString cur = app.state().CurrencySymbol;
        headingColumn("RollNumberColumnMm", lang(app.state().UseStockNumbers == 1 ? 643 : 644), Align::Left);
        headingColumn("RollItemColumnMm", lang(623), Align::Left);
        headingColumn("RollQtyColumnMm", lang(636), Align::Right);
        headingColumn("RollUnitColumnMm", lang(630), Align::Left);
        headingColumn("RollPriceColumnMm", lang(1097) + cur, Align::Right);
        headingColumn("RollDiscountColumnMm", lang(695) + cur, Align::Right);
        rollHeadingsEnd();
    }

    void discountLine(const PrintLine& l)
    {
        // The unit starts at its column here, under the left-aligned unit heading of
        // discountHeadings(); rollLine() has no such heading and right-aligns it.
        rollLineStart(l, Align::Left);
        lineColumn("RollPriceColumnMm", fmt(l.n4), Align::Right);
        // The quantity is optional. A line without one has nothing to multiply by, and its
        // discount column stays blank.
        if (l.n3 != 0 && l.quantity)
            lineColumn("RollDiscountColumnMm", fmt(l.n3 * *l.quantity), Align::Right);
        rollLineEnd(l.price, l.totalPriceTaxed);
    }

    // ---- A4/letter invoice -----------------------------------------------------------------

    double S() const { return s.number(QStringLiteral("PrinterFontSize")); }

    // Works in two columns, the left margin and A4RightHeaderMm. Where both sides share a row, the
    // left text stays on the line and the right text ends it, so their order matters.
    void invoiceHeader()
    {
        const double L = mmX("A4LeftMarginMm");
        const double Rx = mmX("A4RightHeaderMm");
        // The base size of the A4 print. With 10, the company name is drawn at 12 and the title at
        // 15 when the company details are printed; without them the title is drawn at 12, and the
        // column headings are at 8.
        const double size = S();
        reportLayouts(app).PreOption205Click();
        c.setFontName(text("GeneralPrintFontName"));
        c.setFontItalic(false);
        c.setFontUnderline(false);
        if (flag("PrintCompanyDetails")) {
            end();
            c.setCurrentY(200);
            c.setFontBold(false);
            c.setFontSize(1.2 * size);
            at(L, text("CompanyName"), true);
            at(L, text("CompanyAddress1"), true);
            // Left open so that the phone number shares the row. The size is changed between the
            // two, so it applies to the phone number alone.
            at(L, text("CompanyAddress2"));
            c.setFontSize(size);
            at(Rx, text("CompanyPhone"), true);
            c.setFontSize(1.2 * size);
            c.setFontBold(true);
            at(L, text("CompanyCityState"));
            c.setFontSize(size);
            c.setFontBold(false);
            at(Rx, text("CompanyFax"), true);
            at(Rx, text("CompanyTaxNumber"), true);
            at(Rx, text("MerchantNumber"), true);
            end();
            c.setFontSize(1.5 * size);
        } else {
            // Keeps the stored space clear at the top in place of the company details: 40 mm puts
            // the cursor at 2280 twips. The end() after it adds one more line.
            c.setCurrentY(mmValue("LetterheadSpaceMm") * TwipsPerMm);
            end();
            c.setFontSize(1.2 * size);
        }
        c.setFontBold(true);
        at(L, t.title);
        c.setFontSize(size);
        c.setFontBold(false);
        at(Rx, lang(1001) + QLatin1Char(' ') + QString::number(t.refNumber), true);
        if (t.regenerating) {
            at(Rx, saleDateText(), true);
            at(Rx, lang(1103) + QStringLiteral(": ") + stamp(), true);
        } else {
            at(Rx, stamp(), true);
        }
        if (!t.userName.isEmpty())
            at(Rx, lang(1081) + QLatin1Char(' ') + t.userName, true);
        if (t.printCustomer) {
            const PrintCustomer& cu = t.customer;
            c.setFontItalic(true);
            at(L, lang(1029) + QLatin1Char(':'), true);
            c.setFontItalic(false);
            // The name stays on the line and the customer number at the right ends it. That row is
            // printed even without a name, so the line is ended in each case.
            if (!cu.mrMrs.isEmpty())
                at(L, cu.mrMrs + QLatin1Char(' ') + cu.surname);
            else if (!cu.surname.isEmpty())
                at(L, cu.surname);
            at(Rx, lang(738) + QLatin1Char(' ') + cu.custNo, true);
            for (const QString& row : {cu.company, cu.address1, cu.address2})
                if (!row.isEmpty())
                    at(L, row, true);
            if (!cu.city.isEmpty()) {
                c.setFontBold(true);
                at(L, cu.city, true);
            }
            // The state is left on an open line that the next end() breaks; without a state the
            // same end() gives a blank row before the invoice lines.
            if (!cu.state.isEmpty())
                at(L, cu.state);
            c.setFontBold(false);
            end();
        }
        end();
        c.setFontName(text("GeneralPrintFontName"));
        c.setFontSize(size);
        c.setFontBold(true);
    }

    // Chooses between two sets of amount columns: positions up to 19 with the taxes apart, or up
    // to 17 with amounts paired with their conversions. EuroPrinting alone decides this, not
    // UseSecondTax.
    bool dualTax() const { return !flag("EuroPrinting"); }

    void invoiceHeadings()
    {
        ReportLayouts& layouts = reportLayouts(app);
        const int N = dualTax() ? 19 : 17;
        c.setFontSize(0.8 * S());
        c.setFontBold(false);
        for (int k = 1; k <= N; ++k) {
            if (!(layouts.twips(k) > 0))
                continue;
            const double x = std::trunc(layouts.twips(k));
            const QString title = layouts.title(k);
            // Positions 1 to 4 hold texts and start at x; the later ones hold amounts and end
            // there. invoiceLine() divides them in the same way, which keeps the headings over
            // their figures.
            if (k <= 4)
                at(x, title);
            else
                right(x, title);
        }
        c.setFontSize(S());
    }

    void invoiceLine(const PrintLine& l)
    {
        ReportLayouts& layouts = reportLayouts(app);
        c.setFontBold(false);
        const double q = l.quantity.value_or(0);
        // False for an absent or zero quantity. The cells that divide by the quantity are then
        // left blank, and the unit taxes used in sums count as 0.
        const bool qOk = l.quantity.has_value() && q != 0;
        // The figures per unit of a line with a negative quantity are printed as negative, like
        // its totals. A tax of -2 over a quantity of -2 is 1 per unit and prints as -1.
        const double sg = q > 0 ? 1 : -1;
        const double P = l.price, TP = l.totalPrice, TT = l.totalPriceTaxed, T = l.tax, T1 = l.tax1;
        const double R = app.state().ConversionRate;
        // Indexed by column position, so the size is 20 for position 19. Positions 1 to 4 stay
        // unset because `texts` supplies them, and an unset cell prints nothing.
        std::array<std::optional<QString>, 20> cells;
        auto N = [&](double v) { return std::optional<QString>(fmt(v)); };
        auto A = [&](double v) { return std::optional<QString>(alt(v)); };
        const std::optional<QString> none;
        if (!dualTax()) {
            // The tax per unit, both taxes together. It is added to the price for the unit price
            // with tax in columns 9 and 10.
            const double u = qOk ? (TT - TP) / q : 0;
            const bool rateOk = P != 0;
            // The tax rate in percent: a price of 20 with a unit tax of 2 gives 100 * (22 / 20 -
            // 1) = 10. A price of 0 has no rate, and the column stays blank.
            const double rate = rateOk ? 100 * ((P + u) / P - 1) : 0;
            cells[5] = N(sg * P);
            cells[6] = A(sg * (P * R));
            cells[7] = qOk ? N(sg * (TT - TP) / q) : none;
            cells[8] = qOk ? A(sg * ((TT - TP) / q * R)) : none;
            cells[9] = N(sg * (P + u));
            cells[10] = A(sg * ((P + u) * R));
            cells[11] = N(TP);
            cells[12] = A(TP * R);
            cells[13] = N(TT - TP);
            cells[14] = A((TT - TP) * R);
            cells[15] = N(TT);
            cells[16] = A(TT * R);
            cells[17] = rateOk ? N(rate) : none;
        } else {
            // Tax 2 is what remains of the line's tax after tax 1. A tax of 6 with 4 of tax 1 over
            // a quantity of 2 gives 2 and 1 per unit.
            const double t1 = qOk ? T1 / q : 0;
            const double t2 = qOk ? (T - T1) / q : 0;
            const bool rateOk = P != 0;
            // The combined rate of both taxes on the price: 100 with unit taxes of 10 and 5 gives
            // 15 percent.
            const double rate = rateOk ? 100 * ((P + t1 + t2) / P - 1) : 0;
            cells[5] = N(sg * P);
            cells[6] = qOk ? N(sg * T1 / q) : none;
            cells[7] = qOk ? N(sg * (T - T1) / q) : none;
            cells[8] = N(sg * (t1 + t2));
            // Columns 9 and 10 add one tax at a time to the unit price, and column 11 adds both.
            // Columns 16, 17 and 18 do the same for the line total.
            cells[9] = qOk ? N(sg * (TP + T1) / q) : none;
            cells[10] = qOk ? N(sg * (TP + T - T1) / q) : none;
            cells[11] = N(sg * (P + t1 + t2));
            cells[12] = N(TP);
            cells[13] = N(T1);
            cells[14] = N(T - T1);
            cells[15] = N(T);
            cells[16] = N(TP + T1);
            cells[17] = N(TP + T - T1);
            cells[18] = N(TT);
            cells[19] = rateOk ? N(rate) : none;
        }
        const int last = dualTax() ? 19 : 17;
        const QString texts[5] = {{}, l.stockNo, l.description, l.quantityText, l.unit};
        for (int k = 1; k <= last; ++k) {
            // A position alone is not enough: a column whose title is empty is skipped as well,
            // and totalsBlock() applies the same test, so lines and totals fill the same columns.
            if (!(layouts.twips(k) > 0) || layouts.title(k).isEmpty())
                continue;
            const double x = std::trunc(layouts.twips(k));
            if (k <= 4)
                at(x, texts[k]);
            else if (cells[k])
                right(x, *cells[k]);
        }
    }

    // ---- Invoice totals and lower block ---------------------------------------------------

    struct Row
    {
        // In the dual layout these are the amount without tax, tax 1, tax 2, both taxes, the
        // amount with tax 1, with tax 2 and with both. The euro layout uses the first six as three
        // amounts with their conversions, and the seventh stays 0, so adding rows over seven
        // entries does no harm.
        std::array<double, 7> v{}; // letters a..g
    };

    // Spreads an amount without tax over the seven letters. With factor 1.15 and tax shares of two
    // thirds and one third, 100 gives 100, 10, 5, 15, 110, 105 and 115.
    Row splitDual(double A) const
    {
        const double T = t.taxFactor();
        const double tp = A * T - A;
        Row r;
        r.v[0] = A;
        r.v[1] = tp * t.tax1Share();
        r.v[2] = tp * t.tax2Share();
        r.v[3] = r.v[1] + r.v[2];
        r.v[4] = r.v[0] + r.v[1];
        r.v[5] = r.v[0] + r.v[2];
        r.v[6] = r.v[0] + r.v[1] + r.v[2];
        return r;
    }
    // Spreads an amount without tax over three pairs of value and conversion. With factor 1.1 and
    // a rate of 0.5, 100 gives 100, 50, 10, 5, 110 and 55.
    Row splitEuro(double A) const
    {
        const double T = t.taxFactor();
        const double R = app.state().ConversionRate;
        Row r;
        r.v[0] = A;
        r.v[1] = A * R;
        r.v[2] = A * T - A;
        r.v[3] = (A * T - A) * R;
        r.v[4] = A * T;
        r.v[5] = A * T * R;
        return r;
    }

    // The journal takes its columns from a screen layout, so its margin is multiplied by the
    // screen scale: 10 mm is 570 twips, and 855 at a scale of 1.5. Paper and preview use the plain
    // margin.
    double leftMargin() const
    {
        double L = mmX("A4LeftMarginMm");
        if (journal())
            L *= reportLayouts(app).ScreenLayoutScale();
        return L;
    }

    // The preview shares the printer layout with paper, so it shows the columns as they will
    // print; the journal has the screen layout.
    void selectLayout()
    {
        if (journal())
            reportLayouts(app).PreOption201Click();
        else
            reportLayouts(app).PreOption205Click();
    }

    // Prints fees, gross, discount and net under the amount columns of the lines. The four
    // references hand the taxes of the net to lowerBlock(), which prints them in its tax summary.
    void totalsBlock(double& bnet, double& cnet, double& cNetTax, double& dNetTax)
    {
        ReportLayouts& layouts = reportLayouts(app);
        const bool dual = dualTax();
        // Rounded before being split, so the tax columns are worked out from the fee and discount
        // that the rows show.
        const double F = shown(t.feesExclTax);
        const double D = shown(t.discountExclTax);
        const Row fees = dual ? splitDual(F) : splitEuro(F);
        const Row disc = dual ? splitDual(D) : splitEuro(D);
        const double R = app.state().ConversionRate;
        Row gross;
        if (dual) {
            // The sums of the lines in the order of the Row letters. Sums of 100 without tax, 110
            // with tax 1 and 115 in total give 100, 10, 5, 15, 110, 105 and 115. The fees are then
            // added, so the gross is lines plus fees before the discount.
            const double run[7] = {t.runningExclTax,
                                   t.runningInclTax1 - t.runningExclTax,
                                   t.runningTotal - t.runningInclTax1,
                                   t.runningTotal - t.runningExclTax,
                                   t.runningInclTax1,
                                   t.runningExclTax + (t.runningTotal - t.runningInclTax1),
                                   t.runningTotal};
            for (int i = 0; i < 7; ++i)
                gross.v[i] = run[i] + fees.v[i];
        } else {
            const double run[6] = {t.runningExclTax,
                                   t.runningExclTax * R,
                                   t.runningTotal - t.runningExclTax,
                                   (t.runningTotal - t.runningExclTax) * R,
                                   t.runningTotal,
                                   t.runningTotal * R};
            for (int i = 0; i < 6; ++i)
                gross.v[i] = run[i] + fees.v[i];
        }
        Row net;
        for (int i = 0; i < 7; ++i)
            net.v[i] = gross.v[i] + disc.v[i];
        // The third letter goes out twice because its meaning depends on the layout: it is tax 2
        // in the dual layout, read as cnet, and the whole tax in the euro layout, read as cNetTax.
        // dNetTax is used with the latter as its conversion.
        bnet = gross.v[1] + disc.v[1];
        cnet = gross.v[2] + disc.v[2];
        cNetTax = gross.v[2] + disc.v[2];
        dNetTax = gross.v[3] + disc.v[3];

        const double L = leftMargin();
        // Starts with a line break and leaves its own row open, so a row that is skipped leaves no
        // gap. lowerBlock() has to break the last row before it prints.
        auto row = [&](int label, const Row& r) {
            end();
            at(L, lang(label));
            const int letters = dual ? 7 : 6;
            for (int i = 0; i < letters; ++i) {
                // The first letter belongs under the line total without tax, which invoiceLine()
                // puts in column 12 of the dual layout and column 11 of the euro one. The last
                // letter thus falls in column 18 or 16.
                const int k = (dual ? 12 : 11) + i;
                if (!(layouts.twips(k) > 0) || layouts.title(k).isEmpty())
                    continue;
                // The odd letters of the euro layout are conversions and take the second money
                // format.
                const QString txt = (!dual && (i % 2) == 1) ? alt(r.v[i]) : fmt(r.v[i]);
                right(layouts.twips(k), txt);
            }
        };
        if (F != 0)
            row(796, fees);
        // Without a discount the gross repeats the net and is left out, except in the journal's
        // dual layout, where the row is kept.
        if (D != 0 || (journal() && dual))
            row(1002, gross);
        c.setFontBold(false);
        if (D != 0)
            row(695, disc);
        row(1011, net);
    }

    // The final amounts stand under the line totals with tax: column 18 in the dual layout, or
    // column 15 with the conversion in 16. By default the line stays open for the caller to break.
    void amountCells(double v, bool endLine = false)
    {
        ReportLayouts& layouts = reportLayouts(app);
        if (dualTax()) {
            right(layouts.twips(18), fmt(v), endLine);
        } else {
            right(layouts.twips(15), fmt(v));
            right(layouts.twips(16), alt(v * app.state().ConversionRate), endLine);
        }
    }

    // Runs from cash out to the last footer and expects the open row that totalsBlock() leaves.
    // The rows before the footers begin by breaking the line above them, so optional rows can drop
    // out without a gap.
    void lowerBlock(double bnet, double cnet, double cNetTax, double dNetTax)
    {
        const double L = leftMargin();
        const bool dual = dualTax();
        const QString cur = app.state().CurrencySymbol;
        c.setFontBold(false);
        // Clears what earlier alt() calls left in the shared state before this block converts its
        // own amounts.
        if (!dual) {
            app.state().RoundedAmount1 = 0;
            app.state().RoundedAmount2 = 0;
        }
        if (shown(t.cashOut) != 0) {
            end();
            at(L, lang(656));
            amountCells(shown(t.cashOut));
        }
        const double rounding = roundingOf(app, t);
        if (rounding != 0) {
            end();
            at(L, lang(1111));
            amountCells(rounding);
        }
        end();
        c.setFontBold(true);
        if (t.type != TransactionType::Refund) {
            c.setFontUnderline(true);
            colour(LightRed);
            at(L, lang(1020));
            if (dual && flag("PrintCurrencyConversion"))
                conversionPiece(t.amountDue);
            amountCells(t.amountDue);
            colour(Black);
            c.setFontUnderline(false);
            end();
        }
        // A charge or job costing ends with the amount due. Other types go on to the money
        // received and the change, or, for a refund, to the refunded amount, which was left out
        // above.
        if (t.type != TransactionType::Charge && t.type != TransactionType::JobCosting) {
            if (t.type != TransactionType::Refund) {
                end();
                c.setFontBold(false);
                at(L, lang(770));
                amountCells(t.received);
                end();
                // Rounded before the comparison, as in rollTotals(), so a difference too small to
                // print counts as change of zero and not as an amount owing.
                const double change = shown(t.changeOrOwing());
                if (change < 0) {
                    c.setFontBold(true);
                    c.setFontUnderline(true);
                    at(L, lang(802));
                    colour(LightRed);
                    amountCells(-change);
                    colour(Black);
                    c.setFontUnderline(false);
                } else {
                    at(L, changeCaption());
                    colour(LightBlue);
                    amountCells(change);
                    colour(Black);
                }
            } else {
                end();
                c.setFontBold(true);
                c.setFontUnderline(true);
                at(L, t.title + QLatin1Char(' '));
                if (dual && flag("PrintCurrencyConversion"))
                    conversionPiece(t.amountDue);
                colour(LightBlue);
                amountCells(-t.amountDue, dual);
                colour(Black);
            }
        }
        // Gives the tax contained in the net. The dual layout names both taxes with their amounts;
        // the euro layout prints the whole tax and its conversion.
        if (flag("UseSecondTax")) {
            c.setFontBold(false);
            c.setFontUnderline(false);
            end();
            if (dual)
                at(L, lang(1004) + QLatin1Char(' ') + cur + fmt(bnet) + QLatin1Char(' ') + text("Tax1Name")
                          + QStringLiteral("; ") + cur + fmt(cnet) + QLatin1Char(' ') + text("Tax2Name"),
                   true);
            else
                at(L, lang(1004) + QLatin1Char(' ') + cur + fmt(cNetTax) + QStringLiteral("; ")
                          + app.state().ConversionCurrency + alt(dNetTax),
                   true);
        }
        end();
        // The journal keeps the font size its canvas already has; paper and preview return to the
        // base size for the footers.
        if (!journal())
            c.setFontSize(S());
        c.setFontBold(true);
        c.setFontUnderline(false);
        at(L, t.footer1, true);
        c.setFontBold(false);
        paymentsLine(L);
        at(L, t.footer2, true);
        end();
        at(L, footer3(), true);
    }
};

} // namespace

// Cash sales and refunds follow one setting, charges and job costings another. Type Other has no
// setting and is reported as not for the roll.
bool printsOnRoll(App& app, TransactionType type)
{
    const Settings& s = app.settings();
    switch (type) {
    case TransactionType::CashSale:
    case TransactionType::Refund: return s.flag(QStringLiteral("CashSaleToRollPrinter"));
    case TransactionType::Charge:
    case TransactionType::JobCosting: return s.flag(QStringLiteral("InvoiceToRollPrinter"));
    case TransactionType::Other: break;
    }
    return false;
}

// The step from the exact amount to the one asked for: 10.00 due against 10.02 before rounding
// gives -0.02. Rounding the difference to the money format also turns the tiny remainder of a
// floating-point subtraction into 0, so the callers can compare with 0 to leave out the row.
double roundingOf(App& app, const TransactionPrint& t)
{
    return MoneyRounding::toFormat(t.amountDue - t.amountDueBeforeRounding, app.state().NormalFormat);
}

// RollDiscountFormat replaces the header, headings and lines with their discount versions, while
// the totals are shared. In that format they are drawn without the converted column, whatever
// EuroPrinting says.
void drawRollReceipt(App& app, PrintCanvas& canvas, const TransactionPrint& t, PrintMedium medium)
{
    Drawer d(app, canvas, t, medium);
    canvas.setForeColor(Black);
    if (d.flag("RollDiscountFormat")) {
        d.discountHeader();
        d.discountHeadings();
        for (const PrintLine& l : t.lines)
            d.discountLine(l);
        d.rollTotals(false, true);
        return;
    }
    d.rollHeader();
    d.rollHeadings();
    for (const PrintLine& l : t.lines)
        d.rollLine(l);
    d.rollTotals(d.flag("EuroPrinting"), false);
}

void drawInvoice(App& app, PrintCanvas& canvas, const TransactionPrint& t, PrintMedium medium)
{
    Drawer d(app, canvas, t, medium);
    canvas.setForeColor(Black);
    d.invoiceHeader();
    // The carriers are shared by the whole program, so the layout is selected directly before the
    // headings and lines read it.
    reportLayouts(app).PreOption205Click();
    d.invoiceHeadings();
    d.end();
    d.end();
    for (const PrintLine& l : t.lines) {
        // The line leaves its row open, and the end() below breaks it, so a line with no printed
        // columns still takes up a row.
        d.invoiceLine(l);
        d.end();
    }
    // Works through a Drawer of its own and continues at the canvas cursor, so the same totals can
    // also be drawn without the rest of the invoice.
    drawInvoiceTotals(app, canvas, t, medium);
    d.end();
}

// The order is fixed: the layout is selected first because both blocks read its columns, and
// totalsBlock() must run before lowerBlock() because it fills in the four tax amounts.
void drawInvoiceTotals(App& app, PrintCanvas& canvas, const TransactionPrint& t, PrintMedium medium)
{
    Drawer d(app, canvas, t, medium);
    d.selectLayout();
    double bnet = 0, cnet = 0, cNetTax = 0, dNetTax = 0;
    d.totalsBlock(bnet, cnet, cNetTax, dNetTax);
    d.lowerBlock(bnet, cnet, cNetTax, dNetTax);
}

// Prints the open sale lines of CurrentStn as an order, on the roll or on A4 according to
// OrderToRollPrinter. Prices appear only with OrderPrintPrices, in the headings as well as in the
// lines.
void drawOrder(App& app, PrintCanvas& canvas, const QString& title)
{
    // An empty transaction is enough for the Drawer here, because the helpers this function calls
    // read settings and state but nothing of the transaction.
    TransactionPrint none;
    Drawer d(app, canvas, none, PrintMedium::Paper);
    const RuntimeState& st = app.state();
    const bool roll = d.flag("OrderToRollPrinter");
    const bool prices = d.flag("OrderPrintPrices");
    const double size = roll ? d.rollSize() : d.S();
    const double L = roll ? d.mmX("RollLeftMarginMm") : d.mmX("A4LeftMarginMm");
    canvas.setForeColor(Black);
    d.end();
    canvas.setCurrentY(200);
    canvas.setFontName(d.text("GeneralPrintFontName"));
    canvas.setFontBold(true);
    canvas.setFontSize(size);
    d.at(L, app.text(878) + QLatin1Char(' ') + QString::number(st.CurrentStn) + QStringLiteral(", ") + st.CurrentSimulDetail,
         true);
    canvas.setFontBold(false);
    d.at(L, title, true);
    canvas.setFontSize(size);
    d.end();
    ReportLayouts& layouts = reportLayouts(app);
    if (!roll) {
        layouts.PreOption205Click();
        // An order uses a selection of the invoice columns. Those from 12 on hold money and are
        // left out when prices are off.
        for (int k : {1, 2, 3, 4, 12, 15, 18}) {
            if (!(layouts.twips(k) > 0))
                continue;
            if (k >= 12 && !prices)
                continue;
            const double x = std::trunc(layouts.twips(k));
            // Quantity and unit, columns 3 and 4, end at their position here, unlike on the
            // invoice, where they start at it. The lines below are aligned in the same way.
            if (k <= 2)
                d.at(x, layouts.title(k));
            else
                d.right(x, layouts.title(k));
        }
        d.end();
    } else {
        // The column titles in the language in use.
        if (d.mmValue("RollNumberColumnMm") > 0)
            d.at(d.mmX("RollNumberColumnMm"), app.text(671));
        if (d.mmValue("RollItemColumnMm") > 0)
            d.at(d.mmX("RollItemColumnMm"), app.text(645));
        if (d.mmValue("RollQtyColumnMm") > 0)
            d.right(d.mmX("RollQtyColumnMm"), app.text(636));
        if (d.mmValue("RollUnitColumnMm") > 0)
            d.right(d.mmX("RollUnitColumnMm"), app.text(630));
        d.end();
        // The heading of the total has a row of its own under the other headings.
        if (prices && d.mmValue("RollTotalColumnMm") > 0) {
            d.right(d.mmX("RollTotalColumnMm"), st.CurrencySymbol + QLatin1Char(' ') + app.text(620));
            d.end();
        }
        d.end();
    }
    d.end();
    try {
        for (const PrintLine& l : openSaleLines(app, st.CurrentStn)) {
            if (!roll) {
                // A column needs both a position and a title, as in invoiceLine().
                auto shownCol = [&](int k) { return layouts.twips(k) > 0 && !layouts.title(k).isEmpty(); };
                if (shownCol(1))
                    d.at(std::trunc(layouts.twips(1)), l.stockNo);
                if (shownCol(2))
                    d.at(std::trunc(layouts.twips(2)), l.description);
                if (shownCol(3))
                    d.right(std::trunc(layouts.twips(3)), l.quantityText);
                if (shownCol(4))
                    d.right(std::trunc(layouts.twips(4)), l.unit);
                if (prices) {
                    if (shownCol(12))
                        d.right(std::trunc(layouts.twips(12)), d.fmt(l.totalPrice));
                    if (shownCol(15))
                        d.right(std::trunc(layouts.twips(15)), d.fmt(l.tax));
                    if (shownCol(18))
                        d.right(std::trunc(layouts.twips(18)), d.fmt(l.priceTaxed));
                }
            } else {
                if (d.mmValue("RollNumberColumnMm") > 0)
                    d.at(d.mmX("RollNumberColumnMm"), l.stockNo);
                if (d.mmValue("RollItemColumnMm") > 0)
                    d.at(d.mmX("RollItemColumnMm"), l.description);
                if (d.mmValue("RollQtyColumnMm") > 0)
                    d.right(d.mmX("RollQtyColumnMm"), l.quantityText);
                if (d.mmValue("RollUnitColumnMm") > 0)
                    d.right(d.mmX("RollUnitColumnMm"), l.unit);
                if (prices && d.mmValue("RollTotalColumnMm") > 0)
                    d.right(d.mmX("RollTotalColumnMm"), d.fmt(l.priceTaxed));
            }
            d.end();
        }
    } catch (const DbError& e) {
        // The lines cannot be read: the footer still closes the order.
        logDroppedFailure(e);
    }
    // Leaves a blank row between the last line, which has already been ended, and the closing row
    // with the stamp and user name.
    d.end();
    d.at(L, st.ReportDateStamp + QStringLiteral(", ") + st.CurrentUserName, true);
}

} // namespace qv
