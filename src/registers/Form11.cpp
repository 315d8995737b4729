#include "registers/Form11.h"

#include "core/data/DatabaseFailure.h"

#include "core/AdminGuard.h"
#include "core/NumericGuards.h"
#include "core/data/App.h"
#include "core/data/DataPaths.h"
#include "core/data/Ports.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "core/data/LanguageTexts.h"
#include "core/ports/SaleScreen.h"
#include "core/ports/TransactionDetails.h"
#include "platform/Controls.h"
#include "registers/AccountPostings.h"
#include "printing/ReportDates.h"
#include "platform/ReadableColours.h"
#include "platform/MoneyRounding.h"

#include <QApplication>
#include <QResizeEvent>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>

namespace qv {

namespace {

// The question asked before a balance the postings do not explain is stored over.
constexpr int kUnexplainedBalanceText = 2462;

} // namespace

Form11::Form11(App& app)
    : RegisterForm(app, true)
{
    Command7 = makeButton(this, "Command7", QStringLiteral("&Cancel"), 8360, kButtonTop, 1000, 420);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command7, &QPushButton::clicked, this, [this] { Command7_Click(); });
    connect(Command16, &QPushButton::clicked, this, [this] { Command16_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });

    // The receipts panel takes the place of the find, navigation and report frames, which
    // are put out of sight while it is open.
    Frame6 = named<QGroupBox>(this, "Frame6", 5940, 440, 3440, 5060);
    Frame6->setAutoFillBackground(true);
    Frame6->setTitle(QStringLiteral("Receipts and Payments"));
    auto* label21 = makeLabel(Frame6, "Label21",
                              QStringLiteral("Enter details of Receipts from (or Payment to - use minus prefix) this "
                                             "customer. Click Apply or OK to enter new data."),
                              120, 220, 3200, 900);
    label21->setWordWrap(true);
    double y = 1160;
    auto row = [&](const char* labelName, const QString& caption, const char* boxName) {
        makeLabel(Frame6, labelName, caption, 120, y + 30, 1500, 255);
        auto* b = named<QLineEdit>(Frame6, boxName, 1660, y, 1660, 285);
        y += 330;
        return b;
    };
    // The date and time need the width of the panel; their caption is a short word.
    makeLabel(Frame6, "Label10", QStringLiteral("Date"), 120, y + 30, 660, 255);
    Text25 = named<QLineEdit>(Frame6, "Text25", 800, y, 2520, 285);
    y += 330;
    Text26 = row("Label16", QStringLiteral("Details"), "Text26");
    Text27 = row("Label18", QStringLiteral("Received"), "Text27");
    Text28 = row("Label20", QStringLiteral("Balance to date"), "Text28");
    Text29 = row("Label19", QStringLiteral("New Balance"), "Text29");
    Text28->setReadOnly(true);
    Text29->setReadOnly(true);
    for (QLineEdit* b : {Text27, Text28, Text29})
        b->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label24 = makeLabel(Frame6, "Label24", QString(), 120, y, 1300, 255);
    Check5 = named<QCheckBox>(Frame6, "Check5", 1500, y, 1460, 255);
    Check5->setText(QStringLiteral("Layby?"));
    // The waste bin stands over the end of the question that says what it empties, which
    // takes the panel's whole width in some languages ("Svuotare i record solo di questo
    // cliente?"). The style's own picture: no font need hold a glyph for it.
    Image3 = makeImage(Frame6, "Image3", QString(), 3020, y - 40, 380, 330);
    Image3->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    Image3->setToolButtonStyle(Qt::ToolButtonIconOnly);
    y += 300;
    Check3 = named<QCheckBox>(Frame6, "Check3", 60, y, 3300, 255);
    Check3->setText(QStringLiteral("Trash records only for this customer?"));
    y += 330;
    Command18 = makeButton(Frame6, "Command18", QStringLiteral("Appl&y"), 120, y, 1000, 375);
    Command11 = makeButton(Frame6, "Command11", QStringLiteral("&OK"), 1220, y, 1000, 375);
    Command12 = makeButton(Frame6, "Command12", QStringLiteral("C&lose"), 2320, y, 1000, 375);
    y += 430;
    Text35 = named<QLineEdit>(Frame6, "Text35", 120, y, 1500, 285);
    Text36 = named<QLineEdit>(Frame6, "Text36", 1800, y, 1500, 285);
    y += 330;
    Command14 = makeButton(Frame6, "Command14", QStringLiteral("Vie&w History"), 120, y, 1500, 375);
    Command17 = makeButton(Frame6, "Command17", QStringLiteral("Print &History"), 1800, y, 1500, 375);
    Frame6->hide();
    Text35->setText(QStringLiteral("01/01/1960"));
    Text36->setText(ReportDates::format(QDate::currentDate(), app.language().locale()));

