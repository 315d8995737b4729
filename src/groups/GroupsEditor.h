#pragma once

#include "core/ports/GroupEditorWindow.h"
#include "platform/Form.h"

#include <QColor>
#include <QList>
#include <QString>

#include <array>
#include <optional>

class QComboBox;
class QSqlRecord;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace qv {

class WizardPanel;

// The group editor: the titles of the 40 touch-screen groups and, in the colour variant,
// the caption and face colour of each group button, all held in the one record of
// `Groups`. The log-in puts one of the two variants into `ActiveGroupsForm`; the rest of
// the program reaches it only through there.
//
// The boxes are the edit buffer. OK stores what was changed in one update, and only then
// brings the new titles into use: a record that cannot be written is reported and the
// window stays open with the typed titles, so the touch screens never show titles the
// record does not hold.
class GroupsEditor : public Form, public GroupEditorWindow
{
    Q_OBJECT
public:
    static constexpr int GroupCount = 40;
    static constexpr int TitleLength = 50;

    void Form_Load() override;
    void Form_Activate() override;
    Form& editorWindow() override { return *this; }
    // Closing the editor puts it out of sight without ending it: it stays the editor in
    // use (`ActiveGroupsForm`) for the run, and reads the record afresh when it is shown
    // again, so that another station's titles are never overwritten by stale boxes.
    void Form_Unload(bool& cancel) override;

    // OK: the only way out; stores the record and returns to the touch screen (or to the
    // inventory window that opened the editor).
    void Command1_Click();
    // The information picture.
    void Image3_Click();

    // Refreshes the group captions of the current touch screen for the page it shows,
    // gives the keyboard to its first group button and closes the editor. Needs no open
    // editor window; without a touch screen it only closes the editor.
    void MenuCaptions() override;

    // The field names of group i (0..39).
    static QString titleField(int i);
    static QString textColourField(int i);
    static QString buttonColourField(int i);

    std::array<QLineEdit*, GroupCount> Text1{};
    QLabel* Label21 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label7 = nullptr;
    QPushButton* Command1 = nullptr; // &OK
    QToolButton* Image3 = nullptr;   // information
    WizardPanel* Frame1000 = nullptr;

protected:
    GroupsEditor(App& app, bool colours);

    // Colour variant only.
    virtual void MakeBlanks100() {}
    // Puts the record's values into the boxes.
    virtual void showRecord(const QSqlRecord& record);
    // The fields to write: name and box text of every box changed since the record was shown.
    virtual void collectChanges(QStringList& fields, QVariantList& values) const;

    bool m_colours;
    std::array<QString, GroupCount> m_shownTitles;
    bool m_closed = false;

private:
    bool loadRecord();
    bool storeRecord();
    // Groups whose title changed to another (old, new), the old title left on no button.
    QList<std::pair<QString, QString>> renamedGroups() const;
    // The first box whose changed title another box holds too (titles compare without
    // regard to case, as items find their group), or -1. Two buttons of one title would
    // share one group's items for good.
    int titleTakenByAnother() const;
    void ShowWizardPanel();
    void applyLanguageTexts();
};

// Titles, text colours and button colours.
class GroupsColor : public GroupsEditor
{
    Q_OBJECT
public:
    explicit GroupsColor(App& app);

    // The background a colour box is painted with for its text; nullopt leaves the
    // background as it was.
    static std::optional<QColor> textColourFor(const QString& text);
    static std::optional<QColor> buttonColourFor(const QString& text);

    void PaintTextColorCombo(int i);
    void PaintButtonColorCombo(int i);
    void MakeBlanks100() override;

    std::array<QComboBox*, GroupCount> Combo1{};   // text colours
    std::array<QComboBox*, GroupCount> Combo101{}; // button colours
    QLabel* Label2 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label57 = nullptr;
    QLabel* Label3 = nullptr;

protected:
    void showRecord(const QSqlRecord& record) override;
    void collectChanges(QStringList& fields, QVariantList& values) const override;

private:
    void repaintTextColours();
    void repaintButtonColours();
    static void paintBox(QComboBox* box, const QColor& colour);
    // Paints `box` with the colour its text names; a text naming none leaves it as it was.
    static void paintFromText(QComboBox* box, std::optional<QColor> (*colourFor)(const QString&));

    std::array<QString, GroupCount> m_shownText;
    std::array<QString, GroupCount> m_shownButton;
};

// Titles only; the colours of the record keep their stored values.
class GroupsNoColor : public GroupsEditor
{
    Q_OBJECT
public:
    explicit GroupsNoColor(App& app);
};

} // namespace qv
