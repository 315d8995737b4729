#include "core/data/DataFiles.h"

#include <QDir>
#include <QFileInfo>

namespace qv {

QString findCaseInsensitive(const QString& folder, const QString& name)
{
    QDir dir(folder);
    const QString direct = dir.filePath(name);
    if (QFileInfo::exists(direct))
        return direct;
    // Walk the components so that "language/English.txt" also matches "Language/english.TXT".
    const QStringList parts = QDir::fromNativeSeparators(name).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current = folder;
    for (int i = 0; i < parts.size(); ++i) {
        QDir d(current);
        QString match;
        const QStringList entries = d.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QString& e : entries) {
            if (e.compare(parts[i], Qt::CaseInsensitive) == 0) {
                match = e;
                break;
            }
        }
        if (match.isEmpty())
            return direct;
        current = d.filePath(match);
    }
    return current;
}

DataFiles::DataFiles(const QString& dataFolder)
    : m_folder(QDir(dataFolder).absolutePath())
{}

DataFiles::~DataFiles()
{
    closeAll();
}

QString DataFiles::localPath(DataFile file) const
{
    return findCaseInsensitive(m_folder, canonicalFileName(file));
}

QString DataFiles::resolve(const QString& fileName) const
{
    if (QDir::isAbsolutePath(fileName)) {
        const QFileInfo fi(fileName);
        return findCaseInsensitive(fi.absolutePath(), fi.fileName());
    }
    return findCaseInsensitive(m_folder, fileName);
}

Database& DataFiles::local(DataFile file)
{
    return at(localPath(file), file);
}

Database& DataFiles::at(const QString& path, DataFile kind)
{
    const QString key = QFileInfo(path).absoluteFilePath();
    auto it = m_open.find(key);
    if (it != m_open.end())
        return **it;
    auto db = std::make_shared<Database>(key);
    db->open();
    Schema::instance().apply(*db, kind);
    m_open.insert(key, db);
    return *db;
}

void DataFiles::createAll()
{
    for (DataFile f : {DataFile::Prefs, DataFile::Stock, DataFile::Sales, DataFile::Customer, DataFile::LocalTmp,
                       DataFile::QVBarcode})
        local(f);
}

void DataFiles::closeAll()
{
    for (auto& db : m_open)
        db->close();
    m_open.clear();
}

} // namespace qv
