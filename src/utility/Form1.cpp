#include "utility/Form1.h"

#include "core/data/App.h"
#include "core/data/DataFiles.h"
#include "core/data/DataFolderStart.h"
#include "core/data/DatabaseFailure.h"
#include "core/data/LanguageLocale.h"
#include "core/data/LanguageTexts.h"
#include "core/data/RuntimeState.h"
#include "core/data/DatabaseFailure.h"
#include "core/data/ShopIdentity.h"
#include "platform/Controls.h"
#include "utility/DataFileCopy.h"
#include "utility/FolderHold.h"
#include "utility/Form8.h"
#include "utility/Maintenance.h"
#include "utility/ServerMaintenance.h"
#include "utility/ServerMove.h"
#include "utility/UtilityServer.h"
#include "utility/UtilityStart.h"
#include "utility/WebUpdate.h"
#include "platform/BusyCursor.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QBoxLayout>
#include <QProgressBar>
#include <QProgressDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSaveFile>
#include <QScopeGuard>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <functional>
#include <optional>

namespace qv {

namespace {

// A backup, restore or compaction asked for with nothing ticked.
constexpr int NothingTickedText = 2977;
// A restore on a server shop from a backup that holds no copy of the server.
constexpr int NoServerBackupText = 2978;
// The restore's closing words on a server shop: what came back, where the old data is.
constexpr int ServerTablesRestoredText = 2995;
constexpr int ServerDataKeptText = 2996;
// A compaction that could not do everything ticked.
constexpr int CompactionIncompleteText = 2997;
// Over a damaged file: the rows that could not be read that the backup holds (all of them,
// or some), and a file of which nothing could be read.
constexpr int AllUnreadInBackupText = 2820;
constexpr int SomeUnreadInBackupText = 2821;
constexpr int NothingReadText = 2822;
// A table of one row in the move's closing words ("%1: %2 rows, sum %3" for more).
constexpr int OneRowMovedText = 2819;
// The progress of a server program.
constexpr int ServerProgressText = 2998;

QCheckBox* makeTick(QWidget* parent, const char* name, const QString& text, double l, double t, double w, double h,
                    bool ticked)
{
    QCheckBox* box = UtilityWindow::makeCheck(parent, name, text, l, t, w, h);
    box->setChecked(ticked);
    return box;
}

// The ticks of the data files, each with its file.
QList<std::pair<QCheckBox*, DataFile>> dataFileBoxes(const Form1& f)
{
    return {{f.Check1, DataFile::Stock}, {f.Check2, DataFile::Customer}, {f.Check4, DataFile::Sales},
            {f.Check6, DataFile::Prefs}, {f.Check9, DataFile::LocalTmp}, {f.Check11, DataFile::QVBarcode}};
}

// The backup folder's box takes the whole folder at a click into it, as it does at a Tab:
// a folder typed then replaces the one shown (the home folder, on a new shop) instead of
// being added to its end ("/home/shop//media/usb/"). A drag still selects a part, and a
// second click places the caret.
class WholeFolderOnClick : public QObject
{
public:
    explicit WholeFolderOnClick(QLineEdit* box)
        : QObject(box)
        , m_box(box)
    {
        box->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_box)
            return false;
        if (event->type() == QEvent::FocusIn && static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason)
            m_clickedIn = true;
        else if (event->type() == QEvent::MouseButtonRelease && m_clickedIn) {
            m_clickedIn = false;
            if (!m_box->hasSelectedText())
                m_box->selectAll();
        } else if (event->type() == QEvent::FocusOut)
            m_clickedIn = false;
        return false;
    }

private:
    QLineEdit* m_box;
    bool m_clickedIn = false;
};

} // namespace

Form1::Form1(App& app, QWidget* parent)
    : UtilityWindow(app, parent)
{
    setObjectName(QStringLiteral("Form1"));
    ProgramFolder = app.dataFolder();
    buildControls();
}

Form1::~Form1() = default;

