#include "checkout/Form17.h"

#include "checkout/CardCheck.h"
#include "checkout/CashDrawer.h"
#include "checkout/CashRounding.h"
#include "checkout/CurrConvert.h"
#include "checkout/Form58.h"
#include "checkout/SaleCancellation.h"
#include "checkout/TransComplete.h"
#include "core/IPBox.h"
#include "core/NumericGuards.h"
#include "core/ScreenScaling.h"
#include "core/data/App.h"
#include "core/data/Interlock.h"
#include "core/data/Settings.h"
#include "platform/SerialPort.h"
#include "printing/TransactionPrinting.h"
#include "platform/Sound.h"
#include "sale/items/Form55.h"
#include "sale/items/PriceComputer.h"
#include "sale/items/Form56.h"
#include "sale/items/SaleLine.h"
#include "sale/touch/TouchScreen.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include "checkout/LoadedWindows.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScopedValueRollback>
#include <QTableView>

namespace qv {

namespace {

class BusyCursor
{
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};


QLineEdit* entryBoxOf(QWidget* window)
{
    return window ? window->findChild<QLineEdit*>(QStringLiteral("Text18")) : nullptr;
}

const QStringList& preferencePages()
{
    static const QStringList pages{QStringLiteral("Form5"), QStringLiteral("Prefs2"), QStringLiteral("Prefs3"),
                                   QStringLiteral("Prefs4"), QStringLiteral("MorePrefs")};
    return pages;
}

QLineEdit* moneyBox(QWidget* parent, const QString& name)
{
    auto* box = new QLineEdit(QStringLiteral("0"), parent);
    box->setObjectName(name);
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return box;
}

QLabel* label(QWidget* parent, const QString& name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

QPushButton* button(QWidget* parent, const QString& name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

} // namespace

Form17::Form17(App& app)
    : Form(app)
{
    setObjectName(QStringLiteral("Form17"));
    setWindowTitle(QStringLiteral("Transaction Details"));
    setTwipGeometry(600, 300, 13200, 9000);

    // ---- Charges: the sale total, fees, discount, cash out, the totals ----------------
    const double lx = 120, bx = 3300, bw = 1800, row = 420;
    double y = 200;
    auto money = [&](const QString& name, const QString& caption, const QString& labelName, bool readOnly) {
        QLabel* l = label(this, labelName, caption);
        setTwipGeometry(l, lx, y + 40, bx - lx - 60, 300);
        QLineEdit* box = moneyBox(this, name);
        box->setReadOnly(readOnly);
        setTwipGeometry(box, bx, y, bw, 360);
        y += row;
        return box;
    };
    SaleTotalInclTax = money(QStringLiteral("Text42"), QStringLiteral("Incl tax"), QStringLiteral("Label1"), true);
    Label1 = findChild<QLabel*>(QStringLiteral("Label1"));
    SaleTotalExclTax = money(QStringLiteral("Text43"), QStringLiteral("Excl Tax"), QStringLiteral("Label29"), true);
    Label29 = findChild<QLabel*>(QStringLiteral("Label29"));
    FeesAmount = money(QStringLiteral("Text5"), QStringLiteral("Fees/Other"), QStringLiteral("Label5"), false);
    GrossAmount = money(QStringLiteral("Text13"), QStringLiteral("Gross"), QStringLiteral("Label13"), true);
    SaleDiscount = money(QStringLiteral("Text3"), QStringLiteral("Discount"), QStringLiteral("Label3"), true);
    NetAmount = money(QStringLiteral("Text4"), QStringLiteral("Net"), QStringLiteral("Label4"), true);
    CashOutAmount = money(QStringLiteral("Text2"), QStringLiteral("Provide Cash? (excl tax)"), QStringLiteral("Label6"), false);
    UnroundedTotal = money(QStringLiteral("Text6"), QStringLiteral("UNROUNDED:"), QStringLiteral("Label7"), true);
    AmountDue = money(QStringLiteral("answer"), QStringLiteral("Total Price"), QStringLiteral("Label10"), true);
    {
        QFont f = AmountDue->font();
        f.setBold(true);
        AmountDue->setFont(f);
    }
    QLabel* exclCaption = label(this, QStringLiteral("Label30"), QStringLiteral("Excl Tax"));
    setTwipGeometry(exclCaption, lx, y + 40, bx - lx - 60, 300);
    TotalExclTax = label(this, QStringLiteral("Label28"), QStringLiteral("0.00"));
    TotalExclTax->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setTwipGeometry(TotalExclTax, bx, y, bw, 360);
    y += row;
    QLabel* taxCaption = label(this, QStringLiteral("Label32"), QStringLiteral("Tax"));
    setTwipGeometry(taxCaption, lx, y + 40, bx - lx - 60, 300);
    TaxAmount = label(this, QStringLiteral("Label31"), QStringLiteral("0.00"));
    TaxAmount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setTwipGeometry(TaxAmount, bx, y, bw, 360);
    y += row;
    Label26 = label(this, QStringLiteral("Label26"), QString());
    setTwipGeometry(Label26, lx, y + 40, bx - lx - 60, 300);
    Label27 = label(this, QStringLiteral("Label27"), QString());
    Label27->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setTwipGeometry(Label27, bx, y, bw, 360);

    // ---- Type and tenders -----------------------------------------------------------------
    const double tx = 5300, tbx = 7100, dx = 9000;
    y = 200;
    QLabel* typeCaption = label(this, QStringLiteral("Label11"), QStringLiteral("Type"));
    setTwipGeometry(typeCaption, tx, y + 40, 1700, 300);
    TransactionType = new QComboBox(this);
    TransactionType->setObjectName(QStringLiteral("Combo1"));
    setTwipGeometry(TransactionType, tbx, y, 2800, 360);
    y += row;
    Frame5 = new QFrame(this);
    Frame5->setObjectName(QStringLiteral("Frame5"));
    setTwipGeometry(Frame5, tbx, y, 3800, 360);
    CashRefundChoice = new QRadioButton(QStringLiteral("Cash Refund"), Frame5);
    CashRefundChoice->setObjectName(QStringLiteral("Option1"));
    CashRefundChoice->setChecked(true);
    setTwipGeometry(CashRefundChoice, 0, 0, 1800, 360);
    Option2 = new QRadioButton(QStringLiteral("Invoice Refund"), Frame5);
    Option2->setObjectName(QStringLiteral("Option2"));
    setTwipGeometry(Option2, 1900, 0, 1900, 360);
    Frame5->hide();
    y += row;

    const char* const tenderNames[5] = {"Text22", "Text23", "Text24", "Text25", "Text26"};
    const char* const detailNames[5] = {"Text45", "Text28", "Text29", "Text30", "Text31"};
    const char* const tenderCaptions[5] = {"Cash", "Cheque", "", "EFTPOS", "Other"};
    QLineEdit** tenders[5] = {&CashTendered, &ChequeTendered, &CardTendered, &EftposTendered, &OtherTendered};
    QLineEdit** details[5] = {&CashTenderDetails, &ChequeTenderDetails, &CardTenderDetails, &EftposTenderDetails,
                              &OtherTenderDetails};
    for (int i = 0; i < 5; ++i) {
        if (i == 2) {
            Command11 = button(this, QStringLiteral("Command11"), QStringLiteral("C&reditCard"));
            setTwipGeometry(Command11, tx, y, 1700, 360);
            connect(Command11, &QPushButton::clicked, this, [this] { Command11_Click(); });
        } else {
            QLabel* l = label(this, QStringLiteral("Label%1").arg(40 + i), QString::fromLatin1(tenderCaptions[i]));
            if (i == 0) {
                l->setObjectName(QStringLiteral("Label8"));
                Label8 = l;
            }
            setTwipGeometry(l, tx, y + 40, 1700, 300);
        }
        *tenders[i] = moneyBox(this, QString::fromLatin1(tenderNames[i]));
        setTwipGeometry(*tenders[i], tbx, y, bw, 360);
        *details[i] = new QLineEdit(this);
        (*details[i])->setObjectName(QString::fromLatin1(detailNames[i]));
        setTwipGeometry(*details[i], dx, y, 3000, 360);
        y += row;
    }
    QLabel* received = label(this, QStringLiteral("Label9"), QStringLiteral("Received"));
    setTwipGeometry(received, tx, y + 40, 1700, 300);
    ReceivedAmount = moneyBox(this, QStringLiteral("Text7"));
    ReceivedAmount->setReadOnly(true);
    setTwipGeometry(ReceivedAmount, tbx, y, bw, 360);
    y += row;
    Label2 = label(this, QStringLiteral("Label2"), QStringLiteral("Owing"));
    setTwipGeometry(Label2, tx, y + 40, 1700, 300);
    OwingOrChange = moneyBox(this, QStringLiteral("Text8"));
    OwingOrChange->setReadOnly(true);
    setTwipGeometry(OwingOrChange, tbx, y, bw, 360);
    y += row;
    Label18 = label(this, QStringLiteral("Label18"), QStringLiteral("Credit Card Floor Limit Exceeded!"));
    Label18->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    setTwipGeometry(Label18, tx, y + 40, 6700, 300);
    Label18->hide();
    y += row;
    QLabel* detailsCaption = label(this, QStringLiteral("Label12"), QStringLiteral("Details"));
    setTwipGeometry(detailsCaption, tx, y + 40, 1700, 300);
    TransactionDetailsText = new QLineEdit(this);
    TransactionDetailsText->setObjectName(QStringLiteral("Text1"));
    setTwipGeometry(TransactionDetailsText, tbx, y, 4900, 360);
    y += row;
    QLabel* orderCaption = label(this, QStringLiteral("Label14"), QStringLiteral("Order No"));
    setTwipGeometry(orderCaption, tx, y + 40, 1700, 300);
    CustomerOrderNumber = new QLineEdit(this);
    CustomerOrderNumber->setObjectName(QStringLiteral("Text47"));
    setTwipGeometry(CustomerOrderNumber, tbx, y, bw, 360);
    Check4 = new QCheckBox(QStringLiteral("Despatched"), this);
    Check4->setObjectName(QStringLiteral("Check4"));
    setTwipGeometry(Check4, dx, y, 2000, 360);
    y += row;
    PaymentsText = new QLineEdit(this);
    PaymentsText->setObjectName(QStringLiteral("Text27"));
    PaymentsText->setReadOnly(true);
    setTwipGeometry(PaymentsText, tx, y, 6700, 360);
    y += row;
    CustomerLabel = label(this, QStringLiteral("Label33"), QString());
    setTwipGeometry(CustomerLabel, tx, y + 40, 6700, 300);

    // The card types and the card-number panel, over the tenders while in use.
    CardTypeList = new QListWidget(this);
    CardTypeList->setObjectName(QStringLiteral("List1"));
    CardTypeList->addItems(CardCheck::cardTypes());
    setTwipGeometry(CardTypeList, dx, 1040, 3000, 2600);
    CardTypeList->hide();
    connect(CardTypeList, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        CardTypeChosen(CardTypeList->row(item));
    });
    ValidateCardPanel = new QFrame(this);
    ValidateCardPanel->setObjectName(QStringLiteral("Frame6"));
    ValidateCardPanel->setFrameShape(QFrame::Box);
    ValidateCardPanel->setAutoFillBackground(true);
    setTwipGeometry(ValidateCardPanel, dx - 400, 1040, 3400, 1500);
    QLabel* panelCaption = label(ValidateCardPanel, QStringLiteral("Label48"), QStringLiteral("Validate Card Number"));
    setTwipGeometry(panelCaption, 120, 60, 3100, 300);
    CardNumber = new QLineEdit(ValidateCardPanel);
    CardNumber->setObjectName(QStringLiteral("Text48"));
    CardNumber->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), CardNumber));
    setTwipGeometry(CardNumber, 120, 420, 3100, 360);
    Command15 = button(ValidateCardPanel, QStringLiteral("Command15"), QStringLiteral("&OK"));
    setTwipGeometry(Command15, 120, 900, 1500, 420);
    connect(Command15, &QPushButton::clicked, this, [this] { Command15_Click(); });
    Command14 = button(ValidateCardPanel, QStringLiteral("Command14"), QStringLiteral("&Cancel"));
    setTwipGeometry(Command14, 1720, 900, 1500, 420);
    connect(Command14, &QPushButton::clicked, this, [this] { Command14_Click(); });
    ValidateCardPanel->hide();

    // ---- Buttons ---------------------------------------------------------------------------
    const double by = 7800;
    Command3 = button(this, QStringLiteral("Command3"), QStringLiteral("&OK"));
    Command3->setDefault(true);
    setTwipGeometry(Command3, 120, by, 2100, 540);
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });

    Command2 = button(this, QStringLiteral("Command2"), QStringLiteral("<< &Back [F11]"));
    setTwipGeometry(Command2, 2270, by, 2100, 540);
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });

    Command6 = button(this, QStringLiteral("Command6"), QStringLiteral("&Cancel [F5]"));
    setTwipGeometry(Command6, 4420, by, 2100, 540);
    connect(Command6, &QPushButton::clicked, this, [this] { Command6_Click(); });
    // The close box is Back: the sale stays open on the sale screen.
    setCloseBoxAction([this] { BackToSaleScreen(); });

    Image2 = button(this, QStringLiteral("Image2"), QStringLiteral("Drawer [F8]"));
    setTwipGeometry(Image2, 6570, by, 2100, 540);
    connect(Image2, &QPushButton::clicked, this, [this] { Image2_Click(); });

    Command1 = button(this, QStringLiteral("Command1"), QStringLiteral("Discount [F9]"));
    setTwipGeometry(Command1, 8720, by, 2100, 540);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });

    Command13 = button(this, QStringLiteral("Command13"), QStringLiteral("C&urrency Convertor"));
    setTwipGeometry(Command13, 10870, by, 2200, 540);
    connect(Command13, &QPushButton::clicked, this, [this] { Command13_Click(); });

    // ---- The chain -------------------------------------------------------------------------
    for (QLineEdit* box : {FeesAmount, CashOutAmount, CashTendered, ChequeTendered, CardTendered, EftposTendered,
                           OtherTendered}) {
        const bool isTender = box != FeesAmount && box != CashOutAmount;
        DecimalEntryGuard::install(app, box, true, isTender ? std::function<void()>([this] {
                                                                   this->app().state().TenderFilledIn = 1;
                                                               })
                                                             : std::function<void()>());
        box->installEventFilter(this);
        connect(box, &QLineEdit::textChanged, this, [this, box] {
            if (box == CashOutAmount && !m_recalculating) {
                // A change of the cash out clears the cash tendered.
                QScopedValueRollback guard(m_recalculating, true);
                setBox(CashTendered, QStringLiteral("0"));
            }
            Recalculate();
        });
    }
    for (QLineEdit* box : {CashTenderDetails, ChequeTenderDetails, CardTenderDetails, EftposTenderDetails,
                           OtherTenderDetails, TransactionDetailsText}) {
        connect(box, &QLineEdit::textChanged, this, [this] { rebuildPayments(); });
    }
    connect(TransactionType, &QComboBox::activated, this, [this](int index) {
        RuntimeState& s = this->app().state();
        if (s.TransactionKind != 4)
            s.TransactionKind = index == 1 ? 2 : 1;
        Recalculate();
    });
}

