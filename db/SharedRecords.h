#pragma once
// The five record objects that live from start-up to exit, each reused by the lookups (they
// change the filter and requery instead of opening a new object), each with its own lock.
// A lock is held only inside one short operation, and no operation takes two.

#include "db/TableRecords.h"

#include <mutex>

// Opens the five on the process's database (each on its whole source; nothing is read yet).
void OpenSharedRecords();
// Closes and destroys them in the same order; never throws.
void CloseSharedRecords();
bool SharedRecordsOpen();

// The path records of GetEntryPath and of EntryExists.
std::mutex& EntryPathLock();
std::mutex& EntryExistsLock();
CDBPathFind& SharedEntryPathRecord();
CDBPathFind& SharedEntryExistsRecord();

// The shared group and user records. The administration thread is their main user, but
// sessions call the same lookups, so each has a lock too.
std::mutex& SharedGroupLock();
std::mutex& SharedUserLock();
CDBGroup& SharedGroupRecord();
CDBUser& SharedUserRecord();

// The log record and its lock, for the activity log writer.
std::mutex& LogLock();
CDBLog& SharedLogRecord();

// Runs `work` on the log record while holding the log lock.
template <class F>
auto WithLogRecord(F&& work)
{
    std::lock_guard<std::mutex> hold(LogLock());
    return work(SharedLogRecord());
}
