#pragma once

#include "settings/PreferencePage.h"

#include <map>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLineEdit;

namespace qv {


// "Preferences - Printing 3": the layout of the supplier order form. Where each item of a
// purchase order is printed (whole millimetres across from the left and down from the
// top of the sheet; 0 = not printed), how many characters a wrapped text holds per line,
// and two switches of the ordering. One row, PrintSettings3; the inventory's order form
// and the print preview read it.
class Prefs5 : public PreferencePage
{
    Q_OBJECT
public:
    explicit Prefs5(App& app);

    void Form_Load() override;

    // The box bound to a field of PrintSettings3 (`SNumberX`, `FirstItemY`, `ScriptWrap`).
    QLineEdit* boxOf(const QString& field) const;
    QString fieldOf(const QLineEdit* box) const;
    // Every position and wrap box, in the order of the tabs.
    const QList<QLineEdit*>& boxes() const { return m_boxes; }

    QFrame* Frame7 = nullptr; // tab "Supplier"
    QFrame* Frame8 = nullptr; // tab "Order Detail"
    QFrame* Frame9 = nullptr; // tab "Other"
    QGroupBox* Frame1 = nullptr;
    QGroupBox* Frame4 = nullptr;
    QGroupBox* Frame5 = nullptr;
    QGroupBox* Frame6 = nullptr;
    QCheckBox* Check1 = nullptr; // OrderFormUnselectItems
    QCheckBox* Check2 = nullptr; // OrderFormRetainEntries

protected:
    void addTabs() override;
    void activatePage() override;
    void ScaleFormToScreen() override;
    void ApplyLanguageTexts() override;
    void ShowWizardPanel() override;
    void endGuidedHelp() override;
    bool returnToOpener() override;
    QList<Page> pagesUnloadedAtLowestSpeed() const override;

private:
    QLineEdit* position(QWidget* frame, const char* name, const char* field, double l, double t);

    QList<QLineEdit*> m_boxes;
    std::map<QString, QLineEdit*> m_byField;
};

} // namespace qv