void Form17::Form_Load()
{
    App& a = app();
    ScaleFormToScreen(a, *this);
    TransactionType->clear();
    TransactionType->addItems({a.text(985), a.text(1031)});
    if (!a.state().LanguageIsDefault) {
        setWindowTitle(a.text(259));
        Label1->setText(a.text(686));
        Label29->setText(a.text(685));
        Label8->setText(a.text(656));
        Command3->setText(a.text(1));
        Command2->setText(a.text(76));
        Command6->setText(a.text(83));
        Command11->setText(a.text(78));
        CashRefundChoice->setText(a.text(1150));
        Option2->setText(a.text(1151));
        Command15->setText(a.text(1));
        Command14->setText(a.text(8));
    }
}

QLineEdit* Form17::tender(int i) const
{
    QLineEdit* const boxes[5] = {CashTendered, ChequeTendered, CardTendered, EftposTendered, OtherTendered};
    return boxes[i];
}

QLineEdit* Form17::tenderDetails(int i) const
{
    QLineEdit* const boxes[5] = {CashTenderDetails, ChequeTenderDetails, CardTenderDetails, EftposTenderDetails,
                                 OtherTenderDetails};
    return boxes[i];
}

double Form17::value(const QLineEdit* box) const
{
    return readTypedNumber(const_cast<Form17*>(this)->app(), box->text()).value_or(0);
}

