/*
 * Converts foreign cash into local money for a tender, and keeps the names and rates it converts
 * by. Typing a tender or a rate runs `recomputeLocal`, which stores the row's local worth in
 * `m_local` and goes on to `recomputeTotal`. Apply sums `m_local` into the cash tender of
 * Transaction Details, which is disabled while a tender is being converted and has to be enabled
 * on the way out. `m_tenderMode` must be set before the window is shown, because loading the row
 * decides from it which boxes and buttons work.
 */
#include "checkout/CurrConvert.h"

#include "checkout/Form17.h"
#include "core/NumericGuards.h"
#include "core/ScreenScaling.h"
#include "core/data/App.h"
#include "core/data/DataPaths.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "platform/Database.h"
#include "platform/Sound.h"
#include "core/data/DatabaseFailure.h"
#include "platform/MoneyRounding.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSqlQuery>

namespace qv {

CurrConvert::CurrConvert(App& app)
    : Form(app)
{
    setObjectName(QStringLiteral("CurrConvert"));
    setWindowTitle(QStringLiteral("Currency Convertor"));
    // Five columns of ten rows and a row of buttons, inside the design screen (9600 x 7200),
    // so that it fits whatever screen it is scaled to.
    setTwipGeometry(300, 600, 9000, 5760);
    constexpr double columnWidth = 1700, rowStep = 400, boxHeight = 340;
    const QStringList headings{QStringLiteral("Currency"), QStringLiteral("Rate"), QStringLiteral("Price"),
                               QStringLiteral("Tendered"), QStringLiteral("$")};
    const double xs[5] = {120, 1880, 3640, 5400, 7160};
    for (int c = 0; c < 5; ++c) {
        auto* h = new QLabel(headings[c], this);
        h->setObjectName(QStringLiteral("Heading%1").arg(c));
        setTwipGeometry(h, xs[c], 120, columnWidth, 300);
    }
    auto box = [this](const QString& name, double x, double y) {
        auto* b = new QLineEdit(this);
        b->setObjectName(name);
        setTwipGeometry(b, x, y, columnWidth, boxHeight);
        return b;
    };
    for (int i = 0; i < 10; ++i) {
        const double y = 480 + i * rowStep;
        Names[size_t(i)] = box(QStringLiteral("Text%1").arg(i + 1), xs[0], y);
        Rates[size_t(i)] = box(QStringLiteral("Text%1").arg(i + 21), xs[1], y);
        Rates[size_t(i)]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        NumericKeyFilter::install(app, Rates[size_t(i)], NumericKeys::DigitsDecimal);
        Prices[size_t(i)] = box(QStringLiteral("Text%1").arg(i + 41), xs[2], y);
        Prices[size_t(i)]->setReadOnly(true);
        Tendered[size_t(i)] = box(QStringLiteral("Text%1").arg(i + 11), xs[3], y);
        DecimalEntryGuard::install(app, Tendered[size_t(i)], false);
        auto* local = new QLabel(QStringLiteral("0"), this);
        local->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        local->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        setTwipGeometry(local, xs[4], y, columnWidth, boxHeight);
        Locals[size_t(i)] = local;
        connect(Tendered[size_t(i)], &QLineEdit::textChanged, this, [this, i](const QString& text) {
            // An emptied box is set to "0", which fires this handler again with text; that second
            // call does the sum, so this one returns.
            if (text.isEmpty())
                return Tendered[size_t(i)]->setText(QStringLiteral("0"));
            recomputeLocal(i);
        });
        connect(Rates[size_t(i)], &QLineEdit::textChanged, this, [this, i](const QString& text) {
            if (text.isEmpty())
                return Rates[size_t(i)]->setText(QStringLiteral("0"));
            // A rate works both ways: it divides what was tendered and multiplies what is owed, so
            // both columns follow it.
            recomputeLocal(i);
            refreshPrices();
        });
    }
    // The foot starts below the tenth row: 480 + 10 * 400 + 120 = 4600. The buttons stand 540
    // lower at 5140 and end at 5620, inside the window's height of 5760.
    const double by = 480 + 10 * rowStep + 120;
    auto* totalCaption = new QLabel(QStringLiteral("Total "), this);
    totalCaption->setObjectName(QStringLiteral("Label16"));
    setTwipGeometry(totalCaption, xs[3], by, columnWidth, 300);
    Label11 = new QLabel(QStringLiteral("0.0000"), this);
    Label11->setObjectName(QStringLiteral("Label11"));
    Label11->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setTwipGeometry(Label11, xs[4], by, columnWidth, boxHeight);
    auto* required = new QLabel(QStringLiteral("Required:"), this);
    required->setObjectName(QStringLiteral("Label18"));
    setTwipGeometry(required, xs[0], by, columnWidth, 300);
    ConvertRequiredAmount = box(QStringLiteral("Text51"), xs[1], by);
    ConvertRequiredAmount->setReadOnly(true);
    Label20 = new QLabel(QStringLiteral("OK!"), this);
    Label20->setObjectName(QStringLiteral("Label20"));
    Label20->setStyleSheet(QStringLiteral("color: #006400; font-weight: bold"));
    setTwipGeometry(Label20, xs[2], by, 1200, boxHeight);
    Label20->hide();

    auto button = [this, by](const QString& name, const QString& text, double x) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        setTwipGeometry(b, x, by + 540, columnWidth, 480);
        return b;
    };
    Command3 = button(QStringLiteral("Command3"), QStringLiteral("&Edit"), xs[0]);
    Command2 = button(QStringLiteral("Command2"), QStringLiteral("&Apply"), xs[1]);
    // Apply starts disabled; in tender mode `recomputeTotal` enables it once the total is above 0.
    Command2->setEnabled(false);
    Command2->setDefault(true);
    Command1 = button(QStringLiteral("Command1"), QStringLiteral("&Cancel"), xs[2]);
    Command4 = button(QStringLiteral("Command4"), QStringLiteral("&Close"), xs[3]);
    Command4->hide();
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    // The close box is Cancel in tender mode, Close in maintenance mode.
    setCloseBoxAction([this] { m_tenderMode ? Command1_Click() : Command4_Click(); });
}

