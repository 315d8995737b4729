/*
 * Draws the inventory list and the orders to suppliers on a PrintCanvas, on paper or on the
 * screen. The list has one drawing routine for both, which walks the window's recordset and adds
 * up the totals as it goes. An order is first previewed: the chosen supplier's lines are
 * collected, drawn page by page, and the delivery entries then complete the last page. Printing
 * collects the lines afresh and draws them with the same page routine under a newly reserved
 * number. That routine adds to m_total and m_tax, so both must be zeroed before a run over the
 * lines begins.
 */
#include "inventory/InventoryPrinting.h"

#include "printing/CanvasFailure.h"
#include "printing/ReportDates.h"
#include "core/NumericGuards.h"
#include "core/data/App.h"
#include "core/data/DataPaths.h"
#include "core/data/DatabaseFailure.h"
#include "core/data/Interlock.h"
#include "core/data/Ports.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "core/data/LanguageTexts.h"
#include "core/ports/PrintPreviewWindow.h"
#include "inventory/Form60.h"
#include "platform/Controls.h"
#include "platform/Database.h"
#include "platform/NumberText.h"
#include "platform/PrintCanvas.h"
#include "platform/Printers.h"
#include "printing/ReportSurface.h"
#include "printing/ReportLayouts.h"
#include "platform/MoneyRounding.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QSqlRecord>
#include <QDate>
#include <QDateTime>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSqlQuery>

#include <cmath>