void Form17::setBox(QLineEdit* box, const QString& text)
{
    if (box->text() != text)
        box->setText(text);
}

void Form17::setBox(QLineEdit* box, double amount)
{
    setBox(box, formatMoney(app(), amount));
}

SaleStore::Type Form17::currentType() const
{
    return m_type;
}

QString Form17::typeText(SaleStore::Type type) const
{
    App& a = const_cast<Form17*>(this)->app();
    switch (type) {
    case SaleStore::Type::CashSale: return a.text(985);
    case SaleStore::Type::Charge: return a.text(1031);
    case SaleStore::Type::Refund: return a.text(1032);
    case SaleStore::Type::JobCosting: return a.text(681);
    }
    return {};
}

void Form17::OpenFromDone()
{
    App& a = app();
    RuntimeState& s = a.state();
    Form55& pc = a.form<Form55>();
    s.TenderFilledIn = 0;
    {
        QScopedValueRollback guard(m_recalculating, true);
        SaleTotalInclTax->setText(pc.RunningTotalInclTaxDisplay->text());
        SaleTotalExclTax->setText(pc.RunningTotalExclTaxDisplay->text());
        m_type = s.TransactionKind == 4 ? SaleStore::Type::JobCosting
            : s.TransactionKind == 2   ? SaleStore::Type::Charge
                                       : SaleStore::Type::CashSale;
        applyType();
    }
    // The conversion currency and the amount due in it.
    Label26->setText(s.ConversionCurrency);
    Recalculate();
    a.show(*this);
    setEnabled(true);
    repaint();
    focusCashBox();
}