void CurrConvert::Form_Load()
{
    App& a = app();
    ScaleFormToScreen(a, *this);
    // Centred on the screen.
    const QSize screen = screenPixelSize(this);
    move((screen.width() - width()) / 2, (screen.height() - height()) / 2);
    if (!a.state().LanguageIsDefault) {
        setWindowTitle(a.text(202));
        Command1->setText(a.text(8));
        Command2->setText(a.text(2));
        Command3->setText(a.text(10));
        Command4->setText(a.text(7));
        const std::pair<const char*, int> captions[] = {{"Heading0", 602}, {"Heading2", 604}, {"Heading3", 605},
                                                        {"Label16", 620},  {"Label18", 621},  {"Label20", 622}};
        for (const auto& [name, n] : captions)
            if (auto* l = findChild<QLabel*>(QLatin1String(name)))
                l->setText(a.text(n));
    }
    // The headings of the last and the rate column carry the currency symbol, so they are filled
    // in whatever the language.
    if (auto* h = findChild<QLabel*>(QStringLiteral("Heading4")))
        h->setText(a.state().CurrencySymbol);
    if (auto* h = findChild<QLabel*>(QStringLiteral("Heading1")))
        h->setText(a.text(603) + QLatin1Char('/') + a.state().CurrencySymbol);
}

void CurrConvert::Form_Activate()
{
    if (!loadRecord()) {
        // Without a readable row there is nothing to convert by. Transaction Details is enabled
        // before this window goes, as `openForTender` disables it and Apply and Cancel are not
        // reached on this path.
        if (Form17* details = app().loadedForm<Form17>())
            details->setEnabled(true);
        app().unload(*this);
    }
}

// Text that cannot be read counts as 0. `ok` lets a caller tell that from a typed 0.
double CurrConvert::number(const QString& text, bool* ok) const
{
    const std::optional<double> v = readTypedNumber(app(), text);
    if (ok)
        *ok = v.has_value();
    return v.value_or(0);
}

QString CurrConvert::fourDecimals(double v) const
{
    // QString::number writes a point whatever the locale; the shop's own decimal symbol replaces
    // it so that the text matches what is typed in the boxes.
    QString text = QString::number(v, 'f', 4);
    text.replace(QLatin1Char('.'), decimalSymbol(app()));
    return text;
}