void Form1::buildControls()
{
    setUpWindow(QStringLiteral("QV Utility - File Maintenance"), 7920, 4320);
    // Laid out rather than placed: the window takes the size its captions need in the
    // shop's language, the explanation wrapping in its column, all in the window's own
    // font. The buttons of the whole window (Backup, Close) stand out in bold.
    QFont bold = font();
    bold.setBold(true);

    Label1 = makeLabel(this, "Label1",
                       QStringLiteral("It is recommended users regularly back up their data files. Tick the files you "
                                      "wish to back up, choose which drive to backup to (insert disk if necessary)  and "
                                      "click Backup. Alternatively, backed up data can be restored, overwriting any data "
                                      "in your current program folder."),
                       120, 120, 5055, 975);
    Label1->setWordWrap(true);
    Label2 = makeLabel(this, "Label2", QStringLiteral("Backup to/Restore from ..."), 5280, 360, 2535, 240);
    Text1 = named<QLineEdit>(this, "Text1", 5280, 600, 2535, 285);
    new WholeFolderOnClick(Text1);
    Command6 = makeButton(this, "Command6", QStringLiteral("Bro&wse ..."), 5280, 960, 1215, 255);

    Check1 = makeTick(this, "Check1", QStringLiteral("Inventory records"), 120, 1200, 4575, 240, true);
    Check2 = makeTick(this, "Check2", QStringLiteral("Customer and Suppliers records"), 120, 1440, 4695, 240, true);
    Check4 = makeTick(this, "Check4", QStringLiteral("Sales records"), 120, 1680, 4695, 240, true);
    Check6 = makeTick(this, "Check6", QStringLiteral("Preferences"), 120, 2040, 4575, 240, false);
    Check8 = makeTick(this, "Check8", QStringLiteral("Languages"), 120, 2280, 4455, 240, false);
    Check9 = makeTick(this, "Check9", QStringLiteral("Transactions in progress"), 120, 2520, 4815, 240, false);
    Check3 = makeTick(this, "Check3", QStringLiteral("Textfiles"), 120, 2760, 3135, 240, false);
    Check11 = makeTick(this, "Check11", QStringLiteral("QV Barcode"), 120, 3000, 3135, 240, false);
    Check10 = makeTick(this, "Check10", QStringLiteral("Compact data before backup?"), 5760, 3000, 2055, 375, true);

    Frame1 = named<QGroupBox>(this, "Frame1", 480, 1680, 4455, 615);
    Frame1->hide();
    Label3 = makeLabel(Frame1, "Label3", QStringLiteral("Downloading"), 120, 240, 4215, 255);
    Label3->setAlignment(Qt::AlignCenter);
    {
        auto* inside = new QVBoxLayout(Frame1);
        inside->addWidget(Label3);
    }

    Command4 = makeButton(this, "Command4", QStringLiteral("Com&pact/Repair hard drive databases"), 3360, 2760, 2325, 495);
    Command3 = makeButton(this, "Command3", QStringLiteral("&Restore data from backup"), 3360, 3360, 2325, 495);
    Command9 = makeButton(this, "Command9", QStringLiteral("Move the data to the database &server"), 3360, 3960, 2325, 375);
    Command10 = makeButton(this, "Command10", QStringLiteral("Move the data bac&k from the server"), 3360, 4380, 2325, 375);
    Command8 = makeButton(this, "Command8", QStringLiteral("&Import/Export"), 120, 3480, 1455, 375);
    Command5 = makeButton(this, "Command5", QStringLiteral("Web&Update"), 1680, 3480, 1455, 375);
    Command1 = makeButton(this, "Command1", QStringLiteral("&Backup"), 5760, 3480, 975, 375);
    Command2 = makeButton(this, "Command2", QStringLiteral("&Close"), 6840, 3480, 975, 375);
    Command1->setFont(bold);
    Command2->setFont(bold);
    Command1->setDefault(true);

    makeProgress(120, 3960, 7695, 255);
    makeTaskCancel("Command11", 6840, 3960, 975, 255);
    Command11 = TaskCancel;

    // The explanation and the files to back up on the left; where to, the compaction
    // and the restore on the right; the other tools and the window's own buttons below.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    auto* page = new QVBoxLayout(this);
    page->setSizeConstraint(QLayout::SetFixedSize);
    auto* columns = new QHBoxLayout;
    page->addLayout(columns);
    auto* files = new QVBoxLayout;
    columns->addLayout(files, 3);
    // The explanation wraps at a width that reads as a paragraph.
    Label1->setMinimumWidth(twipsToPixels(5055) * 4 / 3);
    files->addWidget(Label1);
    files->addSpacing(6);
    for (QCheckBox* c : {Check1, Check2, Check4, Check6, Check8, Check9, Check3, Check11})
        files->addWidget(c);
    files->addWidget(Frame1);
    files->addStretch(1);
    columns->addSpacing(12);
    auto* tools = new QVBoxLayout;
    columns->addLayout(tools, 2);
    tools->addWidget(Label2);
    tools->addWidget(Text1);
    tools->addWidget(Command6, 0, Qt::AlignLeft);
    tools->addSpacing(12);
    tools->addWidget(Command4);
    tools->addWidget(Command3);
    tools->addWidget(Command9);
    tools->addWidget(Command10);
    tools->addStretch(1);
    tools->addWidget(Check10);
    auto* buttons = new QHBoxLayout;
    page->addSpacing(6);
    page->addLayout(buttons);
    buttons->addWidget(Command8);
    buttons->addWidget(Command5);
    buttons->addStretch(1);
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    // The buttons keep at least their design width and grow with their captions.
    for (QPushButton* b : {Command8, Command5, Command1, Command2, Command6, Command4, Command3, Command9, Command10})
        b->setMinimumSize(b->width(), b->height());
    auto* progressRow = new QHBoxLayout;
    page->addLayout(progressRow);
    progressRow->addWidget(Progress, 1);
    progressRow->addWidget(Command11);
    // The progress row keeps its room while it is out of sight: the window does not
    // jump as a task starts.
    for (QWidget* w : {static_cast<QWidget*>(Progress), static_cast<QWidget*>(Command11)}) {
        QSizePolicy keep = w->sizePolicy();
        keep.setRetainSizeWhenHidden(true);
        w->setSizePolicy(keep);
    }

    connect(Command1, &QPushButton::clicked, this, &Form1::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &Form1::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &Form1::Command3_Click);
    connect(Command4, &QPushButton::clicked, this, &Form1::Command4_Click);
    connect(Command6, &QPushButton::clicked, this, &Form1::Command6_Click);
    connect(Command8, &QPushButton::clicked, this, &Form1::Command8_Click);
    connect(Command9, &QPushButton::clicked, this, &Form1::Command9_Click);
    connect(Command10, &QPushButton::clicked, this, &Form1::Command10_Click);
    connect(Command5, &QPushButton::clicked, this, &Form1::Command5_Click);
}

QList<QWidget*> Form1::allControls() const
{
    return {Label1, Label2, Text1, Command1, Command2, Command6, Command3, Command4, Command5, Command8,
            Check1, Check2, Check4, Check6, Check8, Check9, Check3, Check11, Check10};
}

int Form1::tickedCount() const
{
    int n = 0;
    for (const QCheckBox* box : {Check1, Check2, Check4, Check6, Check8, Check9, Check3, Check11})
        n += box->isChecked() ? 1 : 0;
    return n;
}

void Form1::DisableAll()
{
    for (QWidget* w : allControls())
        w->setEnabled(false);
}

void Form1::EnableAll()
{
    for (QWidget* w : allControls())
        w->setEnabled(true);
}

void Form1::ResetCheckBoxes()
{
    Check1->setChecked(true);
    Check2->setChecked(true);
    Check4->setChecked(true);
}

void Form1::showEvent(QShowEvent* event)
{
    Form::showEvent(event);
    // Started as the program's window (not through the registry, whose show activates):
    // load and activate once here.
    if (m_loaded)
        return;
    Form_Load();
    if (!m_checks) {
        Form_Activate();
        return;
    }
    // In the chosen language from the first sight; the rest of the activation comes
    // once the checks are done.
    step([&] { LoadLanguageFile(); });
    LanguageLoaded = 1;
    if (LanguageIsDefault != 1)
        step([&] { ApplyLanguageTexts(); });
    setEnabled(false);
    DataFolderStart::whenShown(*this, [this] {
        if (!m_checks)
            return; // closed before: the program ends
        const std::function<void()> checks = std::move(m_checks);
        m_checks = nullptr;
        checks();
        setEnabled(true);
        Form_Activate();
    });
}

void Form1::closeEvent(QCloseEvent* event)
{
    // Asked to close (a session that ends) before the data files are checked: it closes
    // at once, having used none of them.
    if (m_checks) {
        m_checks = nullptr;
        event->accept();
        return;
    }
    UtilityWindow::closeEvent(event);
}

void Form1::Form_Load()
{
    if (m_loaded)
        return;
    m_loaded = true;
    // The main program holds the settings database open while it runs and started us
    // with its busy flag set: its settings are not ours to back up over or compact.
    step([&] {
        Database& prefs = app().data().local(DataFile::Prefs);
        if (prefs.scalar(QStringLiteral("SELECT \"N6\" FROM \"Global\"")).toInt() == 1) {
            Check6->setChecked(false);
            Check6->setEnabled(false);
            Command5->setEnabled(false);
        }
    });
}

void Form1::LoadLanguageFile()
{
    if (LanguageLoaded == 1)
        return;
    QString name;
    step([&] {
        name = app().data().local(DataFile::Prefs).scalar(QStringLiteral("SELECT \"Group07\" FROM \"Global3\"")).toString();
    });
    if (name.isEmpty() || name == QLatin1String(LanguageTexts::DefaultLanguage))
        LanguageIsDefault = 1;
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        name = QLatin1String(LanguageTexts::DefaultLanguage);
    const QString path = findCaseInsensitive(ProgramFolder, QStringLiteral("language/%1.txt").arg(name));
    // A missing or unreadable file leaves the built-in captions on the windows and the
    // shipped English messages, never blank ones. A file with a line out of place is told
    // as Quorva tells it: the operator would otherwise see English without knowing why.
    LanguageTexts::Misplaced misplaced;
    if (app().language().applyFile(path, &misplaced) < 0) {
        LanguageIsDefault = 1;
        name = QLatin1String(LanguageTexts::DefaultLanguage);
        if (misplaced.place != 0)
            app().messageText(LanguageTexts::misplacedMessage(path, misplaced), Icon::Exclamation);
    }
    // Dates and Qt's own buttons and dialogs speak the language the texts are in.
    app().language().setLocale(languageLocale(name));
    useQtTranslations(app().language().locale());
}