void Form17::applyType()
{
    App& a = app();
    RuntimeState& s = a.state();
    const SaleStore::Type t = m_type;
    const bool cash = t == SaleStore::Type::CashSale;
    QScopedValueRollback guard(m_recalculating, true);
    {
        const QSignalBlocker block(TransactionType);
        if (t == SaleStore::Type::CashSale || t == SaleStore::Type::Charge) {
            TransactionType->setCurrentIndex(t == SaleStore::Type::Charge ? 1 : 0);
        } else {
            // Refund and job costing are not in the list: the box shows them as its text.
            TransactionType->setPlaceholderText(typeText(t));
            TransactionType->setCurrentIndex(-1);
        }
    }
    TransactionType->setEnabled(t == SaleStore::Type::CashSale || t == SaleStore::Type::Charge);
    Frame5->setVisible(t == SaleStore::Type::Refund && s.RegeneratingTransaction != 1);
    const bool eftposOn = a.settings().flag(QStringLiteral("SendToEftpos"));
    for (int i = 0; i < 5; ++i) {
        if (!cash)
            setBox(tender(i), 0.0);
        tender(i)->setEnabled(cash && (i != 3 || eftposOn));
        tenderDetails(i)->setVisible(cash);
    }
    Command11->setEnabled(cash);
    Command1->setEnabled(t != SaleStore::Type::Refund);
    Command13->setEnabled(cash);
    const bool charges = t != SaleStore::Type::Refund;
    FeesAmount->setEnabled(charges);
    CashOutAmount->setEnabled(charges);
    OwingOrChange->setEnabled(t != SaleStore::Type::JobCosting);
}

void Form17::Recalculate()
{
    if (m_recalculating)
        return;
    QScopedValueRollback guard(m_recalculating, true);
    App& a = app();
    RuntimeState& s = a.state();
    for (QLineEdit* box : {FeesAmount, CashOutAmount, CashTendered, ChequeTendered, CardTendered, EftposTendered,
                           OtherTendered}) {
        if (box->text().isEmpty())
            box->setText(QStringLiteral("0"));
    }
    const double incl = value(SaleTotalInclTax);
    const double excl = value(SaleTotalExclTax);
    const double f = (incl == 0 || excl == 0) ? 1.0 : incl / excl;
    setBox(GrossAmount, excl + value(FeesAmount));
    setBox(NetAmount, value(GrossAmount) + value(SaleDiscount));
    const double net = value(NetAmount);
    const double cashOut = value(CashOutAmount);
    setBox(UnroundedTotal, cashOut + net * f);
    const double exclTotal = net + cashOut;

    for (int pass = 0; pass < 2; ++pass) {
        double received = 0;
        for (int i = 0; i < 5; ++i)
            received += value(tender(i));
        const double unrounded = value(UnroundedTotal);
        double due = unrounded;
        const bool pureCash = m_type == SaleStore::Type::CashSale && received != 0
            && formatMoney(a, value(CashTendered)) == formatMoney(a, received);
        if (pureCash && s.CashRoundingMode >= 1 && s.CashRoundingMode <= 3) {
            due = CashRounding::round(unrounded, CashRounding::Mode(s.CashRoundingMode),
                                      CashRounding::unitOf(a.settings().number(QStringLiteral("CashRoundingUnit"))),
                                      s.NormalFormat);
        }
        setBox(AmountDue, due);
        // The type follows the amount due: below 0 it is a refund, else the kind's type.
        SaleStore::Type t = s.TransactionKind == 4 ? SaleStore::Type::JobCosting
            : s.TransactionKind == 2               ? SaleStore::Type::Charge
                                                   : SaleStore::Type::CashSale;
        if (value(AmountDue) < 0 && s.TransactionKind != 4)
            t = SaleStore::Type::Refund;
        if (t != m_type) {
            m_type = t;
            m_recalculating = false;
            applyType();
            m_recalculating = true;
            continue; // the tenders may have changed
        }
        if (m_type == SaleStore::Type::CashSale)
            setBox(ReceivedAmount, received);
        else if (m_type == SaleStore::Type::JobCosting)
            setBox(ReceivedAmount, 0.0);
        else
            setBox(ReceivedAmount, AmountDue->text());
        break;
    }
    const double due = value(AmountDue);
    const double owing = value(ReceivedAmount) - due;
    setBox(OwingOrChange, owing);
    const bool owes = owing < 0;
    Label2->setText(owes ? a.text(802) : a.text(2192));
    const QString colour = owes ? QStringLiteral("#FF8080") : QStringLiteral("#8080FF");
    OwingOrChange->setStyleSheet(QStringLiteral("background-color: %1").arg(colour));
    TotalExclTax->setText(formatMoney(a, exclTotal));
    TaxAmount->setText(formatMoney(a, due - exclTotal));
    if (s.ConversionRate != 0)
        Label27->setText(formatAlternativeMoney(a, due * s.ConversionRate));
    // OK reads "Next" while an EFTPOS amount waits to be sent.
    const bool eftposWaiting = value(EftposTendered) > 0 && !m_eftposSent;
    Command3->setText(eftposWaiting ? a.text(100) : a.text(1));
    rebuildPayments();
}