namespace qv {

namespace {

struct PrinterChoice
{
    // Asks for one of the installed printers and gives null when the operator cancels, which
    // callers take as "do nothing". It is a stored function handed out by reference, so another
    // chooser can be put in its place for the same App.
    InventoryPrinterChooser chooser = [](App& app) -> std::shared_ptr<PrintCanvas> {
        const std::optional<int> index = app.dialogs().choosePrinter(Printers::names(), Printers::defaultIndex());
        if (!index)
            return nullptr;
        return std::make_shared<PrintCanvas>(PrintCanvas::printer(*index, app.dataFolder()));
    };
};

} // namespace

InventoryPrinterChooser& inventoryPrinterChooser(App& app)
{
    return app.kept<PrinterChoice>().chooser;
}

namespace {

// Dates as the prints show them ("05 Mar 2026"), with the month names of the shop's
// language whatever the machine's locale.
QString printedDate(App& app, const QDate& d)
{
    return ReportDates::format(d, app.language().locale());
}

double number(const QVariant& v)
{
    return variantNumber(v);
}

} // namespace

// ---- The inventory list ------------------------------------------------------------------

namespace {

// The list drawn; false when a record could not be read (the operator was told): the list
// is cut short there, without its totals.
bool drawInventoryList(Form60& f, PrintCanvas& c, bool screen, const std::function<bool(PrintCanvas&)>& pageFull)
{
    App& app = f.app();
    RuntimeState& s = app.state();
    Settings& st = app.settings();
    ReportLayouts& layouts = reportLayouts(app);
    // The layouts object is shared through the App, so the kind of layout is set before any
    // position is read from it; mm(), twips() and title() below depend on it.
    layouts.setInwardsGoodsLayout(false);
    if (screen)
        layouts.PreOption204Click();
    else
        layouts.PreOption208Click();
    const double scale = screen ? layouts.ScreenLayoutScale() : 1.0;
    // Positions are in twips, about 57 to the millimetre: a margin of 10 mm gives 570 on paper,
    // and the screen's scale is applied on top.
    const double left = st.number(QStringLiteral("A4LeftMarginMm")) * 57 * scale;
    // Taken once at the start and printed at the foot, so a long list carries the time its drawing
    // began.
    s.ReportDateStamp = ReportDates::stamp(QDateTime::currentDateTime(), app.language().locale());
    const QString fontName = screen ? QStringLiteral("Times New Roman") : st.text(QStringLiteral("GeneralPrintFontName"));
    const double size = st.number(screen ? QStringLiteral("ScreenPrintFontSize") : QStringLiteral("PrinterFontSize"));
    const QString money = s.NormalFormat;
    const QChar dec = decimalSymbol(app);
    auto fmt = [&](double v) { return NumberText::format(v, money, dec); };

    // Right-aligned columns end at their position.
    auto right = [&c](double x, const QString& text) {
        // A text 600 wide in a column at 5000 starts at 4400, so figures of different lengths line
        // up at their last digit.
        c.setCurrentX(x - c.TextWidth(text));
        c.Print(text, PrintCanvas::StayOnLine);
    };
    auto leftAt = [&c](double x, const QString& text) {
        c.setCurrentX(x);
        c.Print(text, PrintCanvas::StayOnLine);
    };

    // Title.
    const bool titles = screen || st.flag(QStringLiteral("PrintCompanyDetails"));
    c.setCurrentY(screen ? 100 : 200);
    // The screen gets the title lines in any case, while paper gets them only under the setting.
    // The company name is for paper alone.
    if (titles) {
        c.setFontName(fontName);
        c.setFontSize(screen ? size : size * 1.2);
        c.setFontBold(!screen);
        if (!screen) {
            c.setCurrentX(left);
            c.Print(st.text(QStringLiteral("CompanyName")));
            c.setFontBold(false);
        }
        c.setCurrentX(left);
        QString line;
        const int mode = s.InventoryListMode;
        // The chosen price level leads the title, except in mode 14, whose title stands without
        // it.
        if (mode != 14)
            line = f.Combo6->currentText() + QStringLiteral(". ");
        switch (mode) {
        case 1:
            line += app.text(1085) + QLatin1Char(' ') + f.Combo3->currentText();
            break;
        case 13:
            line += app.text(856);
            break;
        case 5:
            line += app.text(1084);
            break;
        case 6:
            line += app.text(740);
            break;
        case 14:
            line += app.text(1086);
            break;
        case 4:
            line += app.text(1085) + QLatin1Char(' ') + app.text(638);
            break;
        default:
            break;
        }
        c.Print(line);
        if (s.InventoryQueryActive == 1) {
            c.setCurrentX(left);
            c.Print(app.text(877) + QLatin1Char(' ') + f.queryField() + QLatin1Char(' ') + f.Combo5->currentText() +
                    QLatin1Char(' ') + f.Text36->text() + QLatin1Char('.'));
        }
        if (!screen) {
            c.setFontSize(size);
            c.Print();
        }
    }
    c.setFontName(fontName);
    c.setFontSize(size);

    // Headings.
    c.setFontBold(true);
    // Columns 1 to 9 hold texts and start at their position; 10 to 19 hold figures and end there.
    // A position of zero or less switches a column off, here as in the rows and totals.
    for (int k = 1; k <= 19; ++k) {
        if (layouts.mm(k) <= 0)
            continue;
        const double x = layouts.twips(k) * (screen ? 1 : 1);
        if (k <= 9)
            leftAt(x, layouts.title(k));
        else
            right(x, layouts.title(k));
    }
    c.Print();
    c.Print();
    c.setFontBold(false);

    // The level of the prices.
    const int levelIndex = f.Combo6->currentData().isValid() ? f.Combo6->currentData().toInt() : -1;
    // Ticked, the money columns show the value of the stock; otherwise they show the price of one
    // unit. The totals are stock values either way.
    const bool values = f.Check16->isChecked();

    double costValue = 0, exclValue = 0, inclValue = 0, specialValue = 0, profit = 0, tax1 = 0, tax2 = 0;
    Recordset* rs = f.list();
    // Without a recordset the rows are skipped and the totals are still printed, as zeros.
    if (rs) try {
        for (rs->MoveFirst(); !rs->isEOF(); rs->MoveNext()) {
            // Asked before each record, so a record is never begun on a full page. When the
            // operator stops here the totals are left out, but the result is true: false is kept
            // for a failed read.
            if (pageFull && !pageFull(c))
                return true;
            auto v = [rs](const char* name) { return rs->field(QLatin1String(name)); };
            const double stock = number(v("StockCount"));
            const double cost = number(v("Cost"));
            double excl = 0, incl = 0, r1 = 0, r2 = 0;
            // With no price level chosen (-1) the level's prices and rates stay 0, and columns 12,
            // 13 and 15 to 19 are left blank further down. Cost and special price do not depend on
            // the level.
            if (levelIndex >= 0) {
                const auto& lf = PriceFormulas::fieldsOf(PriceFormulas::Level(levelIndex));
                excl = number(v(lf.excl));
                incl = number(v(lf.incl));
                r1 = number(v(lf.tax1));
                r2 = number(v(lf.tax2));
            }
            const double specIncl = number(v("SpecIncl"));
            costValue += cost * stock;
            specialValue += specIncl * stock;
            if (levelIndex >= 0) {
                exclValue += excl * stock;
                inclValue += incl * stock;
                profit += (excl - cost) * stock;
                // Both taxes are taken from the price without tax, not one upon the other: at
                // 10.00, rates of 10 and 5 and a stock of 3, tax1 grows by 3.00 and tax2 by 1.50.
                tax1 += r1 / 100 * excl * stock;
                tax2 += r2 / 100 * excl * stock;
            }
            // With a stock of 4 and a cost of 2.50, column 11 shows 10.00 when values are wanted
            // and 2.50 when not.
            const double m = values ? stock : 1;
            auto col = [&layouts](int k) { return layouts.twips(k) > 0; };
            if (col(1))
                leftAt(layouts.twips(1), QStringLiteral("x"));
            // Column k takes entry k - 2, from Group in column 2 to Supplier in column 9; the
            // order here must follow the layout's column numbers.
            const char* texts[8] = {"Group", "Item", "BarcodeNo", "StockNo", "Unit", "LongDescript", "Category", "Supplier"};
            for (int k = 2; k <= 9; ++k)
                if (col(k))
                    leftAt(layouts.twips(k), v(texts[k - 2]).toString());
            if (col(10))
                right(layouts.twips(10), NumberText::general(stock, dec));
            // A record without an item name shows its texts and stock count but no money figures.
            if (!v("Item").toString().isEmpty()) {
                if (col(11))
                    right(layouts.twips(11), fmt(cost * m));
                if (col(14) && specIncl > 0)
                    right(layouts.twips(14), fmt(specIncl * m));
                if (levelIndex >= 0) {
                    if (col(12))
                        right(layouts.twips(12), fmt(excl * m));
                    if (col(13))
                        right(layouts.twips(13), fmt(incl * m));
                    if (col(15))
                        right(layouts.twips(15), fmt((excl - cost) * m));
                    // A tax rate is a rate in either mode: multiplying it by the stock
                    // would print a meaningless figure.
                    if (col(16))
                        right(layouts.twips(16), fmt(r1));
                    if (col(17))
                        right(layouts.twips(17), fmt(r2));
                    if (col(18))
                        right(layouts.twips(18), fmt(r1 / 100 * excl * m));
                    if (col(19))
                        right(layouts.twips(19), fmt(r2 / 100 * excl * m));
                }
            }
            c.Print();
        }
        // The recordset is the window's own, so it is put back on its first record after the walk.
        step([rs] { rs->MoveFirst(); });
    } catch (const DbError& e) {
        // The items read so far are not the inventory, nor are their totals.
        app.messageText(describeFailure(app, e), Icon::Exclamation);
        step([rs] { rs->MoveFirst(); });
        return false;
    }

    // Totals and the time of printing.
    c.Print();
    c.setFontBold(true);
    leftAt(left, app.text(1020) + QLatin1Char(' ') + s.CurrencySymbol);
    // Columns 10, 16 and 17 have no total: a sum of stock counts over unlike items, or of tax
    // rates, would say nothing.
    const std::pair<int, double> totals[] = {{11, costValue}, {12, exclValue}, {13, inclValue}, {14, specialValue},
                                             {15, profit},    {18, tax1},      {19, tax2}};
    for (const auto& [k, value] : totals)
        if (layouts.mm(k) > 0)
            right(layouts.twips(k), fmt(value));
    c.Print();
    c.setCurrentX(left);
    c.setFontBold(false);
    c.Print(app.text(1021) + QLatin1Char(' ') + s.ReportDateStamp);
    return true;
}

} // namespace

void DrawInventoryList(Form60& f, PrintCanvas& c, bool screen, const std::function<bool(PrintCanvas&)>& pageFull)
{
    // The result is dropped because a failed read has already been told to the operator.
    drawInventoryList(f, c, screen, pageFull);
}

void PrintInventoryList(Form60& f)
{
    App& app = f.app();
    std::shared_ptr<PrintCanvas> canvas = inventoryPrinterChooser(app)(app);
    if (!canvas)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The empty callback means no question about full pages is asked on the way to paper.
    if (!drawInventoryList(f, *canvas, false, {})) {
        // A list cut short is not printed as the list.
        canvas->KillDoc();
        QApplication::restoreOverrideCursor();
        f.SortByGroup();
        return;
    }
    // The result is kept until the cursor is restored, so a failure message does not appear under
    // the wait cursor.
    const bool sent = canvas->EndDoc();
    QApplication::restoreOverrideCursor();
    if (!sent)
        app.messageText(app.text(2347) + QLatin1Char(' ') + canvasFailure(app, *canvas), Icon::Exclamation, Buttons::Ok,
                        {}, 2347);
    f.SortByGroup();
}

void ViewInventoryList(Form60& f)
{
    App& app = f.app();
    // The callback gives the operator back to the inventory window. It looks the window up anew
    // instead of using `f`, which may no longer exist when it runs.
    PrintCanvas& c = ReportSurface::openCanvas(app, QString(), [&app] {
        if (Form60* inventory = app.loadedForm<Form60>()) {
            inventory->setEnabled(true);
            inventory->show();
            inventory->takeKeyboard(inventory->CommandQuit);
        }
    });
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The callback answers whether drawing may go on. On a full page it hides the inventory
    // window, asks, and on Yes clears the canvas for the next page; on No the drawing ends where
    // it stands.
    DrawInventoryList(f, c, true, [&f, &app](PrintCanvas& canvas) {
        if (!ReportSurface::pageFull(app, canvas))
            return true;
        f.hide();
        RuntimeState& s = app.state();
        s.RegisterReportOverflow = 1;
        // The wait cursor is lifted for the question and set again at once, so the single restore
        // after the drawing still balances.
        QApplication::restoreOverrideCursor();
        const bool more = app.message(1226, Icon::Question, Buttons::YesNo) == Answer::Yes;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        s.RegisterReportOverflow = 0;
        if (!more)
            return false;
        canvas.Cls();
        canvas.Print();
        return true;
    });
    QApplication::restoreOverrideCursor();
    ReportSurface::canvasDrawn(app);
}

// ---- Word wrap -----------------------------------------------------------------------------

std::optional<QStringList> wrapOrderText(const QString& w, int n)
{
    // Splits at spaces into lines of at most `n` characters. "red green blue" with n = 6 gives
    // "red", "green" and "blue": position 7 is no space, so the search goes back to the space at
    // 4, and next from 10 to the one there. Nothing is returned when `n` is zero or less or a word
    // is longer than `n`.
    QStringList lines;
    if (n <= 0)
        return std::nullopt;
    if (w.size() <= n)
        return QStringList{w};
    // Positions are 1-based as the rule is written: the character at p is w[p - 1].
    auto at = [&w](int p) { return p >= 1 && p <= w.size() ? w.at(p - 1) : QChar(); };
    int i = 0;
    while (w.size() > n + i) {
        i += 1;
        int k;
        // A space just past the width means the line fits exactly: "one two six" with n = 3 finds
        // one at position 4 and takes "one" whole.
        if (at(i + n) == QLatin1Char(' ')) {
            lines << w.mid(i - 1, n);
            k = i + n;
        } else {
            k = i + n - 1;
            while (k >= i && at(k) != QLatin1Char(' '))
                --k;
            // No space within the width: the word cannot be broken, so the whole text is refused
            // instead of being cut.
            if (k < i)
                return std::nullopt;
            lines << w.mid(i - 1, k - i);
        }
        // k is the space's 1-based position, which as a 0-based offset is the character after it,
        // so the space is dropped. As k is never below the i already raised by one, each round
        // moves on and the loop ends.
        i = k;
    }
    lines << w.mid(i);
    return lines;
}

// ---- Supplier order ---------------------------------------------------------------------

SupplierOrder::SupplierOrder(Form60& window)
    : QObject(&window)
    , m_window(window)
    , m_app(window.app())
{
}

double SupplierOrder::mm(const char* field) const
{
    // Positions and wrap widths of the order form come from this one settings table; for a
    // position, zero or less means the field is not drawn.
    return m_app.settings().fieldNumber(QStringLiteral("PrintSettings3"), QLatin1String(field));
}

qint64 SupplierOrder::storedOrderNumber() const
{
    // Gives the last number taken, with an empty field read as 0. The preview shows this plus one
    // without reserving it; only printing raises the stored number.
    return databaseFor(m_app, QStringLiteral("Global"))
        .scalar(QStringLiteral("SELECT COALESCE(\"N5\", 0) FROM \"Global\" LIMIT 1"))
        .toLongLong();
}

void SupplierOrder::StartSupplierOrder()
{
    Form60& f = m_window;
    const int i = f.Combo3->findData(QStringLiteral("Supplier"));
    if (i >= 0)
        f.Combo3->setCurrentIndex(i);
    // 856 is the caption of the reorder list; the list is built again only when another one is
    // showing.
    if (f.listCaption() != 856)
        f.ShowReorderList();
    // The mark is cleared as it is read, so the next start is not stopped by this one's empty
    // list.
    if (f.reorderListEmpty) {
        f.reorderListEmpty = false;
        return;
    }
    PrintPreviewWindow& preview = port<PrintPreviewWindow>(m_app);
    m_preview = &preview.previewWindow();
    m_previewPort = &preview;
    // Close and Change stay off while the order is being drawn. They come back when the delivery
    // entries are applied, or when the drawing stops early.
    preview.closeButton()->setEnabled(false);
    preview.changeButton()->setEnabled(false);
    preview.setPrintOrder([this] { PrintSupplierOrder(); });
    connect(preview.applyButton(), &QPushButton::clicked, this, [this] { applyInformation(); });
    // The preview's Close gives the operator back to this window (its close box too, once
    // the preview is gone).
    m_previewOpen = true;
    // Both signals lead to finishPreview, and closing may set off the two of them; m_previewOpen
    // lets only the first one act.
    connect(preview.closeButton(), &QPushButton::clicked, this, [this] { finishPreview(); });
    connect(m_preview, &QObject::destroyed, this, [this] { finishPreview(); });
    f.showSupplierChooser();
}

std::vector<SupplierOrder::Line> SupplierOrder::collectLines()
{
    // Copies the chosen supplier's records out of the window's list, the name compared without
    // regard to case. Drawing then no longer depends on the recordset, and rowId is kept so a
    // printed item's mark can be cleared. A DbError goes to the caller, which must not use a part
    // of the order.
    std::vector<Line> lines;
    Recordset* rs = m_window.list();
    if (!rs)
        return lines;
    for (rs->MoveFirst(); !rs->isEOF(); rs->MoveNext()) {
        auto v = [rs](const char* name) { return rs->field(QLatin1String(name)); };
        if (v("Supplier").toString().compare(m_company, Qt::CaseInsensitive) != 0)
            continue;
        Line l;
        l.rowId = rs->currentRowId();
        l.barcode = v("BarcodeNo").toString();
        l.stockNo = v("StockNo").toString();
        l.script = v("LongDescript").toString();
        l.item = v("Item").toString();
        l.notes = v("Notes").toString();
        // Kept as stored, so the order shows the quantity as it was entered; drawPage turns it
        // into a number only for the sums.
        l.quantity = v("BC3");
        l.unitCost = number(v("BC1"));
        l.taxRate = number(v("BC2"));
        const char* users[5] = {"UserDef1A", "UserDef2A", "UserDef3A", "UserDef4A", "UserDef5A"};
        for (int k = 0; k < 5; ++k)
            l.user[k] = v(users[k]).toString();
        lines.push_back(l);
    }
    step([rs] { rs->MoveFirst(); });
    return lines;
}

void SupplierOrder::printWrapped(PrintCanvas& c, const QString& text, int width, double left)
{
    // A text that cannot be wrapped is reported and left out, and the canvas position does not
    // move. A width of zero or less ends here too, even for a short text.
    const std::optional<QStringList> lines = wrapOrderText(text, width);
    if (!lines) {
        m_app.message(1328, Icon::Information);
        return;
    }
    for (const QString& line : *lines) {
        c.setCurrentX(left);
        c.Print(line);
    }
    // Leaves one blank line below, which callers count on when they take CurrentY as the bottom of
    // the text.
    c.Print();
}

// Draws one page: the order's head, the supplier's details, then items from `next` on until they
// run out or the page is full. `next` is left at the first item not drawn, so calling again with
// it continues the order. Each drawn item adds to m_tax and m_total, which therefore run over all
// pages. `paper` is true only for the real print, which may also clear the items' reorder marks.
SupplierOrder::PageEnd SupplierOrder::drawPage(PrintCanvas& c, qint64 orderNumber, const std::vector<Line>& lines,
                                               size_t& next, bool paper)
{
    App& app = m_app;
    Settings& st = app.settings();
    const double u = 57;
    CanvasFont font;
    font.name = st.text(QStringLiteral("GeneralPrintFontName"));
    font.size = std::max(1.0, st.number(QStringLiteral("PrinterFontSize")));
    c.setFont(font);
    // Needs both coordinates above zero; one of them set to 0 is enough to leave the field out.
    auto at = [&c, this, u](const char* xField, const char* yField, const QString& text) {
        const double x = mm(xField), y = mm(yField);
        if (x > 0 && y > 0) {
            c.setCurrentX(x * u);
            c.setCurrentY(y * u);
            c.Print(text);
        }
    };
    const QString money = app.state().NormalFormat;
    const QChar dec = decimalSymbol(app);
    auto fmt = [&](double v) { return NumberText::format(v, money, dec); };

    at("DateX", "DateY", printedDate(app, QDate::currentDate()));
    at("OrderNoX", "OrderNoY", QString::number(orderNumber));
    at("OrderedByX", "OrderedByY", app.state().CurrentUserName);
    at("SCompanyX", "SCompanyY", m_company);

    // The supplier's own record.
    QVariantMap supplier;
    // A failed read is logged and leaves the map empty, so it ends as SupplierMissing just like a
    // company with no record. Among several records of the same name the one with the lowest rowid
    // is used.
    try {
        Database& db = databaseFor(app, QStringLiteral("Suppliers"));
        QSqlQuery q = db.exec(QStringLiteral("SELECT * FROM %1 WHERE \"Company\" = ? ORDER BY rowid LIMIT 1")
                                  .arg(quoteIdentifier(QStringLiteral("Suppliers"))),
                              {m_company});
        if (q.next()) {
            const QSqlRecord r = q.record();
            for (int i = 0; i < r.count(); ++i)
                supplier.insert(r.fieldName(i), q.value(i));
        }
    } catch (const DbError& e) {
        logDroppedFailure(e);
    }
    // The date, number and company are already on the canvas by now, so the caller has to discard
    // a paper document. No item has been drawn or counted.
    if (supplier.isEmpty())
        return PageEnd::SupplierMissing;
    auto sv = [&supplier](const char* f) { return supplier.value(QLatin1String(f)).toString(); };
    at("SNumberX", "SNumberY", sv("SupplierNo"));
    at("SNameX", "SNameY", sv("MrMrs") + QLatin1Char(' ') + sv("Surname"));
    at("SAddress1X", "SAddress1Y", sv("Address1"));
    at("SAddress2X", "SAddress2Y", sv("Address2"));
    at("SCityX", "SCityY", sv("City"));
    c.setFontBold(true);
    at("SStateZipX", "SStateZipY", sv("State"));
    c.setFontBold(false);
    at("SPhoneX", "SPhoneY", sv("Phone"));
    at("SFaxX", "SFaxY", sv("Fax"));
    at("SEmailX", "SEmailY", sv("Email"));
    for (int k = 1; k <= 5; ++k) {
        const QByteArray x = "SUD" + QByteArray::number(k) + "X";
        const QByteArray y = "SUD" + QByteArray::number(k) + "Y";
        at(x.constData(), y.constData(), sv(QByteArray("UserDef" + QByteArray::number(k) + "A").constData()));
    }
    const int notesWrap = int(mm("NotesWrap"));
    if (mm("SNotesX") > 0 && mm("SNotesY") > 0 && !sv("Notes").isEmpty()) {
        c.setCurrentY(mm("SNotesY") * u);
        printWrapped(c, sv("Notes"), notesWrap, mm("SNotesX") * u);
    }
    c.Print();

    // The lines.
    m_wrappedBottom = 0;
    double position = mm("FirstItemY") * u;
    const double last = mm("LastItemY") * u;
    const double h = c.TextHeight();
    auto column = [&c, this, u](const char* xField, double y, const QString& text) {
        const double x = mm(xField);
        if (x > 0) {
            c.setCurrentX(x * u);
            c.setCurrentY(y);
            c.Print(text);
        }
    };
    while (next < lines.size()) {
        const Line& l = lines[next];
        // The next item starts below both the last row and its wrapped text: with position at 5480
        // and a description reaching 5960, it starts at 5960.
        const double y = std::max(position, m_wrappedBottom);
        // Only the start of an item is tested, so a long description or note may run past
        // LastItemY. FirstItemY must lie above LastItemY, or no page would take an item.
        if (y >= last)
            return PageEnd::Continued;
        // The tax is rounded per unit before it is multiplied, so the printed columns agree with
        // each other. With two decimals, a cost of 3.33 at 10 percent has a tax of 0.33 and comes
        // to 3.66; three of them make 10.98.
        const double tax = MoneyRounding::toFormat(l.unitCost * l.taxRate / 100, money);
        const double inclTax = l.unitCost + tax;
        const double quantity = number(l.quantity);
        const double subtotal = inclTax * quantity;
        column("BarcodeNoX", y, l.barcode);
        column("StockNoX", y, l.stockNo);
        if (mm("ScriptX") > 0) {
            c.setCurrentY(y);
            printWrapped(c, l.script, int(mm("ScriptWrap")), mm("ScriptX") * u);
            m_wrappedBottom = c.CurrentY();
        }
        column("ItemNameX", y, l.item);
        column("QuantityOrderedX", y, l.quantity.toString());
        column("PricePerUnitX", y, fmt(l.unitCost));
        column("TaxPerUnitX", y, fmt(tax));
        for (int k = 1; k <= 5; ++k) {
            const QByteArray x = "UD" + QByteArray::number(k) + "X";
            column(x.constData(), y, l.user[k - 1]);
        }
        column("PPUInclTaxX", y, fmt(inclTax));
        column("SubTotInclTaxX", y, fmt(subtotal));
        c.setCurrentY(y + h);
        m_tax += tax * quantity;
        m_total += subtotal;
        // A note of a single "." counts as no note.
        if (mm("NotesX") > 0 && !l.notes.isEmpty() && l.notes != QStringLiteral(".")) {
            // Without a description column nothing has set the bottom for this item, so it is
            // taken from below the item's row; otherwise the note could land on an earlier
            // position.
            if (mm("ScriptX") <= 0) {
                c.Print();
                m_wrappedBottom = c.CurrentY();
            }
            c.setCurrentY(m_wrappedBottom);
            printWrapped(c, l.notes, notesWrap, mm("NotesX") * u);
            m_wrappedBottom = c.CurrentY();
        }
        c.Print();
        position = c.CurrentY();
        // Printed on paper: the item is no longer waiting to be ordered.
        if (paper && st.fieldFlag(QStringLiteral("PrintSettings3"), QStringLiteral("YN1"))) {
            // The flag is held for one item's update and given up before the next is drawn. If it
            // cannot be had, the printing goes on and the item keeps its mark.
            if (const InterlockHold flag1{app, 1}) {
                step([&] {
                    databaseFor(app, QStringLiteral("Inventory"))
                        .exec(QStringLiteral("UPDATE %1 SET \"YN3\" = 0 WHERE rowid = ?")
                                  .arg(quoteIdentifier(m_window.listTable())),
                              {l.rowId});
                });
            }
        }
        // Moved on only after the item is fully drawn, so a page that ends above leaves the item
        // for the next one.
        ++next;
    }
    return PageEnd::Complete;
}

void SupplierOrder::drawTotals(PrintCanvas& c, const QString& moreNotes, const QString& requiredDate, double delivery,
                               double rate)
{
    const double u = 57;
    const QString money = m_app.state().NormalFormat;
    const QChar dec = decimalSymbol(m_app);
    if (mm("MoreNotesX") > 0 && mm("MoreNotesY") > 0 && !moreNotes.isEmpty()) {
        c.setCurrentY(mm("MoreNotesY") * u);
        printWrapped(c, moreNotes, int(mm("NotesWrap")), mm("MoreNotesX") * u);
    }
    if (mm("ReqdDateX") > 0 && mm("ReqdDateY") > 0) {
        // Day before month is tried first, then the ISO form: "5/3/2026" becomes 5 March. Anything
        // else is printed just as typed, so a wording instead of a date is possible.
        QDate d = QDate::fromString(requiredDate.trimmed(), QStringLiteral("d/M/yyyy"));
        if (!d.isValid())
            d = QDate::fromString(requiredDate.trimmed(), Qt::ISODate);
        c.setCurrentX(mm("ReqdDateX") * u);
        c.setCurrentY(mm("ReqdDateY") * u);
        c.Print(d.isValid() ? printedDate(m_app, d) : requiredDate);
    }
    // The totals stand in the column of the items' subtotals; with that column off, none of them
    // is drawn.
    const double x = mm("SubTotInclTaxX");
    if (x <= 0)
        return;
    // The charge is entered with its tax included: 110 at 10 percent holds 110 - 110 / 1.1 = 10 of
    // tax. A rate of -100 would divide by zero, so both callers refuse it first.
    const double deliveryTax = delivery - delivery / (1 + rate / 100);
    // Delivery is added for display only and m_total and m_tax stay untouched, so the same sums
    // serve again when the order is printed.
    const std::pair<const char*, double> rows[] = {
        {"DeliveryHandlingY", delivery}, {"TotalPriceInclTaxY", m_total + delivery}, {"TotalTaxY", m_tax + deliveryTax}};
    for (const auto& [field, value] : rows) {
        if (mm(field) > 0) {
            c.setCurrentX(x * u);
            c.setCurrentY(mm(field) * u);
            c.Print(NumberText::format(value, money, dec));
        }
    }
}

void SupplierOrder::supplierChosen(const QString& company)
{
    m_company = company;
    // drawPage only ever adds to these sums, so a new supplier must start from zero.
    m_total = 0;
    m_tax = 0;
    try {
        m_lines = collectLines();
    } catch (const DbError& e) {
        // An order of the lines read so far would pass for the supplier's whole order.
        m_lines.clear();
        m_app.messageText(describeFailure(m_app, e), Icon::Exclamation);
        return;
    }
    m_next = 0;
    drawPreviewPages();
}

void SupplierOrder::drawPreviewPages()
{
    if (!m_preview)
        return;
    PrintPreviewWindow& p = previewPort();
    RuntimeState& s = m_app.state();
    // Each round clears the one preview canvas and draws the next page on it, m_next carrying the
    // place in the order from page to page.
    for (;;) {
        s.OrderFormOnPreview = 1;
        m_window.setEnabled(false);
        p.changeButton()->setToolTip(m_app.text(1555));
        p.printButton()->setToolTip(m_app.text(1556));
        m_app.show(p.previewWindow());
        p.previewCanvas().Cls();
        // The number is the one expected next, not a reserved one; another station may take it
        // before this order is printed.
        const PageEnd end = drawPage(p.previewCanvas(), storedOrderNumber() + 1, m_lines, m_next, false);
        p.showDrawnPage();
        if (end == PageEnd::SupplierMissing) {
            m_app.message(1352, Icon::Exclamation);
            p.closeButton()->setEnabled(true);
            p.changeButton()->setEnabled(true);
            return;
        }
        if (end == PageEnd::Complete) {
            // Close and Change are not enabled on this path: the delivery entries have to be
            // applied first.
            previewLastPage();
            return;
        }
        if (m_app.message(1226, Icon::Question, Buttons::YesNo) != Answer::Yes) {
            p.closeButton()->setEnabled(true);
            p.changeButton()->setEnabled(true);
            return;
        }
    }
}

namespace {

// The delivery entries applied last, kept while the program runs.
struct RetainedEntries
{
    QString requiredDate, moreNotes, deliveryCharge, deliveryTaxRate;
};

RetainedEntries& retained(App& app)
{
    return app.kept<RetainedEntries>();
}

} // namespace

void SupplierOrder::previewLastPage()
{
    PrintPreviewWindow& p = previewPort();
    p.orderNumberLabel()->setText(QString::number(storedOrderNumber() + 1));
    p.totalToDateLabel()->setText(NumberText::general(m_total, decimalSymbol(m_app)));
    // YN2 decides whether the entries applied last come back or the boxes start empty, with zeros
    // for the charge and its rate.
    if (m_app.settings().fieldFlag(QStringLiteral("PrintSettings3"), QStringLiteral("YN2"))) {
        p.requiredDateBox()->setText(retained(m_app).requiredDate);
        p.moreNotesBox()->setText(retained(m_app).moreNotes);
        // An empty kept charge or rate leaves the box as it is, whereas the date and notes above
        // are set even when empty.
        if (!retained(m_app).deliveryCharge.isEmpty())
            p.deliveryChargeBox()->setText(retained(m_app).deliveryCharge);
        if (!retained(m_app).deliveryTaxRate.isEmpty())
            p.deliveryTaxRateBox()->setText(retained(m_app).deliveryTaxRate);
    } else {
        p.requiredDateBox()->clear();
        p.moreNotesBox()->clear();
        p.deliveryChargeBox()->setText(QStringLiteral("0"));
        p.deliveryTaxRateBox()->setText(QStringLiteral("0"));
    }
    // Can happen only when kept entries are used, as the other branch writes "0". The rate is then
    // the sum of the two rates in the window's first tax boxes, such as 10 and 5 giving 15; one
    // that cannot be read counts as 0.
    if (p.deliveryTaxRateBox()->text().isEmpty())
        p.deliveryTaxRateBox()->setText(formatMoney(m_app, readTypedNumber(m_app, m_window.Tax1[0]->text()).value_or(0) +
                                                readTypedNumber(m_app, m_window.Tax2[0]->text()).value_or(0)));
    p.orderInformationFrame()->show();
    p.previewWindow().takeKeyboard(p.deliveryChargeBox());
}

void SupplierOrder::applyInformation()
{
    if (!m_preview)
        return;
    PrintPreviewWindow& p = previewPort();
    // Kept as typed before the numbers are checked, so refused entries are remembered too.
    retained(m_app) = {p.requiredDateBox()->text(), p.moreNotesBox()->text(), p.deliveryChargeBox()->text(), p.deliveryTaxRateBox()->text()};
    const std::optional<double> delivery = readTypedNumber(m_app, p.deliveryChargeBox()->text());
    const std::optional<double> rate = readTypedNumber(m_app, p.deliveryTaxRateBox()->text());
    // The delivery charge and its rate must be numbers (and the rate not -100) before the
    // totals are drawn; the frame stays for a correction.
    if (!delivery || !rate || *rate == -100) {
        p.orderInformationFrame()->show();
        m_app.message(2348, Icon::Exclamation);
        p.deliveryChargeBox()->setFocus();
        return;
    }
    // Draws onto the last page, still on the canvas, using the sums gathered while the pages were
    // drawn.
    drawTotals(p.previewCanvas(), p.moreNotesBox()->text(), p.requiredDateBox()->text(), *delivery, *rate);
    p.showDrawnPage();
    p.closeButton()->setEnabled(true);
    p.changeButton()->setEnabled(true);
    p.previewWindow().takeKeyboard(p.printButton());
}

void SupplierOrder::finishPreview()
{
    if (!m_previewOpen)
        return;
    m_previewOpen = false;
    m_app.state().OrderFormOnPreview = 0;
    // The window is enabled before it is given the keyboard, since a disabled widget cannot take
    // the focus.
    m_window.setEnabled(true);
    m_window.EnableAfterOrdering();
    m_window.takeKeyboard(m_window.CommandQuit);
}

void SupplierOrder::PrintSupplierOrder()
{
    App& app = m_app;
    if (!m_preview || m_company.isEmpty())
        return;
    // The entries are read again from the boxes, since they may have changed after they were
    // applied. They and the printer are settled before a number is taken, so a wrong entry or a
    // cancelled choice uses none up.
    PrintPreviewWindow& p = previewPort();
    const std::optional<double> delivery = readTypedNumber(app, p.deliveryChargeBox()->text());
    const std::optional<double> rate = readTypedNumber(app, p.deliveryTaxRateBox()->text());
    if (!delivery || !rate || *rate == -100) {
        app.message(2348, Icon::Exclamation);
        return;
    }
    std::shared_ptr<PrintCanvas> canvas = inventoryPrinterChooser(app)(app);
    if (!canvas)
        return;

    // The number is reserved before the first page is drawn: one statement under flag 3,
    // so two stations printing at once never print the same number.
    qint64 number = 0;
    InterlockHold flag3(app, 3);
    if (!flag3)
        return;
    try {
        Database& db = databaseFor(app, QStringLiteral("Global"));
        // Raising and reading belong to one transaction, so the number read is the one just made:
        // a stored 41 becomes 42, and 42 is printed.
        Transaction tx(db);
        db.exec(QStringLiteral("UPDATE \"Global\" SET \"N5\" = COALESCE(\"N5\", 0) + 1"));
        number = db.scalar(QStringLiteral("SELECT \"N5\" FROM \"Global\" LIMIT 1")).toLongLong();
        tx.commit();
    } catch (const DbError&) {
        flag3.release();
        app.message(2348, Icon::Exclamation);
        return;
    }
    // Given up before the drawing, which may wait on the operator between pages and would hold up
    // other stations.
    flag3.release();

    QApplication::setOverrideCursor(Qt::WaitCursor);
    app.state().OrderFormOnPreview = 1;
    // The preview's sums are set aside because drawPage counts from zero again for the paper; they
    // are put back on the ways out below, so the preview's own totals stay right.
    const double total = m_total, tax = m_tax;
    m_total = 0;
    m_tax = 0;
    // The list is read anew, so the paper shows the records as they are now and not the lines
    // copied for the preview.
    m_window.ResetInventoryList();
    std::vector<Line> lines;
    try {
        lines = collectLines();
    } catch (const DbError& e) {
        // Nothing is printed: the number goes back unless another print took one since.
        canvas->KillDoc();
        QApplication::restoreOverrideCursor();
        // With number 42, the stored value goes back to 41 only while it is still 42. If another
        // station has made it 43, nothing changes and 42 stays unused.
        step([&] {
            databaseFor(app, QStringLiteral("Global"))
                .exec(QStringLiteral("UPDATE \"Global\" SET \"N5\" = \"N5\" - 1 WHERE \"N5\" = ?"), {number});
        });
        app.messageText(describeFailure(app, e), Icon::Exclamation);
        m_total = total;
        m_tax = tax;
        return;
    }
    size_t next = 0;
    bool first = true;
    // Every page is a document of its own: it is ended here, and the next one goes to a newly
    // chosen printer, which allows for changing the paper in between.
    for (;;) {
        const PageEnd end = drawPage(*canvas, number, lines, next, true);
        if (end == PageEnd::SupplierMissing) {
            canvas->KillDoc();
            QApplication::restoreOverrideCursor();
            // Once a page has gone out under this number, the number stays taken.
            if (first) {
                // Nothing was printed: the number goes back unless another print took one since.
                step([&] {
                    databaseFor(app, QStringLiteral("Global"))
                        .exec(QStringLiteral("UPDATE \"Global\" SET \"N5\" = \"N5\" - 1 WHERE \"N5\" = ?"), {number});
                });
            }
            app.message(1352, Icon::Exclamation);
            break;
        }
        if (end == PageEnd::Complete)
            drawTotals(*canvas, p.moreNotesBox()->text(), p.requiredDateBox()->text(), *delivery, *rate);
        // A page that could not be sent is reported, but the order still goes on to its next page.
        if (!canvas->EndDoc())
            app.messageText(app.text(2347) + QLatin1Char(' ') + canvasFailure(app, *canvas), Icon::Exclamation,
                            Buttons::Ok, {}, 2347);
        first = false;
        if (end == PageEnd::Complete) {
            QApplication::restoreOverrideCursor();
            break;
        }
        // Each way out of the loop has the cursor restored by now; it is set again only when
        // another page is to be drawn.
        QApplication::restoreOverrideCursor();
        if (app.message(1226, Icon::Question, Buttons::YesNo) != Answer::Yes)
            break;
        canvas = inventoryPrinterChooser(app)(app);
        if (!canvas)
            break;
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    m_total = total;
    m_tax = tax;
}

} // namespace qv
