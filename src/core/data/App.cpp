#include "core/data/App.h"

namespace qv {

App::App(const QString& dataFolder, std::unique_ptr<Dialogs> dialogs)
    : m_data(dataFolder)
    , m_dialogs(std::move(dialogs))
{
    m_state.SetGlobalVariablesToZero();
    m_state.StartFolder = m_data.dataFolder();
}

App::~App()
{
    for (auto& [key, form] : m_forms)
        delete form.data();
    m_forms.clear();
}

Settings& App::settings()
{
    if (!m_settings) {
        m_settings = std::make_unique<Settings>(m_data.local(DataFile::Prefs));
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
    m.title = title.isEmpty() ? m_state.AppTitle : title;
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
    for (Form* f : loadedForms())
        all = unload(*f) && all;
    return all;
}

} // namespace qv