void Form17::rebuildPayments()
{
    App& a = app();
    const QString words[5] = {a.text(656), a.settings().text(QStringLiteral("ChequeWord")), a.text(658), a.text(659),
                              a.settings().text(QStringLiteral("OtherTenderCaption")).isEmpty()
                                  ? a.text(660)
                                  : a.settings().text(QStringLiteral("OtherTenderCaption"))};
    QString lines;
    for (int i = 0; i < 5; ++i) {
        const double amount = value(tender(i));
        if (amount > 0) {
            lines += words[i] + QLatin1Char(' ') + tenderDetails(i)->text() + QStringLiteral(": ")
                + a.state().CurrencySymbol + formatMoney(a, amount) + QStringLiteral(", ");
        }
    }
    const QString customer = m_customer ? m_customer->customerNo + QStringLiteral(" ") : QString();
    const QString payments = customer + lines + QLatin1Char(' ') + TransactionDetailsText->text();
    if (PaymentsText->text() != payments)
        PaymentsText->setText(payments);
}

bool Form17::eventFilter(QObject* watched, QEvent* event)
{
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (!box)
        return Form::eventFilter(watched, event);
    App& a = app();
    RuntimeState& s = a.state();
    int index = -1;
    for (int i = 0; i < 5; ++i)
        if (tender(i) == box)
            index = i;
    if (event->type() == QEvent::MouseButtonPress && index >= 0 && s.TenderFilledIn == 0 && box->isEnabled()) {
        // The first click in a tender fills it with what is still to pay.
        s.TenderFilledIn = 1;
        double fill = value(AmountDue);
        if (index == 0)
            fill = -value(OwingOrChange);
        else if (index == 1)
            fill += a.settings().number(QStringLiteral("DefaultChequeFee"));
        QString text = QString::number(fill, 'f', 2);
        text.replace(QLatin1Char('.'), decimalSymbol(a));
        box->setText(text);
        box->setFocus();
        box->selectAll();
        return true;
    }
    if (event->type() == QEvent::FocusOut && (index >= 0 || box == FeesAmount || box == CashOutAmount)) {
        // An amount is shown formatted once its box is left.
        if (box->text() == QString(decimalSymbol(a)) || box->text().isEmpty())
            box->setText(QStringLiteral("0"));
        if (readTypedNumber(a, box->text()))
            setBox(box, value(box));
    }
    return Form::eventFilter(watched, event);
}

void Form17::CustomerChosen(const QString& customerNo, const QString& surname, const QString& company)
{
    RuntimeState& s = app().state();
    m_customer = SaleStore::Posting{customerNo, surname, company, true};
    s.CustomerChosenForSale = 1;
    s.SaleCustomer = customerNo;
    CustomerLabel->setText(customerNo + QStringLiteral(" ") + surname + QStringLiteral(" ") + company);
    rebuildPayments();
}

void Form17::CustomerCleared()
{
    RuntimeState& s = app().state();
    m_customer.reset();
    s.CustomerChosenForSale = 0;
    s.SaleCustomer = QVariant();
    CustomerLabel->clear();
    rebuildPayments();
}

// ---- Card number -------------------------------------------------------------------------

void Form17::lockForCard(bool locked)
{
    for (QWidget* w : std::initializer_list<QWidget*>{FeesAmount, CashOutAmount, CashTendered, ChequeTendered,
                                                      CardTendered, EftposTendered, OtherTendered, TransactionType,
                                                      Command3, Command6, Command2, Command11, Image2})
        w->setEnabled(!locked);
    if (!locked)
        applyType();
}

void Form17::Command11_Click()
{
    App& a = app();
    if (!(value(CardTendered) > 0)) {
        a.message(1213, Icon::Information);
        CardTendered->setFocus();
        CardTendered->selectAll();
        return;
    }
    lockForCard(true);
    CardNumber->clear();
    CardTenderDetails->clear();
    a.state().SkipSelectOnFocus = 0;
    CardTypeList->show();
    CardTypeList->raise();
    CardTypeList->setFocus();
}

void Form17::CardTypeChosen(int row)
{
    if (row < 0)
        return;
    CardTenderDetails->setText(CardTypeList->item(row)->text());
    CardTypeList->hide();
    ValidateCardPanel->show();
    ValidateCardPanel->raise();
    Command3->setDefault(false);
    Command15->setDefault(true);
    CardNumber->setFocus();
}

void Form17::Command15_Click()
{
    App& a = app();
    const QString number = CardNumber->text();
    if (number.isEmpty())
        return;
    const CardCheck::Result result = CardCheck::check(number);
    CCNumberOK = int(result);
    if (result != CardCheck::Result::Valid) {
        if (result == CardCheck::Result::Invalid)
            a.messageText(a.text(1216) + QLatin1Char(' ') + number, Icon::Critical, Buttons::Ok, {}, 1216);
        else
            a.message(1277, Icon::Exclamation);
        CardNumber->setFocus();
        CardNumber->selectAll();
        return;
    }
    Command15->setDefault(false);
    Command3->setDefault(true);
    a.messageText(a.text(1214) + QLatin1Char(' ') + number + QLatin1Char(' ') + a.text(1215), Icon::Information,
                  Buttons::Ok, {}, 1214);
    ValidateCardPanel->hide();
    // Only the last four digits are kept, shown, stored and printed.
    CardTenderDetails->setText(CardTenderDetails->text() + QLatin1Char(' ') + CardCheck::masked(number)
                               + QLatin1Char(' '));
    CardNumber->clear();
    lockForCard(false);
    CardTenderDetails->setFocus();
    CardTenderDetails->end(false);
}

void Form17::Command14_Click()
{
    Command15->setDefault(false);
    Command3->setDefault(true);
    ValidateCardPanel->hide();
    CardNumber->clear();
    lockForCard(false);
    CardTenderDetails->setText(CardTenderDetails->text() + QLatin1Char(' '));
    CardTenderDetails->setFocus();
    CardTenderDetails->end(false);
}

