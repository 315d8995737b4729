#include "core/Form14.h"

#include "core/HelpTooltips.h"
#include "core/ScreenScaling.h"
#include "core/data/App.h"
#include "core/data/Settings.h"
#include "sale/touch/TouchScreen.h"
#include "platform/Controls.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <exception>

namespace qv {

namespace {

// The price-group texts in the order the box offers them: prices A, B, C and special.
constexpr int kPriceGroupTexts[] = {869, 870, 871, 740};

} // namespace

Form14::Form14(App& app)
    : Form(app)
{
    setObjectName(QStringLiteral("Form14"));
    setWindowTitle(QStringLiteral("Main Menu"));
    setTwipGeometry(0, 0, 9600, 7200);

    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    setTwipGeometry(Combo1, 240, 240, 2400, 360);

    Label11 = new QLabel(QStringLiteral("Change Price Group here or by pressing F6 when on item-selection screens."), this);
    Label11->setObjectName(QStringLiteral("Label11"));
    Label11->setWordWrap(true);
    setTwipGeometry(Label11, 2760, 200, 6000, 480);

    Command1 = new QPushButton(QStringLiteral("&Close"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    setTwipGeometry(Command1, 7680, 6360, 1680, 480);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    // The close box is Close: the touch screen below comes back.
    setCloseBoxAction([this] { Command1_Click(); });
    setProperty("fillsScreen", true);
}

void Form14::Form_Load()
{
    App& a = app();
    ScaleFormToScreen(a, *this);
    if (!a.state().LanguageIsDefault) {
        setWindowTitle(a.text(238));
        Label11->setText(a.text(423));
        Command1->setText(a.text(7));
    }
    // The "Allow Tooltips" box is bound to its setting: loaded ticked, tooltips are on.
    step([&] { TooltipsFromSetting(a); });
    for (int n : kPriceGroupTexts)
        Combo1->addItem(a.text(n));
    step([&] { m_storedPriceGroup = a.settings().text(QStringLiteral("StationPriceGroup")); });
    const int stored = Combo1->findText(m_storedPriceGroup);
    Combo1->setCurrentIndex(stored >= 0 ? stored : 0);
    connect(Combo1, &QComboBox::currentIndexChanged, this, [this] { m_priceGroupChosen = true; });
}

void Form14::Form_Unload(bool& cancel)
{
    Q_UNUSED(cancel);
    // The box is bound to the station's record: a price group chosen in it is stored as
    // the menu goes. Without a choice the record keeps what it held.
    const QString chosen = Combo1->currentText();
    if (!m_priceGroupChosen || chosen.isEmpty() || chosen == m_storedPriceGroup)
        return;
    step([&] {
        Settings& settings = app().settings();
        const auto [table, field] = settings.location(QStringLiteral("StationPriceGroup"));
        settings.storeField(table, field, chosen);
    });
}

void Form14::Command1_Click()
{
    App& a = app();
    RuntimeState& s = a.state();
    s.WizardActive = 0;
    s.ScheduleLoaded = 1;
    s.SaleGridVisible = 0;
    s.MenuClosedToSaleScreen = 1;

    if (Combo1->currentText().isEmpty())
        Combo1->setCurrentIndex(0);
    s.CurrentPriceGroup = Combo1->currentText();
    hide();

    // The touch screen binds its price boxes to the chosen group as the page loads again.
    s.CurrentItemName = QString();
    s.GroupJustLoaded = 1;
    if (auto* touch = qobject_cast<TouchScreen*>(s.ActiveTouchScreen.data())) {
        step([&] { touch->LoadSelectedTable(); });
        touch->repaint();
        a.handOver(*touch, touch->Text18);
    }
    if (a.loadedForm<Form14>() == this)
        a.unload(*this);
}

void Form14::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F5) {
        // Close, then on to the transaction manager.
        QPointer<Form> touch = app().state().ActiveTouchScreen;
        Command1_Click();
        if (auto* screen = qobject_cast<TouchScreen*>(touch.data()))
            screen->ShowTransactionManager();
        event->accept();
        return;
    }
    Form::keyPressEvent(event);
}

} // namespace qv
