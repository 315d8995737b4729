#pragma once

#include "platform/Dialogs.h"

#include <QObject>
#include <QPointer>

#include <map>
#include <memory>
#include <typeindex>

namespace qv {

// Declared only: a file includes the header of each part of the application object it
// uses, so that a change to one part recompiles only the files that use that part.
class DataFiles;
class Form;
class LanguageTexts;
class PortProviders;
class Settings;
struct RuntimeState;

// The one application object: run-time state, settings record, language table, open
// databases, the dialogs service and the window registry. Windows and services get it by
// reference; a test makes one on a temporary data folder.
class App : public QObject
{
    Q_OBJECT
public:
    App(const QString& dataFolder, std::unique_ptr<Dialogs> dialogs);
    ~App() override;

    RuntimeState& state() { return *m_state; }
    DataFiles& data() { return *m_data; }
    Settings& settings();
    LanguageTexts& language() { return *m_language; }
    Dialogs& dialogs() { return *m_dialogs; }
    // Which window serves each port (core/data/Ports.h), said by the program for this
    // application object.
    PortProviders& ports() { return *m_ports; }
    const PortProviders& ports() const { return *m_ports; }
    const QString& dataFolder() const;

    // Text n of the language table.
    QString text(int n) const;
    // Message n of the language table with an icon; the title defaults to `AppTitle`.
    Answer message(int n, Icon icon, Buttons buttons = Buttons::Ok, const QString& title = {});
    // A message whose text is composed by the caller (joined texts, values).
    Answer messageText(const QString& text, Icon icon, Buttons buttons = Buttons::Ok, const QString& title = {},
                       int number = 0);

    // Window registry: a window is loaded (constructed, Form_Load run) on first use and
    // stays loaded until unloaded.
    template<class F>
    F& form()
    {
        const std::type_index key(typeid(F));
        auto it = m_forms.find(key);
        if (it != m_forms.end() && it->second)
            return static_cast<F&>(*it->second);
        F* f = new F(*this);
        m_forms[key] = f;
        f->Form_Load();
        return *f;
    }
    template<class F>
    F* loadedForm() const
    {
        auto it = m_forms.find(std::type_index(typeid(F)));
        return it != m_forms.end() && it->second ? static_cast<F*>(it->second.data()) : nullptr;
    }
    template<class F>
    bool isLoaded() const
    {
        return loadedForm<F>() != nullptr;
    }
    // Shows the window in front as the active window and runs its Activate.
    void show(Form& form);
    // A hand-over: the operator goes on in `form`. It is shown (when out of sight),
    // enabled, in front and the active window, and `focus` (a sale screen's entry box)
    // holds the keyboard, so that the next scan or key lands there. Activate does not run:
    // callers that want it call show() first.
    void handOver(Form& form, QWidget* focus = nullptr);
    // A function whose window is not built yet: message 1284 ("not available at the
    // moment"). The key or button that calls it calls the real window once it exists.
    void notAvailableYet();
    // Runs QueryUnload and Unload; false when the window refused.
    bool unload(Form& form);
    template<class F>
    bool unload()
    {
        F* f = loadedForm<F>();
        return f ? unload(*f) : true;
    }
    QList<Form*> loadedForms() const;
    bool unloadAll();

    // What a part of the program keeps from one use to the next for as long as this
    // application runs, outliving the windows that set it (a choice the operator made, a
    // prompt in progress): made on first use, one of each kind per application object, so
    // that two in one process never share it.
    template<class T>
    T& kept()
    {
        std::shared_ptr<void>& held = m_kept[std::type_index(typeid(T))];
        if (!held)
            held = std::make_shared<T>();
        return *static_cast<T*>(held.get());
    }

private:
    std::unique_ptr<RuntimeState> m_state;
    std::unique_ptr<DataFiles> m_data;
    std::unique_ptr<Settings> m_settings;
    std::unique_ptr<LanguageTexts> m_language;
    std::unique_ptr<Dialogs> m_dialogs;
    std::unique_ptr<PortProviders> m_ports;
    std::map<std::type_index, QPointer<Form>> m_forms;
    std::map<std::type_index, std::shared_ptr<void>> m_kept;
};

} // namespace qv