// ---- Completing ----------------------------------------------------------------------------

void Form17::lockPayment(bool locked)
{
    for (QWidget* w : std::initializer_list<QWidget*>{TransactionType, CashOutAmount, FeesAmount, Command2, Command11,
                                                      CashTendered, ChequeTendered, CardTendered, EftposTendered,
                                                      OtherTendered})
        w->setEnabled(!locked);
    if (!locked)
        applyType();
}

SaleStore::Sale Form17::saleToStore() const
{
    App& a = const_cast<Form17*>(this)->app();
    const RuntimeState& s = a.state();
    SaleStore::Sale sale;
    sale.stn = s.CurrentStn;
    sale.refNumber = s.CurrentRefNumber;
    sale.userName = s.CurrentUserName;
    sale.customer = s.SaleCustomer.isValid() ? s.SaleCustomer.toString() : QString();
    sale.when = QDateTime::currentDateTime();
    sale.type = m_type;
    sale.typeText = typeText(m_type);
    sale.cashRefund = CashRefundChoice->isChecked();
    sale.regenerating = s.RegeneratingTransaction == 1;
    sale.orderNo = CustomerOrderNumber->text();
    sale.despatched = Check4->isChecked();

    const double incl = value(SaleTotalInclTax);
    const double excl = value(SaleTotalExclTax);
    const double tf = (incl == 0 || excl == 0) ? 1.0 : incl / excl;
    const double fees = value(FeesAmount);
    const double discount = value(SaleDiscount);
    const double runningTax = s.RunningTotal - s.RunningExclTax;
    sale.netTax = runningTax + (tf - 1) * fees + (tf - 1) * discount;
    sale.tax1 = s.RunningInclTax1 - s.RunningExclTax;
    sale.tax2 = runningTax - (s.RunningInclTax1 - s.RunningExclTax);
    sale.totalPriceTaxed = s.RunningTotal;
    sale.grossTaxed = value(GrossAmount) * tf;
    sale.gross = s.RunningExclTax + fees;
    sale.discount = discount;
    sale.net = value(NetAmount);
    sale.discountTaxed = discount * tf;
    sale.netTaxed = sale.net * tf;
    sale.otherTaxed = fees * tf;
    sale.cashOut = value(CashOutAmount);
    sale.fees = fees;
    sale.amountDue = value(AmountDue);
    sale.tax1Diff = s.Tax1DiffTotal;
    sale.tax2Diff = s.Tax2DiffTotal;
    sale.taxToggled = 0;
    if (Form55* pc = a.loadedForm<Form55>())
        sale.profit = readTypedNumber(a, pc->RunningProfit->text()).value_or(0);
    sale.payments = m_type == SaleStore::Type::CashSale ? PaymentsText->text() : TransactionDetailsText->text();
    sale.received = value(ReceivedAmount);
    sale.outstanding = sale.amountDue - sale.received;
    SaleStore::Tender* tenders[5] = {&sale.cash, &sale.cheque, &sale.card, &sale.eftpos, &sale.other};
    for (int i = 0; i < 5; ++i)
        *tenders[i] = SaleStore::Tender{value(tender(i)), tenderDetails(i)->text()};
    sale.details = TransactionDetailsText->text();
    sale.owingOrChange = value(OwingOrChange);
    sale.tillTax = runningTax;
    if (s.CustomerChosenForSale == 1 && m_customer && m_type != SaleStore::Type::JobCosting && !sale.regenerating) {
        SaleStore::Posting posting = *m_customer;
        posting.paid = m_type == SaleStore::Type::CashSale
            || (m_type == SaleStore::Type::Refund && Frame5->isVisible() && CashRefundChoice->isChecked());
        sale.posting = posting;
    }
    return sale;
}

bool Form17::PrintTransaction(App& app, const SaleStore::Sale& sale, int copies, double unroundedDue)
{
    if (!SaleStore::keepsRecords(sale))
        return true;
    PrintRequest request;
    request.copies = copies;
    request.amountDueBeforeRounding = unroundedDue;
    request.roundingGiven = formatMoney(app, unroundedDue) != formatMoney(app, sale.amountDue);
    request.tenderSummary = sale.payments;
    return qv::PrintTransaction(app, sale.refNumber, request).ok;
}

void Form17::openCashDrawerAfterSale()
{
    App& a = app();
    const bool printing = a.settings().flag(QStringLiteral("SalesPrintingOn"));
    const bool moneyMoved = m_type == SaleStore::Type::CashSale || m_type == SaleStore::Type::Refund;
    if (!printing && !(moneyMoved && a.settings().flag(QStringLiteral("KickDrawerWithoutPrint"))))
        return;
    CashDrawer::Options options;
    options.askPassword = false; // the completion of a sale opens it without the password
    options.reportNotSetUp = false;
    options.reportFailure = false;
    CashDrawer::open(a, options);
}

void Form17::Image2_Click()
{
    App& a = app();
    CashDrawer::Options options;
    options.caller = this;
    options.reportNotSetUp = false;
    CashDrawer::open(a, options);
    setEnabled(true);
}