    DecimalEntryGuard::install(app, Text27, true);
    connect(Text27, &QLineEdit::textChanged, this, [this] { ReceivedChanged(); });
    connect(Command18, &QPushButton::clicked, this, [this] { Command18_Click(); });
    connect(Command11, &QPushButton::clicked, this, [this] { Command11_Click(); });
    connect(Command12, &QPushButton::clicked, this, [this] { Command12_Click(); });
    connect(Image3, &QToolButton::clicked, this, [this] { Image3_Click(); });
    connect(Command14, &QPushButton::clicked, this, [this] { Command14_Click(); });
    connect(Command17, &QPushButton::clicked, this, [this] { Command17_Click(); });
    for (QLineEdit* d : {Text35, Text36})
        d->installEventFilter(this);
    ReportDates::keepRangeBoxes(Text35, Text36, app.language().locale());
    for (QLineEdit* b : {Text25, Text26, Text27})
        b->installEventFilter(this);
}

void Form11::Form_Load()
{
    RegisterForm::Form_Load();
    App& a = app();
    if (!a.state().LanguageIsDefault) {
        Command7->setText(a.text(8));
        Frame6->setTitle(a.text(248));
        Check5->setText(a.text(769));
        Check3->setText(a.text(774));
        Command18->setText(a.text(55));
        Command11->setText(a.text(1));
        Command12->setText(a.text(56));
        Command14->setText(a.text(53));
        Command17->setText(a.text(54));
        const std::pair<const char*, int> labels[] = {{"Label21", 427}, {"Label10", 768}, {"Label16", 677},
                                                      {"Label18", 770}, {"Label20", 772}, {"Label19", 773}};
        for (const auto& [name, n] : labels)
            if (auto* label = Frame6->findChild<QLabel*>(QLatin1String(name)))
                label->setText(a.text(n));
    }
}

void Form11::Form_Activate()
{
    if (unread() && leavesWhenUnread()) {
        leaveUnread();
        return;
    }
    App& a = app();
    RuntimeState& s = a.state();
    s.CustomerPrintDefault = 0;
    const bool regenerating = s.RegeneratingTransaction == 1 && s.CustomerRegisterFromDetails == 1;
    if (regenerating && !findRegeneratedCustomer()) {
        // The regenerated sale's customer is not in the register: with no number at all
        // the register is left as by Cancel, with one it stays open, assigning nobody.
        if (s.RegenCustomerNo.toString().isEmpty()) {
            QApplication::beep();
            Command7_Click();
        }
        return;
    }
    const bool leaves = leavesWhenUnread(); // the leaving clears the menu's mark
    RegisterForm::Form_Activate();
    if (unread() && leaves)
        return;
    if (regenerating) {
        Command1_Click();
        RecallRegenerated();
    }
    // The balance shown is the one the postings add up to.
    if (mode() == Mode::Browse && !Frame6->isVisible())
        UpdateBalance(false);
}

bool Form11::findRegeneratedCustomer()
{
    App& a = app();
    const QString number = a.state().RegenCustomerNo.toString();
    if (number.isEmpty())
        return false;
    try {
        Database& db = databaseFor(a, tableName());
        const QVariant row = db.scalar(QStringLiteral("SELECT rowid FROM %1 WHERE \"CustNo\" = ? ORDER BY rowid LIMIT 1")
                                           .arg(quoteIdentifier(configuredTableNameFor(a, tableName()))),
                                       {number});
        if (!row.isValid())
            return false;
        // A register that could not be read when it came up is read again; one that still
        // cannot be has told the operator so and has no record to stand on.
        if (!m_rs)
            openAll();
        if (!m_rs)
            return false;
        m_rs->Requery();
        return m_rs->moveToRowId(row.toLongLong()) && readCurrentRecord();
    } catch (const DbError& e) {
        a.messageText(describeFailure(a, e), Icon::Exclamation);
        return false;
    }
}

void Form11::RecallRegenerated()
{
    if (TransactionDetails* details = loadedPort<TransactionDetails>(app()))
        details->RecallStoredSale();
}

