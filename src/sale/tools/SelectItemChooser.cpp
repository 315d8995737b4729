#include "sale/tools/SelectItemChooser.h"

#include "core/data/App.h"
#include "core/data/RuntimeState.h"
#include "platform/Form.h"
#include "sale/touch/ItemQuery.h"

#include <QEventLoop>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include <tuple>

namespace qv {

SelectItemChooser::SelectItemChooser(App& app, QWidget& host, const QString& frameName)
    : QObject(&host)
    , m_app(app)
{
    Frame = new QGroupBox(app.text(2504), &host);
    Frame->setObjectName(frameName);
    // It lies over the screen's other controls.
    Frame->setAutoFillBackground(true);
    SelectName = new QLineEdit(Frame);
    SelectName->setObjectName(QStringLiteral("SelectName"));
    SelectName->setReadOnly(true);
    for (auto [member, name, text] :
         {std::tuple{&SelectFirst, "SelectFirst", "<<"}, std::tuple{&SelectPrevious, "SelectPrevious", "<"},
          std::tuple{&SelectNext, "SelectNext", ">"}, std::tuple{&SelectLast, "SelectLast", ">>"},
          std::tuple{&SelectOK, "SelectOK", "&OK"}}) {
        *member = new QPushButton(QString::fromLatin1(text), Frame);
        (*member)->setObjectName(QString::fromLatin1(name));
        (*member)->setAutoDefault(false);
    }
    SelectOK->setAutoDefault(true); // Enter on it confirms
    place(2400, 2400, 4800, 1500);
    Frame->hide();
    connect(SelectFirst, &QPushButton::clicked, this, [this] { step(&SelectItemChoice::SelectFirst); });
    connect(SelectPrevious, &QPushButton::clicked, this, [this] { step(&SelectItemChoice::SelectPrevious); });
    connect(SelectNext, &QPushButton::clicked, this, [this] { step(&SelectItemChoice::SelectNext); });
    connect(SelectLast, &QPushButton::clicked, this, [this] { step(&SelectItemChoice::SelectLast); });
    connect(SelectOK, &QPushButton::clicked, this, [this] {
        m_app.state().SelectItemChosen = 1;
        if (m_loop)
            m_loop->quit();
    });
}

SelectItemChooser::~SelectItemChooser()
{
    if (m_loop)
        m_loop->quit();
}

void SelectItemChooser::place(double left, double top, double width, double height)
{
    constexpr double margin = 120, gap = 60, boxHeight = 330, buttonHeight = 420;
    Form::setTwipGeometry(Frame, left, top, width, height);
    Form::setTwipGeometry(SelectName, margin, 300, width - 2 * margin, boxHeight);
    const QList<QPushButton*> buttons{SelectFirst, SelectPrevious, SelectNext, SelectLast, SelectOK};
    const double pitch = (width - 2 * margin + gap) / double(buttons.size());
    double x = margin;
    for (QPushButton* b : buttons) {
        Form::setTwipGeometry(b, x, height - margin - buttonHeight, pitch - gap, buttonHeight);
        x += pitch;
    }
}

void SelectItemChooser::showChoice()
{
    if (!m_choice)
        return;
    SelectName->setText(m_choice->SelectName());
    SelectOK->setFocus();
}

void SelectItemChooser::step(void (SelectItemChoice::*move)())
{
    if (!m_choice)
        return;
    (m_choice->*move)();
    showChoice();
}

void SelectItemChooser::run(SelectItemChoice& choice, const QList<QWidget*>& locks)
{
    if (m_loop)
        return;
    RuntimeState& s = m_app.state();
    m_choice = &choice;
    Frame->show();
    Frame->raise();
    for (QWidget* w : locks)
        if (w)
            w->setEnabled(false);
    showChoice();
    QEventLoop loop;
    m_loop = &loop;
    if (s.SelectItemChosen != 1)
        loop.exec();
    m_loop = nullptr;
    m_choice = nullptr;
    s.SelectItemChosen = 0;
    for (QWidget* w : locks)
        if (w)
            w->setEnabled(true);
    Frame->hide();
}

LookUpResult SelectItemChooser::lookUp(ItemQuery& query, const QString& code, const QList<QWidget*>& locks,
                                       QPushButton* autoMan, const std::function<void()>& toggleAutoMan)
{
    const RuntimeState& s = m_app.state();
    query.bindUseSpecial(priceLevelOf(m_app, s.CurrentPriceGroup));
    query.bindItemNumber(s.UseStockNumbers == 1);
    EntryCodeHooks hooks;
    hooks.chooseItem = [this, locks](SelectItemChoice& choice) { run(choice, locks); };
    hooks.autoManCaption = autoMan ? autoMan->text() : QString();
    hooks.toggleTransManagerMode = toggleAutoMan;
    const LookUpResult result = LookUpEntryCode(m_app, query, code, hooks);
    Frame->hide();
    return result;
}

} // namespace qv