bool Form17::CompleteTransaction()
{
    App& a = app();
    RuntimeState& s = a.state();
    Settings& set = a.settings();
    s.TenderFilledIn = 0;
    const bool regenerating = s.RegeneratingTransaction == 1;

    if (!regenerating) {
        // Card floor limit.
        const double floorLimit = set.number(QStringLiteral("CardFloorLimit"));
        if (value(CardTendered) > floorLimit) {
            Label18->show();
            Sound::beep();
            const Answer go = a.messageText(a.text(1286) + QLatin1Char(' ') + a.text(1304), Icon::Question,
                                            Buttons::YesNo, {}, 1286);
            Label18->hide();
            if (go != Answer::Yes) {
                setBox(CardTendered, 0.0);
                focusCashBox();
                return false;
            }
        }
        // Ask to continue.
        if (value(EftposTendered) == 0 && set.flag(QStringLiteral("AskBeforeCompleting"))) {
            if (a.message(1304, Icon::Question, Buttons::YesNo) != Answer::Yes) {
                focusCashBox();
                return false;
            }
        }
        // The EFTPOS amount goes to the terminal; a second OK completes.
        if (value(EftposTendered) > 0 && !m_eftposSent) {
            if (!set.flag(QStringLiteral("SendToEftpos"))) {
                a.message(1217, Icon::Exclamation);
                setBox(EftposTendered, 0.0);
                focusCashBox();
                return false;
            }
            const QString amount = EftposTendered->text();
            if (a.messageText(a.text(1305) + QLatin1Char(' ') + s.CurrencySymbol + QLatin1Char(' ') + amount
                                  + QStringLiteral(". ") + a.text(1304),
                              Icon::Question, Buttons::YesNo, {}, 1305)
                != Answer::Yes) {
                setBox(EftposTendered, 0.0);
                focusCashBox();
                return false;
            }
            SerialPort port;
            if (!port.open(set.text(QStringLiteral("EftposPort")).trimmed(), set.text(QStringLiteral("EftposPortSettings")))
                || !port.output(amount)) {
                a.message(1279, Icon::Exclamation);
                return false;
            }
            port.close();
            if (a.messageText(a.text(1308) + s.CurrencySymbol + QLatin1Char(' ') + amount + QStringLiteral(". ")
                                  + a.text(1307),
                              Icon::Question, Buttons::YesNo, {}, 1308)
                != Answer::Yes) {
                a.message(1218, Icon::Exclamation);
                setBox(EftposTendered, 0.0);
                focusCashBox();
                return false;
            }
            m_eftposSent = true;
            lockPayment(true);
            Recalculate();
            Command3->setFocus();
            return false;
        }
        // Underpaid.
        if ((m_type == SaleStore::Type::CashSale || m_type == SaleStore::Type::Charge) && value(AmountDue) > 0
            && value(ReceivedAmount) < value(AmountDue)) {
            a.message(1219, Icon::Exclamation);
            m_eftposSent = false;
            lockPayment(false);
            Recalculate();
            focusCashBox();
            return false;
        }
        // Flags 1, 2 and 3 together: stock and lines, customer registers, numbering.
        if (!AcquireInterlockFlag1(a)) {
            focusCashBox();
            return false;
        }
        if (!AcquireInterlockFlag2(a)) {
            ReleaseInterlockFlag1(a);
            focusCashBox();
            return false;
        }
        if (!AcquireInterlockFlag3(a)) {
            ReleaseInterlockFlag2(a);
            ReleaseInterlockFlag1(a);
            focusCashBox();
            return false;
        }
    }

    const SaleStore::Sale sale = saleToStore();
    const double unroundedDue = value(UnroundedTotal);
    SaleStore::Result stored;
    {
        BusyCursor busy;
        stored = SaleStore::store(a, sale);
    }
    if (!stored.ok) {
        // Nothing was stored: the sale stays open here as it was.
        ReleaseInterlockFlag3(a);
        ReleaseInterlockFlag2(a);
        ReleaseInterlockFlag1(a);
        a.messageText(a.text(2190) + QStringLiteral("\n\n") + stored.error, Icon::Exclamation, Buttons::Ok, {}, 2190);
        m_eftposSent = false;
        lockPayment(false);
        focusCashBox();
        return false;
    }

    // ---- The sale is stored from here on ----
    s.TransactionStored = 0;
    SaleLine::ClearRunningTotals(a);
    s.CustomerChosenForSale = 0;
    s.SkipSelectOnFocus = 0;
    m_customer.reset();

    bool copiesOk = false;
    int copies = set.text(QStringLiteral("PrintCopies")).trimmed().toInt(&copiesOk);
    if (!copiesOk || copies < 1 || !set.flag(QStringLiteral("SalesPrintingOn")))
        copies = 1;
    // The printing tells the operator itself when a printer fails; the sale stays stored.
    PrintTransaction(a, sale, copies, unroundedDue);
    openCashDrawerAfterSale();
    ReleaseInterlockFlag3(a);
    ReleaseInterlockFlag2(a);
    ReleaseInterlockFlag1(a);

    hide();
    a.form<TransComplete>().ShowAfterTransaction();
    if (a.loadedForm<Form17>() == this)
        a.unload(*this);
    return true;
}

void Form17::focusCashBox()
{
    CashTendered->setFocus();
    CashTendered->selectAll();
}

void Form17::showSaleScreen()
{
    App& a = app();
    RuntimeState& s = a.state();
    if (s.SaleScreenMode == 4 && s.RegeneratingTransaction != 1) {
        if (Form* selector = loadedWindow(a, QStringLiteral("Form4"))) {
            a.show(*selector);
            a.handOver(*selector, entryBoxOf(selector));
        }
    } else if (s.SaleScreenMode == 56 && s.RegeneratingTransaction != 1) {
        s.SuppressAutoReturn = 1;
        Form56& schedule = a.form<Form56>();
        a.show(schedule);
        a.handOver(schedule, schedule.ScheduleScanBox);
    } else if (auto* touch = qobject_cast<TouchScreen*>(s.ActiveTouchScreen.data())) {
        // The page is filled again, so that the stock counts on it are fresh.
        s.GroupJustLoaded = 1;
        a.show(*touch);
        touch->repaint();
        a.handOver(*touch, touch->Text18);
    }
}