// False when the table has no row, a name or rate is null, or the database fails; `Form_Activate`
// then closes the window. The rows before a null one have been filled by that time.
bool CurrConvert::loadRecord()
{
    try {
        QSqlQuery q = databaseFor(app(), QStringLiteral("conversion"))
                          .exec(QStringLiteral("SELECT * FROM \"conversion\" LIMIT 1"));
        if (!q.next())
            return false;
        setEditing(false);
        for (int i = 0; i < 10; ++i) {
            const QVariant name = q.value(QStringLiteral("Curr%1").arg(i + 1));
            const QVariant rate = q.value(QStringLiteral("Conv%1").arg(i + 1));
            if (name.isNull() || rate.isNull())
                return false;
            Names[size_t(i)]->setText(name.toString());
            QString r = QString::number(rate.toDouble());
            r.replace(QLatin1Char('.'), decimalSymbol(app()));
            // Filling a rate fires its textChanged handler, so the row's local worth and the
            // prices are worked out along the way.
            Rates[size_t(i)]->setText(r);
        }
    } catch (const DbError&) {
        return false;
    }
    // A rate equal to the text already in its box fires no signal, so the prices are brought up to
    // date once more for the current `m_owed`.
    refreshPrices();
    return true;
}

void CurrConvert::refreshPrices()
{
    for (int i = 0; i < 10; ++i) {
        // Price is the amount owed in the foreign currency, rounded to 2 places: 20 owed at a rate
        // of 0.65 gives 13.
        const double price = MoneyRounding::asStored(number(Rates[size_t(i)]->text()) * m_owed);
        QString text = QString::number(MoneyRounding::toPlaces(price, 2));
        text.replace(QLatin1Char('.'), decimalSymbol(app()));
        Prices[size_t(i)]->setText(text);
    }
}

void CurrConvert::recomputeLocal(int i)
{
    bool rateOk = false, tenderOk = false;
    const double rate = number(Rates[size_t(i)]->text(), &rateOk);
    const double tendered = number(Tendered[size_t(i)]->text(), &tenderOk);
    // Rates are foreign units per local unit, so local worth is tendered / rate: 13 at 0.65 is 20.
    // A rate of 0 cannot divide, and then, as with unreadable text, the row keeps its last worth.
    if (rateOk && tenderOk && rate != 0) {
        m_local[size_t(i)] = tendered / rate;
        Locals[size_t(i)]->setText(fourDecimals(m_local[size_t(i)]));
    }
    recomputeTotal();
}

void CurrConvert::recomputeTotal()
{
    double total = 0;
    for (double v : m_local)
        total += v;
    Label11->setText(fourDecimals(total));
    // Apply and the "OK!" label belong to tender mode; in maintenance mode just the total is
    // shown.
    if (!m_tenderMode)
        return;
    // A part payment can be applied too: any total above 0 will do, covered or not.
    Command2->setEnabled(total > 0);
    // The worths are quotients and may end a hair below the amount required. Half a unit of the
    // fourth decimal is allowed for that: 19.99996 covers 20, 19.9999 does not.
    const bool covered = total >= number(ConvertRequiredAmount->text()) - 0.00005;
    Label20->setVisible(covered && total > 0);
    if (covered && total > 0)
        Sound::beep();
}

void CurrConvert::setEditing(bool editing)
{
    m_editing = editing;
    const QString colour = editing ? QStringLiteral("#80FF80") : QStringLiteral("#FFFF80");
    for (int i = 0; i < 10; ++i) {
        Names[size_t(i)]->setReadOnly(!editing);
        Rates[size_t(i)]->setReadOnly(!editing);
        Names[size_t(i)]->setStyleSheet(QStringLiteral("background-color: %1").arg(colour));
        Rates[size_t(i)]->setStyleSheet(QStringLiteral("background-color: %1").arg(colour));
        // Tenders are locked while the rates they are converted by are being edited.
        Tendered[size_t(i)]->setEnabled(m_tenderMode && !editing);
    }
    Command1->setEnabled(m_tenderMode && !editing);
    // Ending the edit does not enable Apply here; that is left to the caller and to
    // `recomputeTotal`.
    if (editing)
        Command2->setEnabled(false);
    Command3->setText(editing ? (app().state().LanguageIsDefault ? QStringLiteral("&Save") : app().text(115))
                              : (app().state().LanguageIsDefault ? QStringLiteral("&Edit") : app().text(10)));
}

void CurrConvert::openForTender(double owed)
{
    App& a = app();
    // Mode and amount come before the show, since loading the row prices it with `m_owed` and
    // enables the tender boxes by `m_tenderMode`.
    m_tenderMode = true;
    m_owed = owed;
    ConvertRequiredAmount->setText(formatMoney(a, owed));
    Command4->hide();
    a.show(*this);
    // Keeps the sale from being changed or completed behind the convertor while the amount owed is
    // fixed in `m_owed`.
    if (Form17* details = a.loadedForm<Form17>())
        details->setEnabled(false);
    Tendered[0]->setFocus();
}

