#pragma once
// The record classes of the saved queries (read only): one member per column, in the query's
// column order. Members named after a table and a column ("m_FilesName") are the columns two
// joined tables share.

#include "db/Recordset.h"

// Comment Dir: files with owner and group, for the file list.
class CDBCommentDir : public CRecordset {
public:
    explicit CDBCommentDir(CDatabase* db = nullptr) : CRecordset(db) {}
    DbLong m_ID;
    DbSize m_Size;
    DbText m_Login;
    DbText m_Title;
    DbDate m_Modified;
    DbText m_FilesName;
    DbText m_GroupsName;
    DbBool m_Directory;
    DbBool m_GroupExecute;
    DbBool m_GroupRead;
    DbBool m_GroupWrite;
    DbBool m_OtherExecute;
    DbBool m_OtherRead;
    DbBool m_OtherWrite;
    DbLong m_Parent;
    DbBool m_UserExecute;
    DbBool m_UserRead;
    DbBool m_UserWrite;
    BORVANE_RECORD_LAYOUT()
};

// Directory: files with owner and group, for listings.
class CDBDirectory : public CRecordset {
public:
    explicit CDBDirectory(CDatabase* db = nullptr) : CRecordset(db) {}
    DbBool m_Directory;
    DbText m_FilesName;
    DbBool m_GroupExecute;
    DbBool m_GroupRead;
    DbBool m_GroupWrite;
    DbLong m_ID;
    DbText m_Login;
    DbDate m_Modified;
    DbBool m_OtherExecute;
    DbBool m_OtherRead;
    DbBool m_OtherWrite;
    DbLong m_Parent;
    DbSize m_Size;
    DbBool m_UserExecute;
    DbBool m_UserRead;
    DbBool m_UserWrite;
    DbText m_GroupsName;
    DbLong m_GroupID;
    DbLong m_UserID;
    DbLong m_Link;
    DbLong m_Domain;
    DbText m_Path;
    DbLong m_Downloads;
    BORVANE_RECORD_LAYOUT()
};

// Directory List: directory entries only.
class CDBDirList : public CRecordset {
public:
    explicit CDBDirList(CDatabase* db = nullptr) : CRecordset(db) {}
    DbLong m_ID;
    DbText m_Name;
    DbLong m_Parent;
    BORVANE_RECORD_LAYOUT()
};

// DirsToDelete: listed directories, deepest first.
class CDBDirsToKill : public CRecordset {
public:
    explicit CDBDirsToKill(CDatabase* db = nullptr) : CRecordset(db) {}
    DbLong m_ID;
    DbText m_Path;
    BORVANE_RECORD_LAYOUT()
};

// DirUsage: links into a subtree about to be deleted.
class CDBDirUse : public CRecordset {
public:
    explicit CDBDirUse(CDatabase* db = nullptr) : CRecordset(db) {}
    DbText m_Name;
    DbText m_Path;
    DbText m_Login;
    BORVANE_RECORD_LAYOUT()
};

// FileUsage: total size of the files each owner owns.
class CDBFileUsage : public CRecordset {
public:
    explicit CDBFileUsage(CDatabase* db = nullptr) : CRecordset(db) {}
    DbLong m_UserID;
    DbSize m_SumOfSize;
    BORVANE_RECORD_LAYOUT()
};

// Group Query: groups with their domain.
class CDBGroupQuery : public CRecordset {
public:
    explicit CDBGroupQuery(CDatabase* db = nullptr) : CRecordset(db) {}
    DbText m_GroupsName;
    DbText m_Comment;
    DbText m_HomeName;
    DbLong m_HomeID;
    DbLong m_GroupsID;
    BORVANE_RECORD_LAYOUT()
};

// Log Report: log rows with file, action and user names.
class CDBReportLog : public CRecordset {
public:
    explicit CDBReportLog(CDatabase* db = nullptr) : CRecordset(db) {}
    DbLong m_ID;
    DbLong m_UserID;
    DbText m_IP;
    DbDate m_TimeStamp;
    DbLong m_ActionID;
    DbLong m_FileID;
    DbLong m_OtherUserID;
    DbText m_More;
    DbText m_FilesName;
    DbText m_ActionListName;
    DbLong m_Domain;
    DbText m_Users1Login;
    BORVANE_RECORD_LAYOUT()
};

// User and Group: users with their group name.
class CDBUserGroup : public CRecordset {
public:
    explicit CDBUserGroup(CDatabase* db = nullptr) : CRecordset(db) {}
    DbLong m_ID;
    DbText m_Login;
    DbText m_Name;
    BORVANE_RECORD_LAYOUT()
};

// User Report: users with the count and size of their files.
class CDBUserReport : public CRecordset {
public:
    explicit CDBUserReport(CDatabase* db = nullptr) : CRecordset(db) {}
    DbLong m_ID;
    DbLong m_Domain;
    DbText m_Login;
    DbDate m_LastOn;
    DbLong m_Group;
    DbLong m_Uploads;
    DbLong m_Downloads;
    DbBool m_Locked;
    DbShort m_MaxUsers;
    DbText m_Address1;
    DbText m_Address2;
    DbText m_City;
    DbText m_State;
    DbText m_Postal;
    DbText m_Country;
    DbSize m_SumOfSize;
    DbLong m_CountOfSize;
    DbText m_Name;
    BORVANE_RECORD_LAYOUT()
};

// UserList: users with their domain name.
class CDBUserShort : public CRecordset {
public:
    explicit CDBUserShort(CDatabase* db = nullptr) : CRecordset(db) {}
    DbLong m_UsersID;
    DbText m_Login;
    DbDate m_LastOn;
    DbText m_Name;
    DbLong m_HomeID;
    DbLong m_Group;
    BORVANE_RECORD_LAYOUT()
};
