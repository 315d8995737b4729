#pragma once

#include "utility/UtilityWindow.h"
#include "utility/Maintenance.h"
#include "utility/ServerMaintenance.h"
#include "utility/WebUpdate.h"

#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressDialog;
class QPushButton;

namespace qv {

// The maintenance program's main window "QV Utility - File Maintenance": the backup
// folder, the tick boxes of the kinds of data, and the tasks Backup, Restore,
// Compact/Repair and Import/Export. Every file it handles lies in the folder the program
// started in; the busy flag of the main program greys what that program holds open.
class Form1 : public UtilityWindow
{
    Q_OBJECT
public:
    explicit Form1(App& app, QWidget* parent = nullptr);
    ~Form1() override;

    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload(bool& cancel) override;

    void Command1_Click(); // Backup
    void Command2_Click(); // Close
    void Command3_Click(); // Restore
    void Command4_Click(); // Compact/Repair
    void Command5_Click(); // Web update
    void Command6_Click(); // Browse
    void Command8_Click(); // Import/Export
    void Command9_Click(); // Move the shared data to the shop's database server
    void Command10_Click(); // Move the shared data back from the server into the folder

    // At the program's start: `checks` run once the window is up, the window inert until
    // they are done; its activation (the remembered backup folder, its messages) waits
    // for them. Set before the window is first shown.
    void checkOnceShown(std::function<void()> checks) { m_checks = std::move(checks); }

    void ResetCheckBoxes();
    void DisableAll();
    void EnableAll();

    // The folder the program started in; every file is addressed under it.
    const QString& programFolder() const { return ProgramFolder; }
    QString buPathFile() const;
    bool languageIsDefault() const { return LanguageIsDefault == 1; }
    // Reads the remembered backup folder (one item of the file `BUPath`).
    static QString readBUPath(const QString& path);
    static bool writeBUPath(const QString& path, const QString& folder);

    // A wait with the hourglass at close; none: every write of the closing is on disk
    // when it returns, and a wait would only hold the shop up.
    int closeWaitMs = 0;
    // Set while the web update runs the restore: no questions, every section.
    int WebUpdate = 0;
    // The program folder a web update brings up to date.
    QString QuorvaPath;
    // How long the web update waits for the server to answer, and for a whole download.
    int updateTimeoutMs = 30000;
    int updateDeadlineMs = WebUpdate::DownloadDeadlineMs;
    // How long a program of the database server's may run before it is stopped.
    qint64 serverToolDeadlineMs = ServerMaintenance::Watch{}.deadlineMs;
    // Shown while a program of the database server's runs: its name, its time so far and
    // a Cancel that stops it (nothing is changed then).
    QProgressDialog* ServerProgress = nullptr;
    // Whether the last restore ran to its end.
    bool restoreSucceeded = false;
    // What the last restore found of older layouts in its backup folder.
    Maintenance::OlderLayout Layout;

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Text1 = nullptr;
    QPushButton* Command6 = nullptr;
    QCheckBox* Check1 = nullptr;  // Inventory records
    QCheckBox* Check2 = nullptr;  // Customer and Suppliers records
    QCheckBox* Check4 = nullptr;  // Sales records
    QCheckBox* Check6 = nullptr;  // Preferences
    QCheckBox* Check8 = nullptr;  // Languages
    QCheckBox* Check9 = nullptr;  // Transactions in progress
    QCheckBox* Check3 = nullptr;  // Textfiles
    QCheckBox* Check11 = nullptr; // QV Barcode
    QCheckBox* Check10 = nullptr; // Compact data before backup?
    QGroupBox* Frame1 = nullptr;
    QLabel* Label3 = nullptr;
    QPushButton* Command4 = nullptr;
    QPushButton* Command3 = nullptr;
    QPushButton* Command9 = nullptr;
    QPushButton* Command10 = nullptr;
    QPushButton* Command8 = nullptr;
    QPushButton* Command5 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command11 = nullptr; // Cancel: stops the task under way (TaskCancel)

private:
    void moveSharedData(bool toServer);
    // The watch of a server program for the task under way, and the end of its showing.
    ServerMaintenance::Watch serverWatch();
    void endServerTask();
    void buildControls();
    void LoadLanguageFile();
    void ApplyLanguageTexts();
    void closingSequence();
    // The progress of file `index` of `count`, `done` of `total` within it, named.
    void showFileProgress(int index, int count, qint64 done, qint64 total, const QString& name);
    QList<QWidget*> allControls() const;
    // How many of the tick boxes of the kinds of data are ticked.
    int tickedCount() const;
    bool isDataFolder(const QString& folder) const;
    // Asks for the update server and the publisher's key, shows the key's fingerprint
    // and stores both once confirmed; the reason when they were not given.
    QString askUpdateSource(QString& server, QString& key);

    QString ProgramFolder;
    int LanguageIsDefault = 0;
    int LanguageLoaded = 0;
    bool m_loaded = false;
    bool m_closing = false;
    bool m_closed = false;

    std::function<void()> m_checks;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
};

} // namespace qv
