#pragma once

#include "core/data/Interlock.h"
#include "platform/Form.h"
#include "platform/PrintCanvas.h"
#include "platform/Recordset.h"
#include "registers/ValueList.h"
#include "registers/ValueListBox.h"

#include <QSet>

#include <functional>

#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTextEdit;
class QToolButton;

namespace qv {



// The window both registers are made of: the customer register (`Form11`, table
// `Customers`) and the suppliers register (`Form99`, table `Suppliers`). A cursor over the
// register's table, the details of its current record, Add/Update, Edit, Cancel (no
// update) and Delete, the find lists, the sort box, the report options and the delete
// icon. Records are told apart by their row, never by their number, which may repeat.
//
// Modes: browse (details locked), adding (a new record open, Enter walks its boxes) and
// editing (the current record open). Interlock flag 2 is held while a record is open.
class RegisterForm : public Form
{
    Q_OBJECT
public:
    enum class Mode { Browse, Adding, Editing };
    // Top of the window's own buttons (OK, Cancel, Receipting), in twips.
    static constexpr double kButtonTop = 5900;

    RegisterForm(App& app, bool customers);

    void Form_Load() override;
    void Form_Activate() override;

    bool isCustomerRegister() const { return m_customers; }
    // Back from the report canvas: enabled, the keyboard in the number box, its text selected.
    void backFromCanvas();
    Mode mode() const { return m_mode; }
    // The register's table and number field.
    QString tableName() const;
    QString numberField() const;
    // The cursor (`CustomerRecordset` / `SupplierRecordset`); null before the first opening.
    Recordset* records() { return m_rs.get(); }
    // Row of the current record; nullopt with none.
    std::optional<qint64> currentRow() const;
    bool hasCurrentRecord() const;

    // Add / Update (`Command2`): the first press opens a new record with the next
    // sequence number, the second stores the open record (new or edited).
    void Command2_Click();
    // Edit (`Command19`).
    void Command19_Click();
    // Cancel (no update) (`Command6`): a new record is discarded, an edit undone.
    void Command6_Click();
    // Delete (`Command5`).
    void Command5_Click();
    // Change the normal discount (`Command20`, customer register).
    void Command20_Click();
    // The Enter-key walk through a new record (`Command8`).
    void Command8_Click();
    // The delete icon (`Image4`): every account record but the first, or only this one.
    void Image4_Click();

    // Finding: the find field (`List1`), the value list fill, the pick and the search box.
    void List1_Click();
    void FillValueList(); // Command13
    void List2_Click();   // Command10
    void SearchTextChanged(const QString& text);
    // Sorting (`Combo2`) and Reset (`Command3`, the suppliers' `ResetSupplierList`).
    void Combo2_Click();
    // `opening`: the first reading of a register opened from the Main Menu (openAll).
    void Reset(bool opening = false);

    // Navigation of the cursor (`Data1`). A record that cannot be read is told (the data
    // file named) and the register stays on the record it shows.
    void MoveFirst();
    void MovePrevious();
    void MoveNext();
    void MoveLast();

    // Report options: the list on the canvas (`Command15`) or the printer (`Command9`).
    void Command15_Click();
    void Command9_Click();

    // Shows the current record in the boxes; one that cannot be read is told and shows
    // as none.
    void ShowRecord();

    QLabel* Label6 = nullptr;
    QGroupBox* Frame1 = nullptr; // details
    QLineEdit* Text31 = nullptr; // number
    QLineEdit* Text6 = nullptr;  // sequence number N10
    QLineEdit* Text13 = nullptr; // name or company
    QLineEdit* Text12 = nullptr; // title and initials
    QLineEdit* Text1 = nullptr;  // surname
    QLineEdit* Text2 = nullptr;  // address 1
    QLineEdit* Text3 = nullptr;  // address 2
    QLineEdit* Text4 = nullptr;  // city
    QLineEdit* Text5 = nullptr;  // state / zip
    QLineEdit* Text9 = nullptr;  // phone
    QLineEdit* Text10 = nullptr; // fax
    QLineEdit* Text34 = nullptr; // credit limit N9
    QLineEdit* Text11 = nullptr; // normal discount
    QComboBox* Combo1 = nullptr; // price group
    QLineEdit* Text30 = nullptr; // balance (`CustomerBalanceBox`)
    QLabel* Label11 = nullptr;   // normal discount caption
    QLabel* Label9 = nullptr;    // price group caption
    QPushButton* Command2 = nullptr;
    QPushButton* Command19 = nullptr;
    QPushButton* Command6 = nullptr;
    QPushButton* Command5 = nullptr;
    QPushButton* Command4 = nullptr;  // Update Balance (customers)
    QPushButton* Command20 = nullptr; // Change (customers)
    QCheckBox* Check7 = nullptr;      // Cycle Add
    QCheckBox* Check4 = nullptr;      // Remove only this record
    QToolButton* Image1 = nullptr;    // information icon
    QToolButton* Image4 = nullptr;    // delete icon