void Form11::OpenFromDetails(App& app)
{
    RuntimeState& s = app.state();
    s.CustomerRegisterFromMenu = 0;
    s.CustomerRegisterFromDetails = 1;
    s.SkipSelectOnFocus = 0;
    Form11& f = app.form<Form11>();
    if (TransactionDetails* details = loadedPort<TransactionDetails>(app))
        details->detailsWindow().setEnabled(false);
    app.show(f);
    // A regenerated sale may have been handed back (or cancelled) by the activation.
    if (app.loadedForm<Form11>() == &f && f.isVisible())
        f.takeKeyboard(f.Text31);
}

bool Form11::leavesWhenUnread() const
{
    // Opened for a sale's customer it stays, empty, for its Cancel back to the sale.
    return app().state().CustomerRegisterFromMenu == 1;
}

void Form11::OpenFromMenu(App& app)
{
    RuntimeState& s = app.state();
    s.CustomerRegisterFromMenu = 1;
    Form11& f = app.form<Form11>();
    app.show(f);
    if (!f.unread())
        f.takeKeyboard(f.Text31);
}

void Form11::resizeEvent(QResizeEvent* event)
{
    RegisterForm::resizeEvent(event);
    resizeOnlyClearsFlag();
}

void Form11::enableHandOver(bool on)
{
    Command1->setEnabled(on);
    if (Command7)
        Command7->setEnabled(on);
}

// ---- The hand-over to the sale ----------------------------------------------------------

void Form11::Command1_Click()
{
    App& a = app();
    RuntimeState& s = a.state();
    // Nobody to hand over: the sale gets no customer.
    if (!hasCurrentRecord() || Text6->text().isEmpty()) {
        QApplication::beep();
        return;
    }
    if (s.WizardTopic == a.text(1616)) {
        s.WizardActive = 0;
    }
    m_recordFlag.release();
    s.CustomerReportToCanvas = 0;
    TransactionDetails* details = loadedPort<TransactionDetails>(a);
    // Opened from the Main Menu the register is a back-office window: its OK goes back to
    // the sale screen and hands nobody to the sale there. A customer, with the price level
    // and the standard discount, goes to a sale only through its Transaction Details.
    if (s.CustomerRegisterFromMenu == 1 || !details) {
        backToTheSaleScreen(false);
        return;
    }
    s.CustomerChosenForSale = 1;
    step([&] {
        // The price level of the sale screen and the station follows the customer's.
        const QString group = Combo1->currentText();
        for (int t : {869, 870, 871, 740}) {
            if (group == a.text(t)) {
                s.CurrentPriceGroup = group;
                Settings& settings = a.settings();
                const auto [table, field] = settings.location(QStringLiteral("StationPriceGroup"));
                settings.storeField(table, field, group);
                break;
            }
        }
    });
    s.CustomerRegisterFromDetails = 0;
    s.CustomerRegisterCancelled = 0;
    const double limit = readTypedNumber(a, Text34->text()).value_or(0);
    if (details && s.RegeneratingTransaction == 0) {
        const double due = details->amountDue();
        if (due > 0 && due > limit)
            a.message(1286, Icon::Exclamation);
    }
    s.SaleCustomer = Text31->text();
    const double discount = readTypedNumber(a, Text11->text()).value_or(0);
    s.CustomerStandardDiscount = discount;
    details->CustomerChosen(Text31->text(), Text1->text(), Text13->text(), currentRow().value_or(0));
    // The invoice carries the customer handed over.
    s.CustomerPrintDefault = 1;
    details->setPrintCustomer(true);
    // Transaction Details is enabled before the register goes, so that the keyboard the
    // register gives up goes to it, in front of the sales journal: the sale stays in sight
    // under the discount calculator that may come up for it next.
    details->detailsWindow().setEnabled(true);
    hide();
    const bool refund = details->transactionKind() == TransactionDetails::Kind::Refund;
    if (s.RegeneratingTransaction == 1) {
        // A regenerated sale keeps its stored discount, recalled after this.
        details->clearSaleDiscount();
        return;
    }
    if (discount > 0 && !refund) {
        details->OpenStandardDiscount(discount);
        return;
    }
    if (s.PrintDestination == 0) {
        if (a.settings().flag(QStringLiteral("PrintByDefault")))
            s.PrintDestination = 1;
        else
            a.message(746, Icon::None);
    }
    details->detailsWindow().takeKeyboard(details->paymentEntry());
}

