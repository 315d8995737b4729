#pragma once

#include <QString>
#include <QStringList>

namespace qv {
class App;
}

namespace qvtest {

class TestApp;

// Where the run keeps the shared tables on the shop's server, any statement that reads or
// writes the data folder's own record of Global, Users or conversion while the station is
// on the server fails the test: the station keeps them on the server. The folder's own
// marks alone are no use of the record: Utility's busy flag N6, and the shop the folder's
// data is of and where it went (`Global`'s ShopIdentity and MovedTo, read alone); nor is a
// look whether the record has its row at all.
//
// A test that works on the folder's record on purpose, as the start-up window writes it
// before Remote and Utility as it closes (its busy flag), says so first, for `t`'s
// station: its own statements on the record are then no fault, and no write of it is.
void writesTheFolderRecordOnPurpose(TestApp& t);

// Once the test has set the folder's record as it wants it: from now on any statement that
// reads or writes it fails the test again, written on purpose or not. A write of the busy
// flag stays allowed.
void failsOnAReadOfTheFolderRecord(TestApp& t);

// The same watch for a till that is a program of its own (a process of the test program
// that starts its App itself): made before the App opens its files, it notes every use of
// the folder's record while the App is on the server, for the program to report.
class FolderRecordWatch
{
public:
    explicit FolderRecordWatch(const QString& folder);
    ~FolderRecordWatch();
    FolderRecordWatch(const FolderRecordWatch&) = delete;
    FolderRecordWatch& operator=(const FolderRecordWatch&) = delete;

    void watch(qv::App& app) { m_app = &app; }
    // "used: Global by SELECT ...", one a statement; empty when the record was left alone.
    QStringList uses() const { return m_uses; }

    // A statement on the record of `folder`, as the connections' hooks saw it.
    void note(const QString& folder, const QString& use);

private:
    QString m_folder;
    qv::App* m_app = nullptr;
    QStringList m_uses;
};

} // namespace qvtest