    QGroupBox* Frame2 = nullptr; // find
    QListWidget* List1 = nullptr;
    ValueListBox* List2 = nullptr;
    QLineEdit* Text14 = nullptr;
    QPushButton* Command3 = nullptr;
    QGroupBox* Frame3 = nullptr; // navigation
    QPushButton* DataFirst = nullptr;
    QPushButton* DataPrevious = nullptr;
    QPushButton* DataNext = nullptr;
    QPushButton* DataLast = nullptr;
    QLabel* DataCaption = nullptr;
    QComboBox* Combo2 = nullptr;
    QGroupBox* Frame4 = nullptr; // user-defined
    QLineEdit* Text19 = nullptr;
    QLineEdit* Text20 = nullptr;
    QLineEdit* Text21 = nullptr;
    QLineEdit* Text22 = nullptr;
    QLineEdit* Text23 = nullptr;
    QLineEdit* Text7 = nullptr;
    QLineEdit* Text8 = nullptr;
    QLineEdit* Text15 = nullptr;
    QLineEdit* Text16 = nullptr;
    QLineEdit* Text18 = nullptr;
    QGroupBox* Frame5 = nullptr; // notes
    QTextEdit* Text24 = nullptr;
    QGroupBox* Frame7 = nullptr; // report options
    QRadioButton* Option1 = nullptr;
    QRadioButton* Option2 = nullptr;
    QPushButton* Command15 = nullptr;
    QPushButton* Command9 = nullptr;
    QPushButton* Command1 = nullptr;  // OK (customers) / Close (suppliers)
    QPushButton* Command16 = nullptr; // Receipting / Orders

    // Hidden state boxes.
    QString Text32 = QStringLiteral("N10"); // the find field
    QString Text33 = QStringLiteral("N10"); // the sort field
    QString Text17;                          // the record source last built

    // Draws the register list on `canvas` (the report options' All / Debtors or Orders).
    // On the screen canvas `pageFull` is asked when a row would pass the bottom. False
    // when a record could not be read (the operator was told): the list is cut short.
    bool drawList(PrintCanvas& canvas, bool toPrinter);

    // The printer of the register's prints; tests draw on a recording instead.
    bool recordPrintsOnly = false;
    CanvasItemList lastPrinted;

protected:
    void keyPressEvent(QKeyEvent* event) override;

    // The window's frames, built in the order the keyboard moves through them, and the
    // signals of their controls.
    void buildIntroduction();
    void buildDetails();
    void buildFind();
    void buildNavigation();
    void buildUserFields();
    void buildReportOptions();
    void buildFootButtons();
    void connectControls();

    // The first step of a register's resize: a resize that follows a report canvas that ran
    // over, or the window's own scaling (FormScaled), only clears that flag (the canvas's
    // first) and the resize goes no further: true.
    bool resizeOnlyClearsFlag();
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The button Enter presses while no record is open.
    QPushButton* m_defaultButton = nullptr;
    void setDefaultButton(QPushButton* button);

    // Where the cursor's rows come from: all rows of the table in its own order, a query
    // on the find field, or ordered by a sort field and the surname.
    // `opening`: the register's first reading, as it opens; where that fails the register
    // cannot be used and leaves again (unread()).
    bool openAll(bool opening = false);
    bool unread() const { return m_unread; }
    // The register's words when it cannot be read as it opens.
    int unreadText() const;
    // Leaves the register as its Cancel or Close does: it could not be read as it opened.
    virtual void leaveUnread() = 0;
    // Whether a register that cannot be read as it opens leaves again (opened from the
    // Main Menu: there is nothing for it to do), rather than staying for its Cancel.
    virtual bool leavesWhenUnread() const { return true; }
    // `readFirst`: the first record is read before it is shown, a failure thrown.
    void openRecords(const QString& filter, const QVariantList& params, const QString& orderBy, bool readFirst = false);
    // Reads the current record (none, or one open for editing, needs no read); false
    // after telling the operator that it cannot be read (after the text `lead`, if given).
    bool readCurrentRecord(int lead = 0);
    // The boxes filled from the current record, or emptied without one.
    void fillBoxes(bool has);
    // Moves the cursor by `move` and shows the record it comes to; a failed read is told
    // and leaves the cursor on the record shown.
    void navigate(const std::function<void(Recordset&)>& move);
    // The detail boxes locked (browse) or open.
    void lockDetails(bool locked);
    void setBlue(QLineEdit* box, bool blue);
    QList<QLineEdit*> walkOrder() const;
    QList<QLineEdit*> detailBoxes() const;
    // Reads the boxes into the cursor's edit buffer.
    void writeBoxes();
    // The account postings of the register's records: their table and number field.
    QString postingsTable() const;
    QString postingsNumberField() const;
    // True when postings or a record other than `exceptRow` carry `number`.
    bool postingsCarry(const QString& number);
    bool recordCarries(const QString& number, qint64 exceptRow);
    // Stores the edited record; a changed number takes the account's postings with it in
    // the same transaction. False (after saying why) when the number cannot change.
    bool storeEdit();
    // The value a box shows for a field.
    QString displayValue(const QString& field, const QVariant& value) const;
    void afterSave();
    void backToBrowse();
    void enableWindowButtons(bool on);
    // A report on the canvas or the printer.
    void printList(bool toPrinter);
    virtual void enableHandOver(bool on);

    struct FindEntry
    {
        int text;
        QString field;
        QWidget* box; // null: lists nothing
        bool numeric;
    };
    QList<FindEntry> m_findEntries;
    ValueList m_valueList; // what List2 shows, for the search box
    QList<std::pair<int, QString>> m_sortEntries;
    // Interlock flag 2 while a record is open (from the new record's number on).
    InterlockHold m_recordFlag;

    bool m_customers;
    bool m_unread = false;
    bool m_activated = false;
    Mode m_mode = Mode::Browse;
    int AddCust = 0;
    std::unique_ptr<Recordset> m_rs;
    QString m_filter;
    QVariantList m_params;
    QString m_orderBy;
    QSet<QLineEdit*> m_blue;
    bool m_showing = false;
    QStringList m_heldTitles;
};

} // namespace qv