void Form11::Command7_Click()
{
    App& a = app();
    RuntimeState& s = a.state();
    if (s.WizardTopic == a.text(1616))
        s.WizardActive = 0;
    if (mode() != Mode::Browse)
        Command6_Click();
    m_recordFlag.release();
    s.CustomerReportToCanvas = 0;
    TransactionDetails* details = loadedPort<TransactionDetails>(a);
    // From the Main Menu: nothing of the sale's customer is the register's to take off.
    if (s.CustomerRegisterFromMenu == 1 || !details) {
        backToTheSaleScreen(true);
        return;
    }
    s.CustomerChosenForSale = 0;
    s.CustomerRegisterFromDetails = 0;
    s.CustomerStandardDiscount = 0;
    step([&] { details->CustomerCleared(); });
    details->setPrintCustomer(false);
    details->detailsWindow().setEnabled(true);
    if (a.settings().flag(QStringLiteral("InvoiceNeedsCustomer"))) {
        if (details->transactionKind() == TransactionDetails::Kind::Charge)
            details->chooseCashSale();
        else if (details->transactionKind() == TransactionDetails::Kind::Refund)
            details->chooseCashRefund();
    }
    s.CustomerRegisterCancelled = 1;
    QWidget* focus = details->paymentEntry();
    a.unload(*this);
    details->detailsWindow().takeKeyboard(focus);
}

void Form11::backToTheSaleScreen(bool cancelled)
{
    App& a = app();
    RuntimeState& s = a.state();
    s.CustomerRegisterFromMenu = 0;
    s.CustomerRegisterFromDetails = 0;
    s.CustomerRegisterCancelled = cancelled ? 1 : 0;
    Form* touch = s.ActiveTouchScreen.data();
    if (cancelled)
        a.unload(*this);
    else
        hide();
    if (touch) {
        a.show(*touch);
        a.handOver(*touch, saleEntryBox(touch));
    }
}

// ---- Receipts ---------------------------------------------------------------------------

void Form11::colourBySign(QLineEdit* box)
{
    const std::optional<double> v = readTypedNumber(app(), box->text());
    if (!v)
        return;
    box->setStyleSheet(*v > 0 ? QStringLiteral("color: blue") : *v < 0 ? QStringLiteral("color: %1").arg(warningRed().name()) : QString());
}

void Form11::Command16_Click()
{
    App& a = app();
    if (!hasCurrentRecord()) {
        QApplication::beep();
        return;
    }
    for (QWidget* w : std::initializer_list<QWidget*>{Frame1, Frame2, Frame3, Frame4, Frame5, Frame7, Command1, Command7,
                                                      Command16})
        w->setEnabled(false);
    for (QWidget* w : std::initializer_list<QWidget*>{Frame2, Frame3, Frame7})
        w->hide();
    Frame6->show();
    Frame6->raise();
    setDefaultButton(Command11);
    Text25->setText(ReportDates::formatMoment(QDateTime::currentDateTime(), a.language().locale()));
    Text26->clear();
    Text28->setText(formatMoney(a, readTypedNumber(a, Text30->text()).value_or(0)));
    Text27->setText(QStringLiteral("0"));
    ReceivedChanged();
    Text29->setText(formatMoney(a, 0));
    const double balance = readTypedNumber(a, Text28->text()).value_or(0);
    Label24->setText(balance < 0 ? a.text(771) : balance > 0 ? a.text(1007) : QString());
    Label24->setStyleSheet(balance < 0 ? QStringLiteral("color: %1").arg(warningRed().name()) : balance > 0 ? QStringLiteral("color: blue") : QString());
    colourBySign(Text28);
    Text25->setFocus();
}

void Form11::ReceivedChanged()
{
    App& a = app();
    if (Text27->text().isEmpty()) {
        Text27->setText(QStringLiteral("0"));
        return;
    }
    const double amount = readTypedNumber(a, Text27->text()).value_or(0);
    const double newBalance = amount + readTypedNumber(a, Text28->text()).value_or(0);
    Text29->setText(formatMoney(a, newBalance));
    if (newBalance < 0) {
        Label24->setText(a.text(771));
        Label24->setStyleSheet(QStringLiteral("color: %1").arg(warningRed().name()));
    } else if (newBalance > 0) {
        Label24->setText(a.text(1007));
        Label24->setStyleSheet(QStringLiteral("color: blue"));
    } else {
        Label24->clear();
    }
    colourBySign(Text29);
    Command18->setEnabled(amount != 0);
    Command11->setEnabled(amount != 0);
}

