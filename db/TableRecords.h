#pragma once
// The record classes of the tables: one member per column, in the table's column order.
// Sizes are 64-bit (DbSize); IDs and counters stay 32-bit.

#include "db/Recordset.h"

// Home: one row per domain.
class CDBHome : public CRecordset {
public:
    explicit CDBHome(CDatabase* db = nullptr) : CRecordset(db) {}
    DbLong m_ID;
    DbText m_IP;
    DbText m_MOTD;
    DbText m_Name;
    DbText m_TextFooter;
    DbText m_TextHeader;
    BORVANE_RECORD_LAYOUT()
};

// Users: one row per account.
class CDBUser : public CRecordset {
public:
    explicit CDBUser(CDatabase* db = nullptr) : CRecordset(db) {}
    DbText m_Password;
    DbDate m_LastOn;
    DbLong m_Group;
    DbLong m_ID;
    DbLong m_Downloads;
    DbLong m_SpaceLimit;
    DbLong m_Uploads;
    DbText m_Login;
    DbText m_Address1;
    DbText m_Address2;
    DbText m_City;
    DbText m_Country;
    DbText m_Name;
    DbText m_Postal;
    DbText m_State;
    DbLong m_Domain;
    DbText m_Message;
    DbText m_Notes;
    DbBool m_Locked;
    DbShort m_MaxUsers;
    DbLong m_RootDirectory;
    DbText m_StartDirectory;
    DbByte m_Ratio;
    DbBool m_SessionLimit;
    DbText m_Email;
    DbText m_PhoneFax;
    DbText m_PhoneHome;
    DbText m_PhoneWork;
    DbBool m_DeleteOwnFiles{true};
    DbBool m_OverwriteOwnFiles{true};
    DbBool m_RenameOwnFiles{true};
    BORVANE_RECORD_LAYOUT()
};

// Groups: one row per group.
class CDBGroup : public CRecordset {
public:
    explicit CDBGroup(CDatabase* db = nullptr) : CRecordset(db) {}
    DbLong m_ID;
    DbText m_Name;
    DbLong m_Domain;
    DbText m_Comment;
    BORVANE_RECORD_LAYOUT()
};

// Files: one entry of the virtual tree, all columns.
class CDBFile : public CRecordset {
public:
    explicit CDBFile(CDatabase* db = nullptr) : CRecordset(db) {}
    DbDate m_Created{DbNow()};
    DbText m_Description;
    DbBool m_Directory;
    DbLong m_Downloads;
    DbBool m_GroupExecute;
    DbBool m_GroupRead;
    DbBool m_GroupWrite;
    DbLong m_ID;
    DbDate m_LastRead{DbNow()};
    DbDate m_Modified{DbNow()};
    DbText m_Name;
    DbBool m_OtherExecute;
    DbBool m_OtherRead;
    DbBool m_OtherWrite;
    DbLong m_Parent;
    DbText m_Path;
    DbSize m_Size;
    DbText m_Title;
    DbBool m_UserExecute;
    DbBool m_UserRead;
    DbBool m_UserWrite;
    DbLong m_UserID;
    DbLong m_GroupID;
    DbLong m_Domain;
    DbLong m_Link;
    BORVANE_RECORD_LAYOUT()
};

// Files: the four columns path walks need.
class CDBPathFind : public CRecordset {
public:
    explicit CDBPathFind(CDatabase* db = nullptr) : CRecordset(db) {}
    DbText m_Name;
    DbLong m_Parent;
    DbLong m_ID;
    DbLong m_Link;
    BORVANE_RECORD_LAYOUT()
};

// Files: the Path column alone, for opening a file's folder.
class CDBFolderPath : public CRecordset {
public:
    explicit CDBFolderPath(CDatabase* db = nullptr) : CRecordset(db) {}
    DbText m_Path;
    BORVANE_RECORD_LAYOUT()
};

// Block: IP admission rules of a domain.
class CDBBlock : public CRecordset {
public:
    explicit CDBBlock(CDatabase* db = nullptr) : CRecordset(db) {}
    DbLong m_Domain;
    DbLong m_Sequence;
    DbBool m_Allow;
    DbShort m_IP1Lo;
    DbShort m_IP1Hi;
    DbShort m_IP2Lo;
    DbShort m_IP2Hi;
    DbShort m_IP3Lo;
    DbShort m_IP3Hi;
    DbShort m_IP4Lo;
    DbShort m_IP4Hi;
    BORVANE_RECORD_LAYOUT()
};

// Log: the activity log.
class CDBLog : public CRecordset {
public:
    explicit CDBLog(CDatabase* db = nullptr) : CRecordset(db) {}
    DbLong m_ID;
    DbLong m_UserID;
    DbText m_IP;
    DbLong m_FileID;
    DbLong m_ActionID;
    DbDate m_TimeStamp{DbNow()};
    DbText m_More;
    DbLong m_OtherUserID;
    BORVANE_RECORD_LAYOUT()
};

// Site Commands: the SITE commands (fixed data, read-only).
class CDBSite : public CRecordset {
public:
    explicit CDBSite(CDatabase* db = nullptr) : CRecordset(db) {}
    DbLong m_ID;
    DbText m_Name;
    DbText m_Help;
    BORVANE_RECORD_LAYOUT()
};

// Site List: SITE commands granted to groups.
class CDBSiteList : public CRecordset {
public:
    explicit CDBSiteList(CDatabase* db = nullptr) : CRecordset(db) {}
    DbLong m_GroupID;
    DbLong m_SiteID;
    DbLong m_DomainID;
    BORVANE_RECORD_LAYOUT()
};

// TempDirUsage: Files IDs collected while a subtree is deleted.
class CTempDirUsage : public CRecordset {
public:
    explicit CTempDirUsage(CDatabase* db = nullptr) : CRecordset(db) {}
    DbLong m_ID;
    BORVANE_RECORD_LAYOUT()
};