void Form1::ApplyLanguageTexts()
{
    const std::pair<QWidget*, int> captions[] = {
        {Command8, 2049}, {Command5, 2123}, {Command4, 2050}, {Command3, 2051}, {Command1, 2052}, {Command6, 2053},
        {Check11, 2060},  {Check1, 2056},   {Check2, 2057},   {Check4, 918},    {Check6, 33},     {Check8, 920},
        {Check9, 2058},   {Check3, 2059},   {Frame1, 2054},   {Label1, 2055},   {Label2, 1360},   {Check10, 1361},
        {Command2, 7},    {Command9, 2931}, {Command10, 2932}, {Command11, 8}};
    for (const auto& [w, n] : captions) {
        const QString t = app().text(n);
        if (!t.isEmpty())
            setCaption(w, t);
    }
    if (!app().text(2054).isEmpty())
        setWindowTitle(app().text(2054));
}

QString Form1::buPathFile() const
{
    return findCaseInsensitive(ProgramFolder, QStringLiteral("BUPath"));
}

QString Form1::readBUPath(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString line = QString::fromUtf8(f.readLine());
    int i = 0;
    while (i < line.size() && line[i] == QLatin1Char(' '))
        ++i;
    if (i < line.size() && line[i] == QLatin1Char('"')) {
        const int end = line.indexOf(QLatin1Char('"'), i + 1);
        return end < 0 ? line.mid(i + 1).trimmed() : line.mid(i + 1, end - i - 1);
    }
    QString item = line.mid(i);
    const int comma = item.indexOf(QLatin1Char(','));
    if (comma >= 0)
        item.truncate(comma);
    while (item.endsWith(QLatin1Char('\n')) || item.endsWith(QLatin1Char('\r')))
        item.chop(1);
    return item.trimmed();
}

bool Form1::writeBUPath(const QString& path, const QString& folder)
{
    // Quoted, so that a folder holding a comma reads back whole.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write("\"" + folder.toUtf8() + "\"\r\n");
    return f.commit();
}

void Form1::Form_Activate()
{
    step([&] { LoadLanguageFile(); });
    LanguageLoaded = 1;
    if (LanguageIsDefault != 1)
        step([&] { ApplyLanguageTexts(); });
    QString folder = readBUPath(buPathFile());
    if (!folder.isEmpty())
        folder = Maintenance::withSeparator(folder);
    Text1->setText(folder);
    // Opened for a file the start could not use: that file's data alone is ticked, so that
    // a restore leaves the sound files with what was written to them since the backup.
    const QStringList unusable = app().kept<UtilityStart::Unusable>().paths;
    const QList<std::pair<QCheckBox*, DataFile>> boxes = dataFileBoxes(*this);
    const auto named = [&](DataFile file) { return unusable.contains(app().data().localPath(file)); };
    if (std::any_of(boxes.cbegin(), boxes.cend(), [&](const auto& b) { return named(b.second); })) {
        for (const auto& [box, file] : boxes)
            box->setChecked(named(file));
    }
    repaint();
    // The remembered folder must lie on a mounted medium: its parent has to be there. The
    // message names the folder and what to do; a shop that never chose one is told how.
    const QString parent = folder.isEmpty() ? QString() : QFileInfo(QDir::cleanPath(folder)).absolutePath();
    if (folder.isEmpty()) {
        app().message(2333, Icon::Information);
        Text1->setText(Maintenance::withSeparator(QDir::homePath()));
    } else if (!QFileInfo(parent).isDir()) {
        app().messageText(app().text(2331) + QLatin1Char(' ') + QDir::toNativeSeparators(folder) + QLatin1Char(' ')
                              + app().text(2332),
                          Icon::Exclamation, Buttons::Ok, app().text(2098), 2331);
        Text1->setText(Maintenance::withSeparator(QDir::homePath()));
    }
    Command1->setFocus();
}

void Form1::Command6_Click()
{
    QString start = Text1->text();
    if (!QFileInfo(start).isDir())
        start = QDir::homePath();
    const QString chosen = app().dialogs().folderName(Label2->text(), start);
    if (!chosen.isEmpty())
        Text1->setText(Maintenance::withSeparator(chosen));
    Command1->setFocus();
}

void Form1::showFileProgress(int index, int count, qint64 done, qint64 total, const QString& name)
{
    // Each file takes an equal share of the bar, filled as far as the file is done.
    const qint64 within = total > 0 ? qBound(qint64(0), done * 1000 / total, qint64(1000)) : 0;
    showProgress(index * 1000 + within, qint64(count) * 1000,
                 QStringLiteral("%1  %2 / %3").arg(name).arg(index + (within == 1000 ? 1 : 0)).arg(count));
}

bool Form1::isDataFolder(const QString& folder) const
{
    return Maintenance::isDataFolder(folder, ProgramFolder);
}