bool Form11::PostReceipt()
{
    App& a = app();
    const double amount = readTypedNumber(a, Text27->text()).value_or(0);
    if (Text26->text().isEmpty() && amount == 0)
        return true;
    const std::optional<QDateTime> when = ReportDates::parseMoment(Text25->text(), a.language().locale());
    if (!when) {
        a.message(2380, Icon::Exclamation);
        Text25->setFocus();
        Text25->selectAll();
        return false;
    }
    const std::optional<qint64> row = currentRow();
    if (!row)
        return false;
    const Accounts::Result r = Accounts::postReceipt(a, *row, {*when, Text26->text(), amount, Check5->isChecked()});
    if (!r.ok) {
        a.messageText(a.text(2385) + QStringLiteral("\n") + r.error, Icon::Exclamation, Buttons::Ok, {}, 2385);
        return false;
    }
    Text28->setText(formatMoney(a, r.newBalance));
    colourBySign(Text28);
    // The register shows the balance stored.
    step([&] {
        m_rs->Requery();
        m_rs->moveToRowId(*row);
    });
    ShowRecord();
    return true;
}

void Form11::Command18_Click()
{
    App& a = app();
    if (!PostReceipt())
        return;
    Text26->clear();
    Text27->setText(QStringLiteral("0"));
    Text29->setText(formatMoney(a, 0));
    Text25->setText(ReportDates::formatMoment(QDateTime::currentDateTime(), a.language().locale()));
}

void Form11::Command11_Click()
{
    if (!PostReceipt())
        return;
    closePanel();
}

void Form11::Command12_Click()
{
    closePanel();
}

void Form11::closePanel()
{
    Frame6->hide();
    for (QWidget* w : std::initializer_list<QWidget*>{Frame1, Frame2, Frame3, Frame4, Frame5, Frame7, Command1, Command7,
                                                      Command16})
        w->setEnabled(true);
    for (QWidget* w : std::initializer_list<QWidget*>{Frame2, Frame3, Frame7})
        w->show();
    setDefaultButton(Command1);
    ShowRecord();
    Command1->setFocus();
}

void Form11::Command4_Click()
{
    UpdateBalance(true);
}

void Form11::UpdateBalance(bool ask)
{
    App& a = app();
    const std::optional<qint64> row = currentRow();
    if (!row)
        return;
    try {
        const Accounts::PostingsSummary postings = Accounts::summarizePostings(a, Text31->text());
        const double stored = MoneyRounding::asStored(m_rs->field(QStringLiteral("Balance")).toDouble());
        if (postings.sum != stored) {
            // No posting behind the balance, or the postings' running balance ends on it:
            // the amount the postings do not add up to came from elsewhere (an opening
            // balance).
            const bool unexplained = postings.count == 0 || postings.lastBalance == stored;
            const auto storeAnyway = [&] {
                const QString question
                    = a.text(kUnexplainedBalanceText).arg(formatMoney(a, stored), formatMoney(a, postings.sum));
                return a.messageText(question, Icon::Question, Buttons::YesNo, {}, kUnexplainedBalanceText)
                    == Answer::Yes;
            };
            if (!unexplained || (ask && storeAnyway())) {
                Database& db = databaseFor(a, tableName());
                db.exec(QStringLiteral("UPDATE %1 SET \"Balance\" = ? WHERE rowid = ?")
                            .arg(quoteIdentifier(configuredTableNameFor(a, tableName()))),
                        {postings.sum, *row});
                m_rs->Requery();
                m_rs->moveToRowId(*row);
            }
        }
    } catch (const DbError& e) {
        // The balance stays as stored: the operator is told that the postings could not be
        // read, or the balance they add up to not stored, rather than taking the balance
        // shown as checked.
        a.messageText(describeFailure(a, e), Icon::Exclamation);
    }
    ShowRecord();
}

void Form11::Image3_Click()
{
    App& a = app();
    const QString account = Text31->text();
    if (!AdminGuard(a, this))
        return;
    // The second question says what goes: the postings of every customer, or of this one.
    if (a.message(1247, Icon::Question, Buttons::YesNo) != Answer::Yes
        || a.message(Check3->isChecked() ? 2606 : 2605, Icon::Critical, Buttons::YesNo) != Answer::Yes) {
        a.message(1248, Icon::Information);
        return;
    }
    const Accounts::Result r
        = Accounts::trashPostings(a, Check3->isChecked() ? std::optional<QString>(account) : std::nullopt,
                                  currentRow().value_or(-1));
    if (!r.ok) {
        a.messageText(a.text(2384) + QStringLiteral("\n") + r.error, Icon::Exclamation, Buttons::Ok, {}, 2384);
        return;
    }
    Text28->setText(formatMoney(a, 0));
    Text29->setText(formatMoney(a, 0));
    Label24->clear();
    a.message(1249, Icon::Information);
    const std::optional<qint64> row = currentRow();
    step([&] {
        m_rs->Requery();
        if (row)
            m_rs->moveToRowId(*row);
    });
    ShowRecord();
}

} // namespace qv