void CurrConvert::openForMaintenance()
{
    App& a = app();
    m_tenderMode = false;
    Command1->setEnabled(false);
    Command2->setEnabled(false);
    Command4->show();
    for (int i = 0; i < 10; ++i) {
        Tendered[size_t(i)]->setEnabled(false);
        Prices[size_t(i)]->setEnabled(false);
    }
    ConvertRequiredAmount->setEnabled(false);
    a.show(*this);
}

void CurrConvert::Command3_Click()
{
    App& a = app();
    // One button does two jobs: the first press opens the boxes for editing, the next one saves
    // them and locks them again.
    if (!m_editing) {
        setEditing(true);
        Names[0]->setFocus();
        return;
    }
    RuntimeState& s = a.state();
    // The running program takes over currency 1 at once, before the row is written, so it holds
    // the new values even if the update fails. An unreadable rate leaves the old one in force.
    s.ConversionCurrency = Names[0]->text();
    bool ok = false;
    const double rate1 = number(Rates[0]->text(), &ok);
    if (ok)
        s.ConversionRate = rate1;
    try {
        QStringList sets;
        QVariantList values;
        for (int i = 0; i < 10; ++i) {
            // A decimal symbol alone is not a number; the box is set to "0" so that it shows what
            // is stored.
            if (Rates[size_t(i)]->text() == QString(decimalSymbol(a)))
                Rates[size_t(i)]->setText(QStringLiteral("0"));
            // Name and rate alternate in both lists, because the placeholders are bound by
            // position: Curr1, Conv1, Curr2, Conv2 and so on.
            sets << QStringLiteral("\"Curr%1\" = ?").arg(i + 1) << QStringLiteral("\"Conv%1\" = ?").arg(i + 1);
            values << Names[size_t(i)]->text() << number(Rates[size_t(i)]->text());
        }
        // One statement writes the twenty columns, so the row is not left half saved. The lowest
        // rowid picks the table's first row; on an empty table nothing is updated.
        databaseFor(a, QStringLiteral("conversion"))
            .exec(QStringLiteral("UPDATE \"conversion\" SET %1 WHERE rowid = (SELECT MIN(rowid) FROM \"conversion\")")
                      .arg(sets.join(QStringLiteral(", "))),
                  values);
    } catch (const DbError& e) {
        a.messageText(describeFailure(a, e), Icon::Exclamation);
    }
    setEditing(false);
    if (m_tenderMode)
        Command2->setEnabled(true);
}

void CurrConvert::Command2_Click()
{
    App& a = app();
    a.state().TenderFilledIn = 1;
    hide();
    QStringList pieces;
    double total = 0;
    for (int i = 0; i < 10; ++i) {
        // Rows without a worth above 0 add nothing to the total and do not appear in the formula.
        if (!(m_local[size_t(i)] > 0))
            continue;
        // Unrounded worths are summed and the total is formatted once, which keeps ten small
        // rounding errors out of the tender.
        total += m_local[size_t(i)];
        pieces << Names[size_t(i)]->text() + formatMoney(a, number(Tendered[size_t(i)]->text())) + a.text(1097)
                + fourDecimals(number(Rates[size_t(i)]->text()));
    }
    Form17* details = a.loadedForm<Form17>();
    if (details) {
        details->CashTendered->setText(formatMoney(a, total));
        if (a.settings().flag(QStringLiteral("AddConversionFormula")) && !pieces.isEmpty())
            details->CashTenderDetails->setText(QStringLiteral("(") + pieces.join(QStringLiteral(" + "))
                                                + QStringLiteral(")"));
        // Enabled before the focus is set, because a disabled window's controls cannot take it.
        details->setEnabled(true);
        details->Command3->setFocus();
    }
    a.unload(*this);
}

// Leaves the cash tender as it was and selects it, so that the next typing replaces it.
void CurrConvert::Command1_Click()
{
    App& a = app();
    hide();
    if (Form17* details = a.loadedForm<Form17>()) {
        details->setEnabled(true);
        details->CashTendered->setFocus();
        details->CashTendered->selectAll();
    }
    a.unload(*this);
}

// Saves nothing and has no tender to hand back: names and rates not yet saved with Command3 are
// dropped.
void CurrConvert::Command4_Click()
{
    app().unload(*this);
}

} // namespace qv