void Form1::Command1_Click()
{
    QString folder = Text1->text();
    if (folder.trimmed().isEmpty())
        return;
    folder = Maintenance::withSeparator(folder);
    Text1->setText(folder);
    if (isDataFolder(folder)) {
        app().message(2300, Icon::Exclamation);
        return;
    }
    if (tickedCount() == 0) {
        app().message(NothingTickedText, Icon::Exclamation);
        return;
    }
    if (app().message(2078, Icon::Question, Buttons::YesNo, {}) != Answer::Yes)
        return;
    BusyCursor busy;
    auto progressOff = qScopeGuard([this] { hideProgress(); });
    // The copy runs with its progress and a Cancel in sight; a stop leaves every file
    // copied before it whole and writes nothing of the one under way.
    std::optional<Task> task;
    task.emplace(*this, allControls());
    const auto stopped = [&] {
        task.reset();
        busy.release();
        app().messageText(app().text(StoppedText) + QLatin1Char(' ') + app().text(BackupStoppedText), Icon::Information,
                          Buttons::Ok, {}, StoppedText);
    };
    writeBUPath(buPathFile(), Text1->text());
    // The shop's customers and sales: every file and folder the backup makes is its
    // owner's alone.
    const Maintenance::PrivateFiles privately;
    Maintenance::makeFolder(folder);
    Maintenance::makeFolder(folder + Maintenance::exportFolderName());
    DataFileCopy::removePartials(folder);
    // On a server shop the folder's files of the shared tables are never read: the
    // server's own backup holds those, and the folder's copies would only look like them.
    const std::optional<ServerAddress> server = UtilityServer::named(app());
    QCheckBox* const onTheServer[] = {Check1, Check2, Check4, Check9};

    const bool compact = Check10->isChecked();
    QStringList skipped;
    // The bar counts the ticked items, each filled as its file is copied.
    const int count = tickedCount();
    int index = 0;
    auto itemDone = [&](QCheckBox* box, const QString& name) {
        box->setChecked(false);
        box->repaint();
        showFileProgress(++index, count, 0, 1, name);
    };
    auto database = [&](QCheckBox* box, DataFile file) {
        if (!box->isChecked() || (server && std::find(std::begin(onTheServer), std::end(onTheServer), box) != std::end(onTheServer)))
            return true;
        const QString name = Maintenance::databaseName(file);
        showFileProgress(index, count, 0, 1, name);
        const DataFileCopy::Result r = DataFileCopy::copyDatabase(
            app().language(), app().data().localPath(file), findCaseInsensitive(folder, name), compact,
            [&](qint64 done, qint64 total) { showFileProgress(index, count, done, total, name); },
            [this] { return going(); });
        if (r.stopped || (r && !going())) {
            stopped();
            return false;
        }
        if (!r) {
            task.reset();
            busy.release();
            hideProgress();
            app().messageText(app().text(2080) + QStringLiteral("\n\n") + r.error, Icon::Information, Buttons::Ok, {},
                              2080);
            return false;
        }
        itemDone(box, name);
        return true;
    };
    const QString languageFolder = findCaseInsensitive(ProgramFolder, QStringLiteral("language"));
    const bool prefsTicked = Check6->isChecked();
    if (!database(Check1, DataFile::Stock) || !database(Check2, DataFile::Customer) || !database(Check4, DataFile::Sales)
        || !database(Check6, DataFile::Prefs))
        return;
    if (Check8->isChecked()) {
        skipped << Maintenance::copyTextFiles(languageFolder, folder, Maintenance::languageFileNames());
        itemDone(Check8, Check8->text());
        if (!going()) {
            stopped();
            return;
        }
    }
    if (!database(Check9, DataFile::LocalTmp))
        return;
    if (Check3->isChecked()) {
        skipped << Maintenance::copyTextFiles(findCaseInsensitive(ProgramFolder, Maintenance::exportFolderName()),
                                              findCaseInsensitive(folder, Maintenance::exportFolderName()),
                                              Maintenance::exportFileNames());
        itemDone(Check3, Check3->text());
        if (!going()) {
            stopped();
            return;
        }
    }
    if (!database(Check11, DataFile::QVBarcode))
        return;
    // The shared tables on the shop's database server go into the folder too, in the
    // server's own format, in place of the folder's files of them; the preferences were
    // copied above for the station's own settings, the shop's shared ones (users,
    // currency, the shared settings) are the server's.
    if (server
        && (prefsTicked
            || std::any_of(std::begin(onTheServer), std::end(onTheServer), [](QCheckBox* b) { return b->isChecked(); }))) {
        const ServerMaintenance::Result r = ServerMaintenance::backup(
            *server, QDir(folder).filePath(ServerMaintenance::backupFileName()), serverWatch());
        endServerTask();
        if (!r) {
            task.reset();
            busy.release();
            hideProgress();
            app().messageText(app().text(2080) + QStringLiteral("\n\n") + ServerMaintenance::describe(app(), *server, r),
                              Icon::Information, Buttons::Ok, {}, 2080);
            return;
        }
        for (QCheckBox* box : onTheServer) {
            if (box->isChecked())
                itemDone(box, box->text());
        }
        for (DataFile file : {DataFile::Stock, DataFile::Sales, DataFile::Customer, DataFile::LocalTmp}) {
            const QString stale = findCaseInsensitive(folder, Maintenance::databaseName(file));
            if (QFileInfo(stale).isFile())
                QFile::remove(stale);
        }
    }
    // Older database names would make a restore take this folder for an older layout.
    for (const QString& old : Maintenance::olderDatabaseNames()) {
        const QString path = findCaseInsensitive(folder, old);
        if (QFileInfo(path).isFile())
            QFile::remove(path);
    }
    Maintenance::keepPrivate(folder);
    task.reset();
    busy.release();
    hideProgress();
    sound();
    if (skipped.isEmpty())
        app().message(2079, Icon::Information);
    else
        app().messageText(app().text(2301) + QLatin1Char('\n') + skipped.join(QLatin1Char('\n')), Icon::Exclamation,
                          Buttons::Ok, {}, 2301);
    writeBUPath(buPathFile(), Text1->text());
}

void Form1::Command4_Click()
{
    // Compacting rewrites each file: never under a program that has it open.
    const QList<std::pair<QCheckBox*, DataFile>> order = dataFileBoxes(*this);
    int count = 0;
    for (const auto& item : order)
        count += item.first->isChecked() ? 1 : 0;
    // Languages and text files are not databases: with only those ticked there is nothing
    // to compact.
    if (count == 0) {
        app().message(NothingTickedText, Icon::Exclamation);
        return;
    }
    auto hold = FolderHold::take(app());
    if (!hold)
        return;
    Check8->setEnabled(false);
    if (app().message(2090, Icon::Question, Buttons::YesNo, app().text(2091)) != Answer::Yes) {
        Check8->setEnabled(true);
        return;
    }
    BusyCursor busy;
    QStringList unchanged;
    int index = 0;
    // A stop leaves the file under way as it was (SQLite rolls its rebuild back), and the
    // ones compacted before it compacted.
    std::optional<Task> task;
    task.emplace(*this, allControls());
    const auto stopped = [&] {
        task.reset();
        busy.release();
        hold.reset();
        app().messageText(app().text(StoppedText) + QLatin1Char(' ') + app().text(CompactionStoppedText),
                          Icon::Information, Buttons::Ok, {}, StoppedText);
        Check8->setEnabled(true);
    };
    for (const auto& [box, file] : order) {
        if (!box->isChecked())
            continue;
        const QString path = app().data().localPath(file);
        const QString name = Maintenance::databaseName(file);
        showFileProgress(index, count, 0, 1, name);
        if (QFileInfo(path).isFile()) {
            const DataFileCopy::Result r = DataFileCopy::compactInPlace(
                app().language(), path, [&](qint64 done, qint64 total) { showFileProgress(index, count, done, total, name); },
                [this] { return going(); });
            if (r.stopped || !going()) {
                stopped();
                return;
            }
            if (!r)
                unchanged << r.error;
        }
        box->setChecked(false);
        box->repaint();
        showFileProgress(++index, count, 0, 1, name);
    }
    // On the shop's database server: the server's own check of every table and index,
    // then the space given back and the figures the server plans with.
    if (const std::optional<ServerAddress> server = UtilityServer::named(app())) {
        ServerMaintenance::Result r = ServerMaintenance::check(*server, serverWatch());
        endServerTask();
        if (r) {
            try {
                r = ServerMaintenance::compact(UtilityServer::connect(app(), *server));
            } catch (const DbError& e) {
                qCWarning(databaseFailures).noquote() << e.message();
                r = ServerMaintenance::Result{false, ServerMaintenance::Failure::NoAnswer, {}, e.message()};
            }
        }
        if (!r)
            unchanged << ServerMaintenance::describe(app(), *server, r);
    }
    task.reset();
    busy.release();
    hideProgress();
    hold.reset();
    sound();
    if (unchanged.isEmpty()) {
        app().message(2092, Icon::Information);
    } else {
        app().messageText(app().text(CompactionIncompleteText) + QStringLiteral("\n\n") + app().text(2302)
                              + QLatin1Char('\n') + unchanged.join(QLatin1Char('\n')),
                          Icon::Exclamation, Buttons::Ok, {}, 2302);
    }
    Check8->setEnabled(true);
    ResetCheckBoxes();
}

