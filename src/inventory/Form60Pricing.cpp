// The price panel of the inventory window: four price levels side by side, kept consistent
// while the operator types. Each box has a rule that runs whenever its text changes (typed
// or written by another rule), nested, before the writing rule goes on; several rules rely
// on that order. Numbers are read from the boxes as shown, so a chained computation works
// with the rounded amount the operator sees.
#include "inventory/Form60.h"

#include "core/NumericGuards.h"
#include "core/GroupTitles.h"
#include "core/data/App.h"
#include "core/data/Settings.h"
#include "platform/Controls.h"
#include "platform/NumberText.h"
#include "platform/ReadableColours.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <array>

namespace qv {

using PriceFormulas::Level;

namespace {

// Runs a callback when a box gains or loses the focus.
class FocusWatch : public QObject
{
public:
    FocusWatch(QWidget* box, std::function<void()> in, std::function<void()> out)
        : QObject(box)
        , m_in(std::move(in))
        , m_out(std::move(out))
    {
        box->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn && m_in)
            m_in();
        else if (event->type() == QEvent::FocusOut && m_out)
            m_out();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_in;
    std::function<void()> m_out;
};

// A locked price box: light grey, with black text whether the box is enabled or not (the
// disabled grey text does not read on it).
QString greyBack()
{
    return QStringLiteral("background-color: %1; color: black").arg(paletteColour(7).name());
}

} // namespace

void Form60::buildPricePanel()
{
    Frame6 = frame(this, "Frame6", QStringLiteral("Price Setting"), kSideLeft, 60, kSideWidth, kPriceHeight);
    QWidget* f = Frame6;
    const double lx = 60, lw = 1060, cx = 1160, cw = 800, rowH = 290, checkH = 265, tickTop = 300;
    const char* levelLabels[4] = {"Label21", "Label37", "Label36", "Label28"};
    const QString levelTexts[4] = {QStringLiteral("Price A"), QStringLiteral("Price B"), QStringLiteral("Price C"),
                                   QStringLiteral("Special")};
    const char* inputs[4] = {"Text21", "Text121", "Text221", "Text23"};
    const char* profits[4] = {"Text6", "Text106", "Text206", "Text22"};
    const char* excls[4] = {"Text24", "Text124", "Text224", "Text25"};
    const char* incls[4] = {"Text27", "Text127", "Text227", "Text26"};
    const char* tax1s[4] = {"Text7", "Text107", "Text207", "Text307"};
    const char* tax2s[4] = {"Text29", "Text129", "Text229", "Text329"};
    const char* taxIns[4] = {"Check3", "Check103", "Check203", "Check6"};
    const char* specials[3] = {"Check5", "Check105", "Check205"};
    const char* exempts[4] = {"Check8", "Check108", "Check208", "Check9"};

    double y = kTitleRoom;
    // A level's heading reaches to the next one's.
    for (int l = 0; l < 4; ++l)
        makeLabel(f, levelLabels[l], levelTexts[l], cx + l * (cw + 20), y, cw + 20, 255);
    // One row a quantity: its caption, then the box of each level.
    struct Row
    {
        const char* label;
        QString caption;
        const char* const* boxes;
        std::array<QLineEdit*, 4>& into;
        QLabel** keep; // the caption the rules change, else null
    };
    const Row rows[] = {{"Label27", QStringLiteral("Input Price"), inputs, Input, &Label27},
                        {"Label10", QStringLiteral("Profit %"), profits, Profit, nullptr},
                        {"Label16", QStringLiteral("Excl Tax"), excls, Excl, nullptr},
                        {"Label17", QStringLiteral("Incl tax"), incls, Incl, nullptr},
                        {"Label11", QStringLiteral("Tax 1 %"), tax1s, Tax1, &Label11},
                        {"Label30", QStringLiteral("Tax 2 %"), tax2s, Tax2, &Label30}};
    for (const Row& row : rows) {
        y += rowH;
        QLabel* caption = makeLabel(f, row.label, row.caption, lx, y + 20, lw, 255);
        if (row.keep)
            *row.keep = caption;
        for (int l = 0; l < 4; ++l)
            row.into[l] = named<QLineEdit>(f, row.boxes[l], cx + l * (cw + 20), y, cw, 270);
    }
    // The ticks, a row a level, beside the level's name: a level's three ticks side by side
    // under its boxes would be narrower than their captions on a small screen.
    y += tickTop;
    const char* tickLevels[4] = {"TickLevel1", "TickLevel2", "TickLevel3", "TickLevel4"};
    const double tx = cx, tw = 1080;
    for (int l = 0; l < 4; ++l) {
        if (l > 0)
            y += checkH;
        makeLabel(f, tickLevels[l], levelTexts[l], lx, y, lw, 255);
        if (l < 3) {
            UseSpecial[l] = named<QCheckBox>(f, specials[l], tx, y, tw, 255);
            UseSpecial[l]->setText(QStringLiteral("Special?"));
        } else {
            Check4 = named<QCheckBox>(f, "Check4", tx, y, tw, 255);
            Check4->setText(QStringLiteral("Special"));
            Check4->hide();
        }
        Exempt[l] = named<QCheckBox>(f, exempts[l], tx + tw + 20, y, tw, 255);
        Exempt[l]->setText(QStringLiteral("Exempt"));
        TaxInPrice[l] = named<QCheckBox>(f, taxIns[l], tx + 2 * (tw + 20), y, tw, 255);
        TaxInPrice[l]->setText(QStringLiteral("Tax in?"));
    }
    y += checkH;
    Frame7 = frame(f, "Frame7", QStringLiteral("Set price by"), lx, y, 2040, 540);
    Option1 = named<QRadioButton>(Frame7, "Option1", 60, kTitleRoom - 20, 960, 255);
    Option1->setText(QStringLiteral("Profit?"));
    Option2 = named<QRadioButton>(Frame7, "Option2", 1080, kTitleRoom - 20, 900, 255);
    Option2->setText(QStringLiteral("Price?"));
    Option1->setChecked(true);
    Check14 = named<QCheckBox>(f, "Check14", 2160, y + kTitleRoom - 20, 2260, 255);
    Check14->setText(QStringLiteral("AutoPrice &B, C, Special"));
    // The help picture stands where the level headings leave the captions' column free.
    HelpPicture[1] = helpPicture(f, "HelpPicture2", lx, kTitleRoom - 15);

    for (int l = 0; l < 4; ++l) {
        Excl[l]->setReadOnly(true);
        Incl[l]->setReadOnly(true);
        Excl[l]->setStyleSheet(greyBack());
        Incl[l]->setStyleSheet(greyBack());
        Excl[l]->setFocusPolicy(Qt::NoFocus);
        Incl[l]->setFocusPolicy(Qt::NoFocus);
        for (QLineEdit* box : {Input[l], Profit[l], Tax1[l], Tax2[l]})
            NumericKeyFilter::install(app(), box, NumericKeys::DigitsMinusDecimal);
    }
    NumericKeyFilter::install(app(), Text4, NumericKeys::DigitsMinusDecimal);
    for (QLineEdit* box : {Excl[3], Incl[3], Input[3], Profit[3]})
        box->setStyleSheet(box->styleSheet() + QStringLiteral("; color: %1").arg(warningRed().name()));

    connect(Text4, &QLineEdit::textChanged, this, [this] { costChanged(); });
    connect(Profit[0], &QLineEdit::textChanged, this, [this] { profitAChanged(); });
    connect(Input[0], &QLineEdit::textChanged, this, [this] { inputAChanged(); });
    for (int l = 0; l < 4; ++l) {
        if (l > 0) {
            connect(Profit[l], &QLineEdit::textChanged, this, [this, l] { profitChanged(l); });
            connect(Input[l], &QLineEdit::textChanged, this, [this, l] { inputChanged(l); });
        }
        connect(Excl[l], &QLineEdit::textChanged, this, [this, l] { exclChanged(l); });
        connect(Incl[l], &QLineEdit::textChanged, this, [this, l] { inclChanged(l); });
        connect(Tax1[l], &QLineEdit::textChanged, this, [this, l] { taxChanged(l, Tax1[l]); });
        connect(Tax2[l], &QLineEdit::textChanged, this, [this, l] { taxChanged(l, Tax2[l]); });
        new FocusWatch(Input[l], [this, l] { inputEntered(l); }, [this, l] { inputLeft(l); });
        new FocusWatch(Profit[l], [this, l] { profitEntered(l); }, [this, l] {
            if (!m_updating) {
                if (auto v = num(Profit[l]))
                    write(Profit[l], plain(*v));
            }
        });
    }
    for (QCheckBox* c : UseSpecial) {
        connect(c, &QCheckBox::toggled, this, [this] { specialRule(); });
        new FocusWatch(c, [this] { specialRule(); }, {});
    }
    connect(Check14, &QCheckBox::toggled, this, [this] { autoPriceChanged(); });
    connect(Option1, &QRadioButton::toggled, this, [this](bool on) {
        if (on && sellPriceInstead())
            setSellPriceInstead(false);
    });
    connect(Option2, &QRadioButton::toggled, this, [this](bool on) {
        if (!on)
            return;
        if (!sellPriceInstead())
            setSellPriceInstead(true);
        const bool show = !Check14->isChecked();
        for (int l = 1; l < 4; ++l) {
            Input[l]->setVisible(show);
            TaxInPrice[l]->setVisible(show);
        }
    });
    // Repeat Previous is offered until the operator starts on the prices.
    for (QRadioButton* o : {Option1, Option2})
        new FocusWatch(o, [this] { Command29->setEnabled(false); }, {});
    setSellPriceInstead(false);
}

// ---- Reading and writing ---------------------------------------------------------------------

std::optional<double> Form60::num(const QLineEdit* box) const
{
    return readTypedNumber(app(), box->text());
}

double Form60::cost() const
{
    return num(Text4).value_or(0);
}

double Form60::rate(const QLineEdit* box) const
{
    return num(box).value_or(0);
}

QString Form60::plain(double v) const
{
    return NumberText::general(v, decimalSymbol(app()));
}

QString Form60::money(double v) const
{
    return formatMoney(app(), v);
}

void Form60::write(QLineEdit* box, const QString& text)
{
    box->setText(text);
}

void Form60::writeNumber(QLineEdit* box, double v)
{
    if (std::isfinite(v))
        box->setText(plain(v));
}

bool Form60::focusIn(const QLineEdit* box) const
{
    return box->hasFocus();
}

bool Form60::sellPriceInstead() const
{
    return m_sellPriceInstead;
}

std::optional<double> Form60::markUp(int level) const
{
    return PriceFormulas::autoFillMarkUp(app(), Level(level), Combo2->currentText());
}

void Form60::clearAutomaticTicks(bool autoPriceToo)
{
    if (autoPriceToo)
        Check14->setChecked(false);
    for (int l = 1; l < 4; ++l)
        AutoFill[l] = false;
    for (QCheckBox* c : TaxInPrice)
        c->setChecked(false);
}

// A level's price including tax from its own price excluding tax and its own rates.
void Form60::inclFromOwnExcl(int l)
{
    if (auto e = num(Excl[l]))
        writeNumber(Incl[l], PriceFormulas::inclFromExcl(*e, rate(Tax1[l]), rate(Tax2[l])));
}

// A level's prices from the cost and the profit in its box.
void Form60::pricesFromProfit(int l)
{
    if (auto p = num(Profit[l])) {
        writeNumber(Excl[l], PriceFormulas::priceFromProfit(cost(), *p));
        inclFromOwnExcl(l);
    }
}

// A level's prices from the price the operator typed, which includes tax when its "Tax in
// Price?" box is ticked. `inclToo` is false where the rule leaves the price including tax.
void Form60::pricesFromInput(int l, double typed, bool inclToo)
{
    if (TaxInPrice[l]->isChecked()) {
        if (auto e = PriceFormulas::exclFromIncl(typed, rate(Tax1[l]), rate(Tax2[l])))
            writeNumber(Excl[l], *e);
        writeNumber(Incl[l], typed);
    } else {
        writeNumber(Excl[l], typed);
        if (inclToo)
            writeNumber(Incl[l], PriceFormulas::inclFromExcl(typed, rate(Tax1[l]), rate(Tax2[l])));
    }
}

// AutoFill: the profits of the levels that follow A, from A's price marked up by the
// category's percentage.
void Form60::autoFillProfits()
{
    const double c = cost();
    for (int l = 1; l < 4; ++l) {
        if (!AutoFill[l])
            continue;
        const std::optional<double> m = markUp(l);
        const std::optional<double> exclA = num(Excl[0]);
        if (m && exclA)
            if (auto p = PriceFormulas::profit(*exclA * (1 + *m / 100), c))
                writeNumber(Profit[l], *p);
    }
}

// ---- The rules -------------------------------------------------------------------------------

// R1: the cost changes.
void Form60::costChanged()
{
    if (m_updating)
        return;
    if (Text4->text().isEmpty()) {
        write(Text4, QStringLiteral("0"));
        return;
    }
    const std::optional<double> c = num(Text4);
    if (c) {
        if (Option1->isChecked() && m_state == State::Browsing) {
            for (int l = 0; l < 4; ++l) {
                if (auto e = num(Excl[l]))
                    if (auto p = PriceFormulas::profit(*e, *c))
                        writeNumber(Profit[l], *p);
            }
        } else if (Option1->isChecked()) {
            for (int l : {0, 3, 1, 2}) {
                if (auto p = num(Profit[l]))
                    writeNumber(Excl[l], PriceFormulas::priceFromProfit(*c, *p));
                inclFromOwnExcl(l);
            }
        } else {
            for (int l = 0; l < 4; ++l) {
                if (auto in = num(Input[l]))
                    if (auto p = PriceFormulas::profit(*in, *c))
                        writeNumber(Profit[l], *p);
            }
        }
    }
    Text38->setText(money(c.value_or(0) * num(Text12).value_or(0)));
}

// R2: leaving the cost box. A cost of 0 would make every profit meaningless: the smallest
// amount the money format still shows takes its place.
void Form60::costLeft()
{
    const std::optional<double> c = num(Text4);
    if (!c)
        return;
    write(Text4, money(*c));
    if (*c == 0) {
        for (double candidate : {0.0001, 0.001, 0.01, 0.1, 1.0}) {
            write(Text4, plain(candidate));
            write(Text4, money(candidate));
            if (num(Text4).value_or(0) != 0)
                break;
        }
    }
    write(Text4, money(cost()));
}

void Form60::DuplicateText6Change()
{
    pricesFromProfit(0);
    autoFillProfits();
}

// R3: the profit of price A changes (also a new price category chosen).
void Form60::profitAChanged()
{
    if (m_updating)
        return;
    if (!m_owns[0] && (!TaxInPrice[0]->isChecked() || Option1->isChecked()) && focusIn(Profit[0]))
        pricesFromProfit(0);
    autoFillProfits();
}

// R4: the profit of B, C or Special changes.
void Form60::profitChanged(int l)
{
    if (m_updating || m_owns[l])
        return;
    if (TaxInPrice[l]->isChecked() && Option2->isChecked())
        return;
    if (!focusIn(Profit[l]) && !focusIn(Profit[0]))
        return;
    pricesFromProfit(l);
}

// R5: the input price of A changes.
void Form60::inputAChanged()
{
    if (m_updating)
        return;
    if (Input[0]->text().isEmpty()) {
        write(Input[0], QStringLiteral("0"));
        return;
    }
    if (Option1->isChecked())
        return;
    if (m_text21LF) {
        m_text21LF = false;
        return;
    }
    const std::optional<double> in = num(Input[0]);
    if (!in)
        return;
    pricesFromInput(0, *in, true);
    // AutoFill: the levels follow A's price, marked up by the category's percentage. Each
    // level's price including tax comes from its own price excluding tax and its own rates,
    // so the stored pair never implies another level's tax.
    for (int l = 1; l < 4; ++l) {
        if (!AutoFill[l])
            continue;
        const std::optional<double> m = markUp(l);
        const std::optional<double> exclA = num(Excl[0]);
        if (!m || !exclA)
            continue;
        const double price = *exclA * (1 + *m / 100);
        writeNumber(Input[l], price);
        writeNumber(Excl[l], price);
        inclFromOwnExcl(l);
    }
}

// R6: the input price of B, C or Special changes.
void Form60::inputChanged(int l)
{
    if (m_updating)
        return;
    if (!focusIn(Input[l]) && !focusIn(Input[0]))
        return;
    if (Input[l]->text().isEmpty()) {
        write(Input[l], QStringLiteral("0"));
        return;
    }
    if (Option1->isChecked())
        return;
    const std::optional<double> in = num(Input[l]);
    if (!in)
        return;
    pricesFromInput(l, *in, !TaxInPrice[0]->isChecked());
}

// R7: leaving an input box puts the price excluding tax into it, recomputing nothing.
void Form60::inputLeft(int l)
{
    if (m_updating)
        return;
    m_owns[l] = false;
    if (l == 0) {
        m_text21LF = true;
        const QString before = Input[0]->text();
        write(Input[0], Excl[0]->text());
        if (Input[0]->text() == before)
            m_text21LF = false;
    } else {
        ++m_updating;
        write(Input[l], Excl[l]->text());
        --m_updating;
    }
    TaxInPrice[l]->setChecked(false);
}

// R8: entering a box.
void Form60::inputEntered(int l)
{
    if (m_updating)
        return;
    m_owns[l] = true;
    if (auto v = num(Input[l]))
        write(Input[l], money(*v));
    QMetaObject::invokeMethod(Input[l], &QLineEdit::selectAll, Qt::QueuedConnection);
}

void Form60::profitEntered(int l)
{
    if (m_updating)
        return;
    m_owns[l] = false;
    if (auto v = num(Profit[l]))
        write(Profit[l], NumberText::format(*v, QStringLiteral("0.000000000"), decimalSymbol(app())));
    QMetaObject::invokeMethod(Profit[l], &QLineEdit::selectAll, Qt::QueuedConnection);
}

// R9: a price excluding tax changes.
void Form60::exclChanged(int l)
{
    if (m_updating)
        return;
    const std::optional<double> e = num(Excl[l]);
    if (e) {
        const QString formatted = money(*e);
        if (formatted != Excl[l]->text()) {
            write(Excl[l], formatted);
            return;
        }
    }
    if (sellPriceInstead() && e)
        if (auto p = PriceFormulas::profit(*e, cost()))
            writeNumber(Profit[l], *p);
    if (Option1->isChecked())
        write(Input[l], Excl[l]->text());
    colourBelowCost();
}

// R10: a price including tax changes.
void Form60::inclChanged(int l)
{
    if (m_updating)
        return;
    if (auto v = num(Incl[l])) {
        const QString formatted = money(*v);
        if (formatted != Incl[l]->text()) {
            write(Incl[l], formatted);
            return;
        }
    }
    if (l == 0 && Tax2[0]->text().isEmpty())
        write(Tax2[0], QStringLiteral("0"));
}

// R11: a tax rate changes: typed, the price excluding tax stays; written by the record or
// a default, the price including tax stays.
void Form60::taxChanged(int l, QLineEdit* box)
{
    if (m_updating)
        return;
    if (box->text().isEmpty()) {
        write(box, QStringLiteral("0"));
        return;
    }
    if (focusIn(box)) {
        inclFromOwnExcl(l);
    } else if (auto i = num(Incl[l])) {
        if (auto e = PriceFormulas::exclFromIncl(*i, rate(Tax1[l]), rate(Tax2[l])))
            writeNumber(Excl[l], *e);
    }
}

// R13: AutoPrice.
void Form60::autoPriceChanged()
{
    const bool on = Check14->isChecked();
    for (int l = 1; l < 4; ++l) {
        AutoFill[l] = on;
        if (on) {
            TaxInPrice[l]->hide();
            if (Option2->isChecked())
                Input[l]->hide();
        } else if (Option2->isChecked()) {
            TaxInPrice[l]->show();
            Input[l]->show();
        }
        TaxInPrice[l]->setChecked(false);
    }
}

// R14: "Sell Price instead?": prices are typed instead of profits.
void Form60::setSellPriceInstead(bool on)
{
    m_sellPriceInstead = on;
    sellPriceInsteadOn() = on;
    if (on) {
        Input[0]->show();
        TaxInPrice[0]->show();
        Label27->show();
        if (!app().settings().flag(QStringLiteral("AutoPriceByDefault"))) {
            for (int l = 1; l < 4; ++l) {
                Input[l]->show();
                TaxInPrice[l]->show();
            }
        }
        for (QLineEdit* p : Profit) {
            p->setEnabled(false);
            p->setStyleSheet(greyBack());
        }
        for (int l = 0; l < 4; ++l)
            write(Input[l], TaxInPrice[l]->isChecked() ? Incl[l]->text() : Excl[l]->text());
    } else {
        for (int l = 0; l < 4; ++l) {
            Input[l]->hide();
            TaxInPrice[l]->setChecked(false);
            TaxInPrice[l]->hide();
            Profit[l]->setEnabled(true);
            Profit[l]->setStyleSheet(l == 3 ? QStringLiteral("color: %1").arg(warningRed().name()) : QString());
            Tax1[l]->setEnabled(true);
            Tax2[l]->setEnabled(Label30->isEnabled());
        }
        Label27->hide();
        Text4->setEnabled(true);
    }
}

// R17: `Special` is on while any level sells at the special price.
void Form60::specialRule()
{
    Check4->setChecked(UseSpecial[0]->isChecked() || UseSpecial[1]->isChecked() || UseSpecial[2]->isChecked());
    colourBelowCost();
}

// The price excluding tax of A, B and C turns yellow while it is below the cost (a special
// price of the level excepted).
void Form60::colourBelowCost()
{
    const double c = cost();
    for (int l = 0; l < 3; ++l) {
        const double e = num(Excl[l]).value_or(0);
        const bool below = e < c && e != 0 && !UseSpecial[l]->isChecked();
        Excl[l]->setStyleSheet(below ? QStringLiteral("background-color: %1; color: black").arg(paletteColour(14).name()) : greyBack());
    }
}

// The panel from the current record.
void Form60::UpdatePricingPanel()
{
    if (!m_list || m_list->isEOF() || m_list->isBOF()) {
        QApplication::beep();
        OnErrMoveLast();
        return;
    }
    for (int l = 1; l < 4; ++l)
        AutoFill[l] = false;
    for (QCheckBox* c : TaxInPrice)
        c->setChecked(false);
    Recordset& rs = *m_list;
    auto stored = [&rs](const char* f) { return rs.field(QLatin1String(f)); };
    for (int l = 0; l < 4; ++l) {
        const auto& f = PriceFormulas::fieldsOf(Level(l));
        const QString excl = plain(variantNumber(stored(f.excl)));
        write(Input[l], excl);
        write(Excl[l], excl);
        write(Incl[l], plain(variantNumber(stored(f.incl))));
    }
    for (int l = 0; l < 4; ++l) {
        const QVariant m = stored(PriceFormulas::fieldsOf(Level(l)).margin);
        if (!m.isNull() && m.isValid()) {
            ++m_updating;
            write(Profit[l], plain(variantNumber(m)));
            --m_updating;
        }
    }
    const double c = variantNumber(stored("Cost"));
    write(Text4, money(c));
    for (QLineEdit* box : Incl) {
        if (auto v = num(box)) {
            StoreRoundedAmount2(app(), *v);
            write(box, money(*v));
        }
    }
    Text38->setText(money(c * variantNumber(stored("StockCount"))));
    if (sellPriceInsteadOn() && !m_sellPriceInstead)
        setSellPriceInstead(true);
    colourBelowCost();
    if (Check14->isChecked())
        for (int l = 1; l < 4; ++l)
            AutoFill[l] = true;
}

} // namespace qv
