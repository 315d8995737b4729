#include "reports/ReportDrawing.h"

#include "core/NumericGuards.h"
#include "core/data/App.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "platform/Database.h"
#include "platform/PrintCanvas.h"
#include "reports/ReportSurface.h"
#include "settings/ReportLayouts.h"

#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cmath>

namespace qv {

namespace {

enum class Align { Left, Right };
enum class Total { None, Money, Quantity };

struct Column
{
    int k;
    Align align;
    Total total;
    std::function<QString(App&, const QSqlRecord&, double&)> value; // the text; `number` the value totalled
};

double num(const QSqlRecord& r, const char* field)
{
    return r.value(QLatin1String(field)).toDouble();
}

QString text(const QSqlRecord& r, const char* field)
{
    return r.value(QLatin1String(field)).toString();
}

// The stored date and time as the system shows a general date.
QString generalDate(const QVariant& v)
{
    const QDateTime when = QDateTime::fromString(v.toString(), Qt::ISODate);
    if (!when.isValid())
        return v.toString();
    if (when.time() == QTime(0, 0))
        return QLocale::c().toString(when.date(), QStringLiteral("dd/MM/yyyy"));
    return QLocale::c().toString(when, QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

Column textCol(int k, const char* field)
{
    return {k, Align::Left, Total::None, [field](App&, const QSqlRecord& r, double&) { return text(r, field); }};
}

Column moneyCol(int k, const char* field, bool total)
{
    return {k, Align::Right, total ? Total::Money : Total::None, [field](App& a, const QSqlRecord& r, double& n) {
                n = num(r, field);
                return formatMoney(a, n);
            }};
}

Column computed(int k, std::function<double(const QSqlRecord&)> f, bool total)
{
    return {k, Align::Right, total ? Total::Money : Total::None, [f](App& a, const QSqlRecord& r, double& n) {
                n = f(r);
                return formatMoney(a, n);
            }};
}

Column dateCol(int k, const char* field)
{
    return {k, Align::Left, Total::None,
            [field](App&, const QSqlRecord& r, double&) { return generalDate(r.value(QLatin1String(field))); }};
}

const std::vector<Column>& columnsOf(ReportKind kind)
{
    static const std::vector<Column> sales{
        dateCol(1, "SaleDate"),
        textCol(2, "RefNumber"),
        textCol(3, "StockNo"),
        textCol(4, "Description"),
        {5, Align::Left, Total::Quantity,
         [](App&, const QSqlRecord& r, double& n) {
             n = num(r, "Quantity");
             return text(r, "Quantity");
         }},
        moneyCol(6, "Price", false),
        textCol(7, "Unit"),
        moneyCol(8, "Tax1", true),
        moneyCol(9, "Tax2", true),
        moneyCol(10, "Tax", true),
        moneyCol(11, "PriceTaxed", true),
        computed(12, [](const QSqlRecord& r) { return num(r, "Price") * num(r, "Quantity") - num(r, "Profit"); }, false),
        moneyCol(13, "Profit", true),
        textCol(14, "UserName"),
        textCol(15, "Customer"),
        textCol(16, "OrderNo"),
        {17, Align::Left, Total::None,
         [](App& a, const QSqlRecord& r, double&) {
             if (num(r, "CashSale") != 0)
                 return a.text(985);
             if (num(r, "Invoice") != 0)
                 return a.text(661);
             if (num(r, "Credit") != 0)
                 return a.text(1007);
             return QString();
         }},
    };
    static const std::vector<Column> summary{
        dateCol(1, "SaleDate"),
        textCol(2, "RefNumber"),
        moneyCol(3, "GrossTaxed", true),
        moneyCol(4, "Discount", true),
        moneyCol(5, "Net", true),
        moneyCol(6, "CashOut", true),
        moneyCol(7, "Other", true),
        moneyCol(8, "TotalTaxed", true),
        moneyCol(9, "Tax1", true),
        moneyCol(10, "Tax2", true),
        moneyCol(11, "NetTax", true),
        moneyCol(12, "Profit", true),
        textCol(13, "UserName"),
        textCol(14, "Customer"),
        textCol(15, "T2"),
        moneyCol(16, "CashPd", true),
        moneyCol(17, "CheckPd", true),
        moneyCol(18, "CCPd", true),
        moneyCol(19, "EFTPOSPd", true),
        moneyCol(20, "OtherPd", true),
        computed(21,
                 [](const QSqlRecord& r) {
                     return num(r, "CashPd") + num(r, "CheckPd") + num(r, "CCPd") + num(r, "EFTPOSPd") + num(r, "OtherPd")
                         - num(r, "TotalTaxed");
                 },
                 true),
        textCol(22, "Type"),
        computed(23, [](const QSqlRecord& r) { return num(r, "GrossTaxed") - (num(r, "Tax1") + num(r, "Tax2")); }, true),
        textCol(24, "Payments"),
    };
    static const std::vector<Column> goods{
        dateCol(1, "Date"),
        textCol(2, "Group"),
        textCol(3, "Item"),
        textCol(4, "BarcodeNo"),
        textCol(5, "StockNo"),
        textCol(6, "Unit"),
        textCol(7, "LongDescript"),
        textCol(8, "Category"),
        textCol(9, "Supplier"),
        textCol(10, "StockCount"),
        computed(11, [](const QSqlRecord& r) { return num(r, "Cost") * num(r, "StockCount"); }, true),
        moneyCol(16, "TaxRate", false),
        moneyCol(17, "Tax2Rate", false),
        moneyCol(18, "Tax", true),
        moneyCol(19, "Tax2", true),
    };
    switch (kind) {
    case ReportKind::SalesRecords: return sales;
    case ReportKind::SalesSummary: return summary;
    case ReportKind::InwardsGoods: return goods;
    }
    return sales;
}

} // namespace

double ReportPass::decidingTotal() const
{
    switch (kind) {
    case ReportKind::SalesRecords: return totals[11];
    case ReportKind::SalesSummary: return totals[3];
    case ReportKind::InwardsGoods: return totals[11];
    }
    return 0;
}

void selectReportLayout(App& app, ReportKind kind, bool toPrinter)
{
    ReportLayouts& layouts = reportLayouts(app);
    switch (kind) {
    case ReportKind::SalesRecords:
        toPrinter ? layouts.PreOption206Click() : layouts.PreOption202Click();
        break;
    case ReportKind::SalesSummary:
        toPrinter ? layouts.PreOption207Click() : layouts.PreOption203Click();
        break;
    case ReportKind::InwardsGoods:
        layouts.setInwardsGoodsLayout(true);
        toPrinter ? layouts.PreOption208Click() : layouts.PreOption204Click();
        break;
    }
}

double reportMargin(App& app, bool toPrinter)
{
    const double mm = app.settings().number(QStringLiteral("A4LeftMarginMm"));
    const double twipsPerMm = app.state().TwipsPerMm > 0 ? app.state().TwipsPerMm : 57;
    return twipsPerMm * std::floor(mm) * (toPrinter ? 1.0 : reportLayouts(app).ScreenLayoutScale());
}

void drawReportPass(App& app, PrintCanvas& canvas, const ReportSelection& selection, ReportPass& pass)
{
    using namespace ReportSurface;
    ReportLayouts& layouts = reportLayouts(app);
    const std::vector<Column>& columns = columnsOf(pass.kind);
    const double size = [&] {
        const double s = app.settings().number(pass.toPrinter ? QStringLiteral("PrinterFontSize")
                                                               : QStringLiteral("ScreenPrintFontSize"));
        return s > 0 ? s : 9;
    }();
    pass.totals.fill(0);
    pass.records = 0;
    pass.ended = false;

    // The titles of the columns, aligned as their values.
    canvas.setFontBold(!pass.toPrinter);
    canvas.setFontSize(size);
    for (const Column& c : columns) {
        if (!layouts.isPrinted(c.k))
            continue;
        const QString title = layouts.title(c.k);
        if (c.align == Align::Right)
            right(canvas, layouts.x(c.k), title);
        else
            left(canvas, layouts.x(c.k), title);
    }
    canvas.Print();
    canvas.Print();

    Database& db = ReportSelection::database(app, pass.kind);
    QSqlQuery q(db.handle());
    q.setForwardOnly(true);
    if (!q.prepare(selection.selectSql()))
        throw DbError(q.lastError().text());
    for (int i = 0; i < selection.params.size(); ++i)
        q.bindValue(i, selection.params.at(i));
    if (!q.exec())
        throw DbError(q.lastError().text());
    CanvasFont body;
    body.name = QStringLiteral("Arial");
    body.size = size;
    while (q.next()) {
        const QSqlRecord r = q.record();
        if (!pass.toPrinter && pass.nextPage && pageFull(app, canvas) && !pass.nextPage()) {
            pass.ended = true;
            return;
        }
        canvas.setFont(body);
        ++pass.records;
        for (const Column& c : columns) {
            double n = 0;
            const QString shown = c.value(app, r, n);
            if (!layouts.isPrinted(c.k))
                continue;
            if (c.total != Total::None)
                pass.totals[c.k] += n;
            if (c.align == Align::Right)
                right(canvas, layouts.x(c.k), shown);
            else
                left(canvas, layouts.x(c.k), shown);
        }
        canvas.Print();
    }

    // The totals line.
    canvas.Print();
    canvas.setFontBold(true);
    left(canvas, reportMargin(app, pass.toPrinter),
         pass.toPrinter ? app.text(1020) + QLatin1Char(' ') + app.state().CurrencySymbol
                        : app.text(1020) + app.state().CurrencySymbol);
    for (const Column& c : columns) {
        if (c.total == Total::None || !layouts.isPrinted(c.k))
            continue;
        if (c.total == Total::Quantity)
            left(canvas, layouts.x(c.k), NumberText::general(pass.totals[c.k]));
        else
            right(canvas, layouts.x(c.k), formatMoney(app, pass.totals[c.k]));
    }
}

QStringList exportTitles(App& app, ReportKind kind, int columns)
{
    auto t = [&](int n) { return app.text(n); };
    QStringList titles;
    switch (kind) {
    case ReportKind::SalesRecords: {
        titles = {QStringLiteral("STN"), t(768), t(641), t(850), t(643), t(623), t(636), t(604), t(1008), t(698),
                  t(738), t(1001), t(1006), t(327), t(627), t(1004), t(1121), t(1122), t(762)};
        for (int i = 20; i <= 27; ++i)
            titles << QString();
        titles << t(630);
        for (int i = 29; i <= 36; ++i)
            titles << QString();
        titles << t(677) << t(711) << t(1031) << t(985) << t(1007) << t(800) << t(805);
        for (int i = 44; i <= 49; ++i)
            titles << QString();
        titles << t(2022) << t(2023);
        break;
    }
    case ReportKind::SalesSummary: {
        titles = {QStringLiteral("Null"), t(768), t(1002), t(1006), t(226), t(1011), t(1009), t(660), t(762), t(658),
                  t(698), t(738), t(1001), t(770), t(802), t(1005), t(2024), t(627), t(1003), t(1121), t(1122), t(1008),
                  t(2025), t(2026), t(2027)};
        for (int i = 26; i <= 31; ++i)
            titles << QString();
        titles << t(2028) << t(2029) << t(2030) << t(2031) << t(2032) << t(656) << t(657) << t(658) << t(659) << t(660)
               << t(677);
        for (int i = 43; i <= 52; ++i)
            titles << QString();
        titles << t(2022) << t(2023);
        break;
    }
    case ReportKind::InwardsGoods: {
        titles = {t(768), t(641), t(643), t(644), t(623), t(624), t(630), t(646), t(638), t(850), t(689), t(872), t(637)};
        for (int n : {1119, 1120, 1121, 1122})
            for (const char* level : {"A", "B", "C", "S"})
                titles << t(n) + QLatin1String(level);
        break;
    }
    }
    while (titles.size() < columns)
        titles << QString();
    return titles.mid(0, columns);
}

QString exportText(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
        return QString::number(value.toDouble(), 'g', 15);
    default:
        return value.toString();
    }
}

} // namespace qv