void Form1::Command3_Click()
{
    restoreSucceeded = false;
    repaint();
    Check10->setEnabled(false);
    auto end = qScopeGuard([this] {
        QApplication::restoreOverrideCursor();
        Check10->setEnabled(true);
        WebUpdate = 0;
        hideProgress();
    });
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString folder = Text1->text();
    // Restoring from the data folder itself would empty each table before reading it.
    if (isDataFolder(folder)) {
        QApplication::restoreOverrideCursor();
        app().message(2300, Icon::Exclamation);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        return;
    }
    if (tickedCount() == 0) {
        QApplication::restoreOverrideCursor();
        app().message(NothingTickedText, Icon::Exclamation);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        return;
    }
    // The restore replaces the data files whole: a program that has them open would go on
    // with the files it had, and its sales would be lost.
    auto hold = FolderHold::take(app());
    if (!hold)
        return;
    // On a server shop the tills read the shared tables from the server only: those kinds
    // come back from the server's own backup, never into the folder's files.
    const std::optional<ServerAddress> server = UtilityServer::named(app());
    QList<DataFile> ticked;
    for (const auto& [box, file] : dataFileBoxes(*this))
        if (box->isChecked())
            ticked << file;
    const Maintenance::RestorePlan plan = Maintenance::planRestore(server.has_value(), WebUpdate == 1, folder, ticked);
    QList<QCheckBox*> serverBoxes;
    for (const auto& [box, file] : dataFileBoxes(*this))
        if (plan.fromServer.contains(file) && !plan.fromFolder.contains(file))
            serverBoxes << box;
    if (!plan.fromServer.isEmpty() && plan.serverBackup.isEmpty()) {
        QApplication::restoreOverrideCursor();
        app().message(NoServerBackupText, Icon::Exclamation);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        return;
    }
    Maintenance::Restore restore(app(), folder);
    QString copied;
    if (WebUpdate != 1) {
        // The tables put back, and what of the sales and counts since the backup they undo,
        // are named before the Yes.
        const QStringList unusable = app().kept<UtilityStart::Unusable>().paths;
        const Maintenance::SinceBackup since
            = Maintenance::sinceBackupOf(app(), plan, restore, folder, unusable, server, serverWatch());
        endServerTask();
        QApplication::restoreOverrideCursor();
        app().message(2081, Icon::Exclamation);
        // The ticked files that are sound and were written after the backup was made go
        // back to the backup's moment with all the rest: the question names them.
        QString question = app().text(2082);
        QStringList goingBack;
        for (const auto& [box, file] : dataFileBoxes(*this)) {
            const QString path = app().data().localPath(file);
            const QFileInfo backedUp(findCaseInsensitive(folder, Maintenance::databaseName(file)));
            if (plan.fromFolder.contains(file) && !unusable.contains(path) && backedUp.isFile() && QFileInfo(path).isFile()
                && QFileInfo(path).lastModified() > backedUp.lastModified())
                goingBack << QDir::toNativeSeparators(path);
        }
        if (!goingBack.isEmpty())
            question += QStringLiteral("\n\n") + app().text(2992) + QLatin1Char('\n')
                        + goingBack.join(QLatin1Char('\n'));
        if (!since.tables.isEmpty())
            question += QStringLiteral("\n\n") + Maintenance::describe(app(), since);
        const Answer a = app().messageText(question, Icon::Critical, Buttons::YesNo, app().text(2083), 2082);
        if (a != Answer::Yes) {
            app().message(2084, Icon::Information);
            QApplication::setOverrideCursor(Qt::WaitCursor);
            return;
        }
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    // Whatever the backup holds (the web update's safety copy included), the data as it
    // was a moment ago can be had back.
    if (!restore.automaticCopy(&copied)) {
        QApplication::restoreOverrideCursor();
        app().messageText(app().text(2303) + QLatin1Char('\n') + copied, Icon::Critical, Buttons::Ok, {}, 2303);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        return;
    }
    if (WebUpdate != 1)
        restore.moveLooseLanguageFiles();
    // A backup of an older version keeps some tables in other files and under other names.
    Layout = restore.examine();

    const int sections = tickedCount();
    int done = 0;
    // The restore runs with its progress and a Cancel in sight. Stopped, or failed part-way,
    // it puts back what it had replaced: the folder's files from the copy made above, the
    // server's tables from the copy of them it kept; the shop is then as before it.
    std::optional<Task> task;
    task.emplace(*this, allControls());
    QList<DataFile> replaced;
    bool serverReplaced = false;
    const QString serverBefore = QDir(copied).filePath(ServerMaintenance::backupFileName());
    const auto undo = [&] {
        for (DataFile file : std::as_const(replaced)) {
            const QString target = app().data().localPath(file);
            const QString kept = QDir(copied).filePath(Maintenance::databaseName(file));
            app().data().release(target);
            if (QFileInfo(kept).isFile())
                DataFileCopy::copyBytes(app().language(), kept, target);
            else
                QFile::remove(target);
        }
        if (serverReplaced) {
            ServerMaintenance::Watch bound;
            bound.deadlineMs = serverToolDeadlineMs;
            const ServerMaintenance::Result r
                = ServerMaintenance::restore(*server, serverBefore, plan.fromServer, {}, bound);
            if (!r)
                qCWarning(databaseFailures).noquote() << r.error;
        }
        replaced.clear();
        serverReplaced = false;
    };
    auto next = [&](QCheckBox* box) {
        box->setChecked(false);
        box->repaint();
        showProgress(++done, sections);
    };
    // Whether the operator stopped the restore; if so it is undone and said so.
    const auto stoppedHere = [&] {
        if (going())
            return false;
        undo();
        task.reset();
        QApplication::restoreOverrideCursor();
        app().messageText(app().text(StoppedText) + QLatin1Char(' ') + app().text(2084), Icon::Information, Buttons::Ok,
                          {}, StoppedText);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        return true;
    };
    showProgress(0, sections);

    // The ticked kinds of the shop's data on its database server come back from the
    // server's own backup, table by table in one transaction; the other tables, and every
    // sale and posting of the kinds not ticked, stay as they are. The data replaced is
    // kept in the copy made above.
    QString serverNote;
    if (!plan.fromServer.isEmpty()) {
        const QString& before = serverBefore;
        QStringList tables;
        const ServerMaintenance::Result r
            = ServerMaintenance::restore(*server, plan.serverBackup, plan.fromServer, before, serverWatch(), &tables);
        endServerTask();
        if (!r) {
            task.reset();
            QApplication::restoreOverrideCursor();
            app().messageText(app().text(2088) + QStringLiteral("\n\n") + ServerMaintenance::describe(app(), *server, r),
                              Icon::Information, Buttons::Ok, app().text(2089), 2088);
            QApplication::setOverrideCursor(Qt::WaitCursor);
            return;
        }
        serverNote = app().text(ServerTablesRestoredText) + QLatin1Char(' ') + tables.join(QStringLiteral(", "))
                     + QStringLiteral("\n\n") + app().text(ServerDataKeptText) + QLatin1Char('\n')
                     + QDir::toNativeSeparators(before);
        serverReplaced = true;
        for (QCheckBox* box : std::as_const(serverBoxes))
            next(box);
        if (stoppedHere())
            return;
    }

    qint64 passedRows = 0;
    QStringList passedFields;
    Maintenance::Restore::Outcome damaged; // what was carried across from damaged files
    int salvagedFiles = 0;
    int unreadFiles = 0;
    auto failed = [&](const Maintenance::Restore::Outcome& o) {
        passedRows += o.rowsPassedOver;
        passedFields << o.fieldsPassedOver;
        damaged.salvaged = damaged.salvaged || o.salvaged;
        damaged.rowsCarried += o.rowsCarried;
        damaged.rowsUnreadable += o.rowsUnreadable;
        damaged.rowsUnreadableInBackup += o.rowsUnreadableInBackup;
        // Nothing read of any damaged file restored: told as such.
        if (o.salvaged) {
            ++salvagedFiles;
            unreadFiles += o.nothingRead ? 1 : 0;
            damaged.nothingRead = unreadFiles == salvagedFiles;
        }
        damaged.linesWithoutSummary << o.linesWithoutSummary;
        damaged.summaryWithoutLines << o.summaryWithoutLines;
        if (o.ok)
            return false;
        undo();
        task.reset();
        QApplication::restoreOverrideCursor();
        app().messageText(app().text(2088) + QStringLiteral("\n\n") + o.detail, Icon::Information, Buttons::Ok,
                          app().text(2089), 2088);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        return true;
    };
    // On a server shop the shop's users, currency and shared settings live on the server:
    // a restore put them back from the server's backup above, and the web update, which
    // puts back the station's own data, leaves them alone. The folder's own old copies of
    // those tables are left as they are, neither read nor written.
    const bool sharedOnServer = plan.sharedOnServer;
    const std::tuple<QCheckBox*, DataFile, std::function<Maintenance::Restore::Outcome()>> databases[] = {
        {Check1, DataFile::Stock, [&] { return restore.inventory(); }},
        {Check2, DataFile::Customer, [&] { return restore.customers(); }},
        {Check4, DataFile::Sales, [&] { return restore.sales(); }},
        {Check6, DataFile::Prefs, [&] { return restore.preferences(sharedOnServer); }}};
    for (const auto& [box, file, section] : databases) {
        if (!box->isChecked())
            continue;
        // Counted before it runs: a section that fails part-way is put back whole too.
        replaced << file;
        if (failed(section()))
            return;
        next(box);
        if (stoppedHere())
            return;
    }
    if (Check8->isChecked()) {
        const Maintenance::Restore::Outcome o = restore.languages();
        Check8->setChecked(false);
        if (!o.ok) {
            undo();
            task.reset();
            QApplication::restoreOverrideCursor();
            app().messageText(app().text(2086) + QStringLiteral("\n\n") + o.detail, Icon::Exclamation, Buttons::Ok,
                              app().text(2087), 2086);
            QApplication::setOverrideCursor(Qt::WaitCursor);
            return;
        }
        next(Check8);
    }
    if (Check9->isChecked()) {
        replaced << DataFile::LocalTmp;
        if (failed(restore.transactionsInProgress()))
            return;
        next(Check9);
        if (stoppedHere())
            return;
    }
    if (Check3->isChecked()) {
        restore.textFiles();
        next(Check3);
    }
    if (Check11->isChecked()) {
        replaced << DataFile::QVBarcode;
        if (failed(restore.qvBarcode()))
            return;
        next(Check11);
    }
    task.reset();
    hideProgress();
    restoreSucceeded = true;
    // The tills may work again the moment the task is done, not only once its message
    // has been read.
    hold.reset();
    sound();
    if (WebUpdate != 1) {
        QString text = app().text(2085);
        if (!copied.isEmpty())
            text += QStringLiteral("\n\n") + app().text(2304) + QLatin1Char('\n') + copied;
        if (!serverNote.isEmpty())
            text += QStringLiteral("\n\n") + serverNote;
        if (passedRows > 0)
            text += QStringLiteral("\n\n") + app().text(2305) + QLatin1Char(' ') + QString::number(passedRows);
        if (!passedFields.isEmpty())
            text += QStringLiteral("\n\n") + app().text(2306) + QLatin1Char('\n') + passedFields.join(QStringLiteral(", "));
        if (damaged.salvaged) {
            text += QStringLiteral("\n\n") + app().text(2841) + QLatin1Char(' ') + QString::number(damaged.rowsCarried)
                    + QLatin1Char('\n') + app().text(2842) + QLatin1Char(' ') + QString::number(damaged.rowsUnreadable);
            // Rows that could not be read are lost only where the backup lacks them; a file
            // of which nothing could be read is not one without rows to lose.
            if (damaged.nothingRead)
                text += QLatin1Char('\n') + app().text(NothingReadText);
            else if (damaged.rowsUnreadableInBackup > 0)
                text += QLatin1Char('\n')
                        + (damaged.rowsUnreadableInBackup == damaged.rowsUnreadable
                               ? app().text(AllUnreadInBackupText)
                               : app().text(SomeUnreadInBackupText).arg(damaged.rowsUnreadableInBackup));
        }
        for (const auto& [number, sales] :
             {std::pair{2990, damaged.linesWithoutSummary}, std::pair{2991, damaged.summaryWithoutLines}}) {
            QStringList listed;
            for (const qint64 n : sales)
                listed << QString::number(n);
            if (!listed.isEmpty())
                text += QLatin1Char('\n') + app().text(number) + QLatin1Char(' ') + listed.join(QStringLiteral(", "));
        }
        QApplication::restoreOverrideCursor();
        app().messageText(text, Icon::Information, Buttons::Ok, {}, 2085);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
}

void Form1::Command5_Click()
{
    WebUpdate = 1;
    if (app().message(2119, Icon::Question, Buttons::YesNo, QStringLiteral("QV Utility")) != Answer::Yes) {
        WebUpdate = 0;
        return;
    }
    QuorvaPath = app().dialogs().input(app().text(2120), QStringLiteral("QV Utility"), ProgramFolder).value_or(QString());
    while (QuorvaPath.size() > 1 && (QuorvaPath.endsWith(QLatin1Char('/')) || QuorvaPath.endsWith(QLatin1Char('\\'))))
        QuorvaPath.chop(1);
    const QString safety = QuorvaPath.isEmpty() ? QString() : QDir(QuorvaPath).filePath(WebUpdate::safetyFolderName());
    Text1->setText(Maintenance::withSeparator(safety.isEmpty() ? WebUpdate::safetyFolderName() : safety));
    for (QCheckBox* c : {Check1, Check2, Check4, Check6, Check8, Check9, Check3, Check11})
        c->setChecked(true);
    const QString updater = QuorvaPath.isEmpty() ? QString() : QDir(QuorvaPath).filePath(WebUpdate::updaterName());
    if (!updater.isEmpty())
        QFile::remove(updater);
    DisableAll();
    BusyCursor busy;
    auto stop = [&](const QString& text, int number, Icon icon) {
        Frame1->hide();
        hideProgress();
        busy.release();
        app().messageText(text, icon, Buttons::Ok, {}, number);
        EnableAll();
        WebUpdate = 0;
    };
    if (QuorvaPath.isEmpty() || !QFileInfo(QuorvaPath).isDir()) {
        stop(app().text(2122), 2122, Icon::None);
        return;
    }
    // The update ends with a restore: it starts only while no program has the folder open,
    // and keeps the folder until that restore is done.
    const auto hold = FolderHold::take(app());
    if (!hold) {
        busy.release();
        EnableAll();
        WebUpdate = 0;
        return;
    }
    // The update ends with a restore of the folder's safety copy into this data folder:
    // another shop's folder would have its data put over this one.
    if (!isDataFolder(QuorvaPath)) {
        stop(app().text(2122) + QLatin1Char('\n') + QDir::toNativeSeparators(QuorvaPath) + QStringLiteral("\n\n")
                 + app().text(2334) + QLatin1Char('\n') + QDir::toNativeSeparators(ProgramFolder),
             2122, Icon::Exclamation);
        return;
    }

    QString server;
    QString key;
    step([&] {
        Database& prefs = app().data().local(DataFile::Prefs);
        QSqlQuery q = prefs.exec(QStringLiteral("SELECT \"UpdateServer\", \"UpdateKey\" FROM \"WebUpdate\""));
        if (q.next()) {
            server = q.value(0).toString();
            key = q.value(1).toString();
        }
    });
    if (server.trimmed().isEmpty() || key.trimmed().isEmpty()) {
        busy.release();
        const QString refused = askUpdateSource(server, key);
        if (!refused.isEmpty()) {
            stop(app().text(1271) + QStringLiteral("\n\n") + refused, 1271, Icon::Exclamation);
            return;
        }
    }

    // The installation as it is now, kept whole before anything is fetched.
    Frame1->show();
    Label3->setText(app().text(347) + QLatin1Char(' ') + WebUpdate::updaterName() + QStringLiteral(" ..."));
    const QStringList notSaved = WebUpdate::backupQuorvaFiles(app().language(), QuorvaPath, QCoreApplication::applicationDirPath(),
                                                              [&](qint64 done, qint64 total) { showProgress(done, total); });
    if (!notSaved.isEmpty()) {
        stop(app().text(2318) + QLatin1Char('\n') + notSaved.join(QLatin1Char('\n')), 2318, Icon::Exclamation);
        return;
    }

    auto received = [&](qint64 done, qint64 total) {
        if (total > 0)
            showProgress(done, total);
    };
    const WebUpdate::Download file
        = WebUpdate::fetch(app().language(), WebUpdate::addressOf(server, WebUpdate::updaterName()), updateTimeoutMs,
                           received, WebUpdate::MaximumUpdaterSize, updateDeadlineMs);
    WebUpdate::Download signature;
    if (file.ok)
        signature = WebUpdate::fetch(app().language(), WebUpdate::addressOf(server, WebUpdate::signatureName()),
                                     updateTimeoutMs, received, WebUpdate::MaximumSignatureSize, updateDeadlineMs);
    Frame1->hide();
    hideProgress();

    // Nothing is written or started that is not the size of an updater and signed with
    // the key this installation trusts.
    QString refused;
    if (!file.ok)
        refused = file.error;
    else if (file.body.size() <= WebUpdate::MinimumUpdaterSize)
        refused = QStringLiteral("%1: %2 bytes").arg(WebUpdate::updaterName()).arg(file.body.size());
    else if (key.trimmed().isEmpty())
        refused = app().text(2319);
    else if (!signature.ok)
        refused = signature.error;
    else if (const int why = WebUpdate::verify(file.body, signature.body, key))
        refused = app().text(why);
    if (refused.isEmpty()) {
        QSaveFile out(updater);
        if (!out.open(QIODevice::WriteOnly) || out.write(file.body) != file.body.size() || !out.commit())
            refused = QStringLiteral("%1: %2").arg(updater, out.errorString());
        else
            QFile::setPermissions(updater, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                               | QFileDevice::ReadGroup | QFileDevice::ExeGroup);
    }
    if (!refused.isEmpty()) {
        stop(app().text(1271) + QStringLiteral("\n\n") + refused, 1271, Icon::Exclamation);
        return;
    }

    busy.release();
    app().message(1364, Icon::Information);
    // The folder is handed to the updater as its argument, never typed into whatever
    // window has the focus.
    QProcess process;
    process.setWorkingDirectory(QuorvaPath);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(updater, {QuorvaPath});
    if (!process.waitForStarted()) {
        stop(app().text(2320) + QLatin1Char('\n') + process.errorString(), 2320, Icon::Critical);
        return;
    }
    app().message(1362, Icon::Critical);
    if (process.state() != QProcess::NotRunning) {
        QEventLoop wait;
        connect(&process, &QProcess::finished, &wait, &QEventLoop::quit);
        if (process.state() != QProcess::NotRunning)
            wait.exec();
    }
    const bool updaterFailed = process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0;

    WebUpdate::moveLanguageFiles(QuorvaPath);
    const QString from = Text1->text();
    Command3_Click();
    if (!restoreSucceeded) {
        // The restore has said what failed; the safety copy stays for another try.
        EnableAll();
        WebUpdate = 0;
        return;
    }
    if (updaterFailed) {
        // The data was put back all the same; the user must know the program may not be
        // the new one, and the window stays for a second try.
        stop(app().text(2321) + QLatin1Char(' ')
                 + (process.exitStatus() == QProcess::NormalExit ? QString::number(process.exitCode())
                                                                 : process.errorString())
                 + QStringLiteral("\n\n") + app().text(2304) + QLatin1Char('\n') + from,
             2321, Icon::Critical);
        return;
    }
    app().message(1363, Icon::Information);
    EnableAll();
    close();
}

QString Form1::askUpdateSource(QString& server, QString& key)
{
    const QString title = QStringLiteral("QV Utility");
    const std::optional<QString> typedServer = app().dialogs().input(app().text(2335), title, server.trimmed());
    if (!typedServer || typedServer->trimmed().isEmpty())
        return app().text(2319);
    const QUrl address = WebUpdate::addressOf(*typedServer, WebUpdate::updaterName());
    if (!address.isValid() || address.host().isEmpty()
        || (address.scheme() != QLatin1String("https") && address.scheme() != QLatin1String("http")))
        return app().text(WebUpdate::AddressIsNoServerText).arg(typedServer->trimmed());
    const std::optional<QString> typedKey = app().dialogs().input(app().text(2336), title, key.trimmed());
    if (!typedKey || typedKey->trimmed().isEmpty())
        return app().text(2319);
    const QString fingerprint = WebUpdate::keyFingerprint(typedKey->trimmed());
    if (fingerprint.isEmpty())
        return app().text(WebUpdate::KeyIsNoKeyText);
    // The owner compares the fingerprint with the one the publisher gave: a key typed in
    // from a false source would let its holder run programs here.
    if (app().messageText(app().text(2337) + QStringLiteral("\n\n") + fingerprint, Icon::Question, Buttons::YesNo,
                          title, 2337)
        != Answer::Yes)
        return app().text(2319);
    QString stored;
    step([&] {
        Database& prefs = app().data().local(DataFile::Prefs);
        prefs.exec(QStringLiteral("UPDATE \"WebUpdate\" SET \"UpdateServer\" = ?, \"UpdateKey\" = ?"),
                   {typedServer->trimmed(), typedKey->trimmed()});
        stored = prefs.scalar(QStringLiteral("SELECT \"UpdateKey\" FROM \"WebUpdate\"")).toString();
    });
    if (stored != typedKey->trimmed())
        return app().text(WebUpdate::SourceNotStoredText).arg(app().data().localPath(DataFile::Prefs));
    server = typedServer->trimmed();
    key = typedKey->trimmed();
    return {};
}

void Form1::moveSharedData(bool toServer)
{
    // Whatever the answer and the outcome, the keyboard comes back to the button pressed
    // once the last message has gone: the question and the figures are windows of their
    // own, and the window system hands the keyboard to no one when they close.
    const auto back = qScopeGuard([this, toServer] { app().handOver(*this, toServer ? Command9 : Command10); });
    const std::optional<ServerAddress> server = UtilityServer::named(app());
    if (!server) {
        app().message(2937, Icon::Exclamation);
        return;
    }
    // The move replaces the shared tables on one side whole: never under a running till.
    const auto hold = FolderHold::take(app());
    if (!hold)
        return;
    const int question = toServer ? 2933 : 2934;
    if (app().messageText(app().text(question) + QStringLiteral("\n\n") + server->display(), Icon::Question,
                          Buttons::YesNo, {}, question)
        != Answer::Yes)
        return;
    ServerMove::Outcome moved;
    {
        // The window waits for the move with its progress and its Cancel in sight, every
        // other control inert; the events of the window are seen between rows so that the
        // Cancel is heard.
        const Task task(*this, allControls() << Command9 << Command10);
        BusyCursor busy;
        const ServerMove::Progress progress = [&](qint64 done, qint64 total) {
            showProgress(done, total);
            QCoreApplication::processEvents();
            return !stopAsked();
        };
        moved = toServer ? ServerMove::toServer(app(), *server, progress)
                         : ServerMove::toFolder(app(), *server, progress);
    }
    if (moved.stopped) {
        app().message(ServerMove::StoppedText, Icon::Information);
        return;
    }
    if (!moved.ok) {
        app().messageText(app().text(2936) + QStringLiteral("\n\n") + moved.detail, Icon::Exclamation, Buttons::Ok, {},
                          2936);
        return;
    }
    // The folder's record says where the shop lives now: a till started Local on this
    // folder sells nothing from the copies a move to the server leaves behind.
    try {
        if (toServer)
            ShopIdentity::markMovedToServer(app(), UtilityServer::connect(app(), *server), *server);
        else
            ShopIdentity::markMovedBack(app());
    } catch (const DbError& e) {
        app().messageText(describeFailure(app(), e), Icon::Exclamation);
    }
    sound();
    QStringList lines{app().text(2935), QString()};
    for (const ServerMove::TableFigures& f : moved.figures) {
        if (f.rows > 0)
            lines << app().text(f.rows == 1 ? OneRowMovedText : 2938).arg(f.table).arg(f.rows).arg(f.total(), 0, 'f', 2);
    }
    app().messageText(lines.join(QLatin1Char('\n')), Icon::Information, Buttons::Ok, {}, 2935);
}

ServerMaintenance::Watch Form1::serverWatch()
{
    ServerMaintenance::Watch w;
    w.deadlineMs = serverToolDeadlineMs;
    w.going = [this](const QString& program, qint64 elapsedMs) {
        if (!ServerProgress) {
            ServerProgress = new QProgressDialog(this);
            ServerProgress->setObjectName(QStringLiteral("ServerProgress"));
            ServerProgress->setWindowTitle(QStringLiteral("QV Utility"));
            ServerProgress->setCancelButtonText(app().text(8));
            ServerProgress->setWindowModality(Qt::ApplicationModal);
            ServerProgress->setAutoReset(false);
            ServerProgress->setAutoClose(false);
            ServerProgress->setMinimumDuration(0);
            // A busy bar: how long a dump takes is not known before it ends.
            ServerProgress->setRange(0, 0);
        }
        ServerProgress->setLabelText(app().text(ServerProgressText).arg(program).arg(elapsedMs / 1000));
        if (!ServerProgress->isVisible() && !ServerProgress->wasCanceled()) {
            ServerProgress->show();
            ServerProgress->activateWindow();
        }
        // The Cancel is the only control the operator reaches meanwhile: the dialog holds
        // the program's input.
        QCoreApplication::processEvents();
        return !ServerProgress->wasCanceled();
    };
    return w;
}

void Form1::endServerTask()
{
    if (!ServerProgress)
        return;
    ServerProgress->hide();
    ServerProgress->reset();
    ServerProgress->deleteLater();
    ServerProgress = nullptr;
    // The keyboard comes back to the window (to the Cancel of the task under way): the
    // window system hands it to no one when the dialog goes.
    activateWindow();
    if (TaskCancel->isVisible())
        TaskCancel->setFocus();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void Form1::Command9_Click()
{
    moveSharedData(true);
}

void Form1::Command10_Click()
{
    moveSharedData(false);
}

void Form1::Command8_Click()
{
    Form8& f = app().form<Form8>();
    f.mainWindow = this;
    app().show(f);
    hide();
}

void Form1::closingSequence()
{
    if (m_closing || m_closed)
        return;
    m_closing = true;
    // Written only when it changed: each write waits for the disk.
    step([&] {
        if (!QFileInfo::exists(buPathFile()) || readBUPath(buPathFile()) != Text1->text())
            writeBUPath(buPathFile(), Text1->text());
    });
    if (closeWaitMs > 0) {
        BusyCursor busy;
        QApplication::processEvents();
        QEventLoop wait;
        QTimer::singleShot(closeWaitMs, &wait, &QEventLoop::quit);
        wait.exec();
    }
    if (Form8* f = app().loadedForm<Form8>()) {
        f->hide();
        f->deleteLater();
    }
    m_closed = true;
    m_closing = false;
}

void Form1::Command2_Click()
{
    close();
}

void Form1::Form_Unload(bool& cancel)
{
    Q_UNUSED(cancel);
    closingSequence();
}

} // namespace qv
