/*
 * Builds the application object and runs what the windows share through it: texts, messages,
 * settings loaded on first use and the registry of loaded windows. A message goes from its number
 * through the language table to the dialogs service. unload drops a window from the registry only
 * after the window's own handlers agree. The hooks for lost COMMIT answers and escaped faults
 * refer to the object from outside, so they have to be taken back before it goes.
 */
#include "core/data/App.h"
#include "core/data/DataFiles.h"
#include "core/data/EscapedFaults.h"
#include "core/data/LanguageTexts.h"
#include "core/data/Ports.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "core/data/WaitNotice.h"
#include "platform/Form.h"
#include "platform/GuardedApplication.h"
#include "platform/ReadableColours.h"
#include "platform/ServerConnection.h"

#include <QApplication>
#include <QLabel>

namespace qv {

namespace {

// "A step was not done: the program met a fault it did not expect..."
constexpr int EscapedFaultText = 2975;
// "The database server does not answer; looking whether the sale was stored..."
constexpr int LookingUpText = 2976;

// The application object that set the COMMIT look-up hook last; its destructor clears the hook
// only while it is still the one named here.
App* lookUpsOf = nullptr;
std::unique_ptr<WaitNotice> lookUpNotice;

// The notice across the operator's window while a lost answer to a COMMIT is looked up.
// Painted at once: nothing else runs meanwhile (no input, no timers), since the connection
// is being made anew.
void lookUpGoesOn(App& app, bool looking)
{
    if (!looking) {
        lookUpNotice.reset();
        return;
    }
    // A widget needs a QApplication; on a bare QCoreApplication the look-up goes on without a
    // notice.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    if (!lookUpNotice) {
        lookUpNotice = std::make_unique<WaitNotice>();
        lookUpNotice->show(app.text(LookingUpText));
    }
    if (QWidget* label = lookUpNotice->label())
        label->repaint();
}

} // namespace

App::App(const QString& dataFolder, std::unique_ptr<Dialogs> dialogs)
    : m_state(std::make_unique<RuntimeState>())
    , m_data(std::make_unique<DataFiles>(dataFolder))
    , m_language(std::make_unique<LanguageTexts>())
    , m_dialogs(std::move(dialogs))
    , m_ports(std::make_unique<PortProviders>())
{
    m_state->SetGlobalVariablesToZero();
    m_state->StartFolder = m_data->dataFolder();
    setupReadableColours();
    showLockWaitsOf(*this);
    lookUpsOf = this;
    setCommitLookUpHook([this](bool looking) { lookUpGoesOn(*this, looking); });
}

App::~App()
{
    stopShowingLockWaitsOf(*this);
    if (lookUpsOf == this) {
        lookUpsOf = nullptr;
        setCommitLookUpHook({});
        lookUpNotice.reset();
    }
    // The windows go while the state and services they refer to still exist, since members are
    // destroyed after this body. A window already deleted elsewhere reads as null here, and
    // deleting null does nothing.
    for (auto& [key, form] : m_forms)
        delete form.data();
    m_forms.clear();
}

const QString& App::dataFolder() const
{
    return m_data->dataFolder();
}

QString App::text(int n) const
{
    return m_language->text(n);
}

Settings& App::settings()
{
    if (!m_settings) {
        m_settings = std::make_unique<Settings>(*m_data);
        m_settings->load();
    }
    return *m_settings;
}

Answer App::message(int n, Icon icon, Buttons buttons, const QString& title)
{
    return messageText(text(n), icon, buttons, title, n);
}

Answer App::messageText(const QString& text, Icon icon, Buttons buttons, const QString& title, int number)
{
    Message m;
    m.number = number;
    m.text = text;
    m.icon = icon;
    m.title = title.isEmpty() ? m_state->AppTitle : title;
    return m_dialogs->show(m, buttons);
}

void App::show(Form& form)
{
    form.bringToFront();
    form.Form_Activate();
}

void App::handOver(Form& form, QWidget* focus)
{
    form.takeKeyboard(focus);
}

void App::notAvailableYet()
{
    message(1284, Icon::Information);
}

bool App::unload(Form& form)
{
    bool cancel = false;
    form.Form_QueryUnload(cancel);
    if (cancel)
        return false;
    form.Form_Unload(cancel);
    if (cancel)
        return false;
    // Out of the registry first, so that form<F>() makes a new window instead of giving out one
    // awaiting deletion. deleteLater lets a window be unloaded from its own slot.
    for (auto it = m_forms.begin(); it != m_forms.end(); ++it) {
        if (it->second == &form) {
            m_forms.erase(it);
            break;
        }
    }
    form.hide();
    form.deleteLater();
    return true;
}

QList<Form*> App::loadedForms() const
{
    QList<Form*> out;
    for (const auto& [key, form] : m_forms) {
        if (form)
            out << form.data();
    }
    return out;
}

bool App::unloadAll()
{
    bool all = true;
    // loadedForms() gives a copy, since unload erases from m_forms. unload stands left of && so
    // that one refusal does not keep the other windows from being asked.
    for (Form* f : loadedForms())
        all = unload(*f) && all;
    return all;
}

EscapedFaultTelling::EscapedFaultTelling(App& app)
{
    // The teller keeps a reference to app, so app must outlive this object, whose destructor
    // clears the teller.
    GuardedApplication::setTeller([&app](const QString&) { app.message(EscapedFaultText, Icon::Exclamation); });
}

EscapedFaultTelling::~EscapedFaultTelling()
{
    GuardedApplication::setTeller({});
}

} // namespace qv