bool Form17::CancelTransaction()
{
    App& a = app();
    RuntimeState& s = a.state();
    s.WizardActive = 0;
    s.SkipSelectOnFocus = 0;
    if (a.message(1291, Icon::Question, Buttons::YesNo) != Answer::Yes) {
        focusCashBox();
        return false;
    }
    s.TenderFilledIn = 0;

    // Flag 1 guards the stock and the open lines, flag 3 the numbering the sale releases.
    if (!AcquireInterlockFlag1(a)) {
        focusCashBox();
        return false;
    }
    if (!AcquireInterlockFlag3(a)) {
        ReleaseInterlockFlag1(a);
        focusCashBox();
        return false;
    }
    SaleCancellation::Result cancelled;
    {
        BusyCursor busy;
        // Regenerated lines never took stock, nor does job costing.
        const bool returnStock = a.settings().flag(QStringLiteral("InventoryLevelsOn")) && s.JobCostingMode == 0
            && s.RegeneratingTransaction != 1;
        cancelled = SaleCancellation::cancel(a, s.CurrentStn, returnStock);
    }
    ReleaseInterlockFlag3(a);
    ReleaseInterlockFlag1(a);
    if (!cancelled.ok) {
        // Nothing was deleted and no stock moved: the sale stays open here.
        a.message(1277, Icon::Exclamation);
        focusCashBox();
        return false;
    }

    // ---- The sale is void from here on ----
    s.TransactionOpen = 0;
    s.TransactionCompleted = 1;
    s.TransactionHasLines = 0;
    if (s.SaleScreenMode == 4)
        s.CancelledInStockSelector = 1;
    if (Form56* schedule = a.loadedForm<Form56>())
        schedule->setEnabled(true);
    s.RefNumberAllocated = 0;
    s.ReturnViaSchedule = 1;
    s.TransDetailsFilled = 0;
    s.CustomerChosenForSale = 0;
    s.RegenCustomerNo = 0;

    SaleLine::ClearRunningTotals(a);
    PriceComputer::clearCurrentItem(s);
    s.CurrentPriceTax1 = 0;

    // The registers, the Price Computer and the journal of the voided sale go.
    unloadWindow(a, QStringLiteral("Form11"));
    unloadWindow(a, QStringLiteral("Form99"));
    a.unload<Form55>();
    a.unload<Form56>();

    const bool regenerating = s.RegeneratingTransaction == 1;
    showSaleScreen();
    if (s.SaleScreenMode == 1 || regenerating)
        s.SaleScreenMode = 1;
    s.RegeneratingTransaction = 0;
    auto* touch = qobject_cast<TouchScreen*>(s.ActiveTouchScreen.data());
    if (touch && touch->DBGrid1)
        touch->DBGrid1->hide();
    s.SaleGridVisible = 0;

    // Between sales the operator logs in at the transaction manager; the sale screen waits
    // behind it. Where no transaction manager comes up, the sale screen stays usable.
    s.LogInAfterTransaction = 1;
    if (touch)
        touch->ShowTransactionManager();
    if (Form* manager = loadedWindow(a, QStringLiteral("Form7")); manager && manager->isVisible()) {
        if (Form* screen = SaleLine::saleScreen(a, s.SaleScreenMode))
            screen->setEnabled(false);
        if (auto* stations = manager->findChild<QComboBox*>(QStringLiteral("Combo1")))
            stations->setCurrentText(QStringLiteral("1"));
    }

    for (const QString& page : preferencePages())
        unloadWindow(a, page);
    unloadWindow(a, QStringLiteral("Form14"));
    if (a.loadedForm<Form17>() == this)
        a.unload(*this);
    return true;
}

void Form17::BackToSaleScreen()
{
    App& a = app();
    RuntimeState& s = a.state();
    s.TenderFilledIn = 0;
    s.SaleGridVisible = 0;
    s.TransDetailsOpen = 1;
    s.SkipSelectOnFocus = 0;
    showSaleScreen();
    if (s.SaleScreenMode == 56) {
        // The schedule takes entries again.
        if (Form56* schedule = a.loadedForm<Form56>())
            schedule->ScheduleScanBox->show();
    }
    QStringList unloaded = preferencePages();
    unloaded << QStringLiteral("Form14");
    SaleLine::UnloadAtLowestSpeed(a, unloaded);
    if (a.loadedForm<Form17>() == this)
        a.unload(*this);
}

void Form17::OpenDiscountCalculator()
{
    App& a = app();
    RuntimeState& s = a.state();
    s.TenderFilledIn = 0;
    s.SkipSelectOnFocus = 0;
    if (a.settings().flag(QStringLiteral("RestrictPriceChanging")) && !AdminGuard(a, this)) {
        setEnabled(true);
        focusCashBox();
        return;
    }
    {
        QScopedValueRollback guard(m_recalculating, true);
        for (int i = 0; i < 5; ++i)
            setBox(tender(i), 0.0);
        setBox(CashOutAmount, 0.0);
    }
    Recalculate();
    Form58& calculator = a.form<Form58>();
    calculator.setGross(GrossAmount->text());
    a.show(calculator);
    setEnabled(false);
    calculator.NetTotalEntry->setFocus();
    calculator.NetTotalEntry->selectAll();
}

void Form17::Command13_Click()
{
    app().state().SkipSelectOnFocus = 0;
    app().form<CurrConvert>().openForTender(-value(OwingOrChange));
}

void Form17::applyDiscount(double discount)
{
    setBox(SaleDiscount, discount);
    Recalculate();
}

void Form17::focusAfterDiscount()
{
    if (m_type == SaleStore::Type::Charge || m_type == SaleStore::Type::Refund) {
        TransactionDetailsText->setFocus();
        TransactionDetailsText->selectAll();
    } else {
        focusCashBox();
    }
}

void Form17::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_F9:
        OpenDiscountCalculator();
        event->accept();
        return;
    case Qt::Key_F5:
        CancelTransaction();
        event->accept();
        return;
    case Qt::Key_F8:
        Image2_Click();
        event->accept();
        return;
    case Qt::Key_F11:
        BackToSaleScreen();
        event->accept();
        return;
    case Qt::Key_Escape:
        if (ValidateCardPanel->isVisible()) {
            Command14_Click();
            event->accept();
            return;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (ValidateCardPanel->isVisible()) {
            Command15_Click();
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    Form::keyPressEvent(event);
}

} // namespace qv
