#include "db/TableRecords.h"

#include "db/Dialect.h"

// Each class's column table: the one place its members meet the database's names.

const CRecordLayout& CDBHome::TheLayout()
{
    static const CRecordLayout layout = MakeLayout("Home", true,
                                                   {
                                                       Bind("ID", &CDBHome::m_ID),
                                                       Bind("IP", &CDBHome::m_IP),
                                                       Bind("MOTD", &CDBHome::m_MOTD),
                                                       Bind("Name", &CDBHome::m_Name),
                                                       Bind("Text Footer", &CDBHome::m_TextFooter),
                                                       Bind("Text Header", &CDBHome::m_TextHeader),
                                                   });
    return layout;
}

const CRecordLayout& CDBUser::TheLayout()
{
    static const CRecordLayout layout = MakeLayout("Users", true,
                                                   {
                                                       Bind("Password", &CDBUser::m_Password),
                                                       Bind("Last On", &CDBUser::m_LastOn),
                                                       Bind("Group", &CDBUser::m_Group),
                                                       Bind("ID", &CDBUser::m_ID),
                                                       Bind("Downloads", &CDBUser::m_Downloads),
                                                       Bind("Space Limit", &CDBUser::m_SpaceLimit),
                                                       Bind("Uploads", &CDBUser::m_Uploads),
                                                       Bind("Login", &CDBUser::m_Login),
                                                       Bind("Address 1", &CDBUser::m_Address1),
                                                       Bind("Address 2", &CDBUser::m_Address2),
                                                       Bind("City", &CDBUser::m_City),
                                                       Bind("Country", &CDBUser::m_Country),
                                                       Bind("Name", &CDBUser::m_Name),
                                                       Bind("Postal", &CDBUser::m_Postal),
                                                       Bind("State", &CDBUser::m_State),
                                                       Bind("Domain", &CDBUser::m_Domain),
                                                       Bind("Message", &CDBUser::m_Message),
                                                       Bind("Notes", &CDBUser::m_Notes),
                                                       Bind("Locked", &CDBUser::m_Locked),
                                                       Bind("Max Users", &CDBUser::m_MaxUsers),
                                                       Bind("Root Directory", &CDBUser::m_RootDirectory),
                                                       Bind("Start Directory", &CDBUser::m_StartDirectory),
                                                       Bind("Ratio", &CDBUser::m_Ratio),
                                                       Bind("SessionLimit", &CDBUser::m_SessionLimit),
                                                       Bind("Email", &CDBUser::m_Email),
                                                       Bind("PhoneFax", &CDBUser::m_PhoneFax),
                                                       Bind("PhoneHome", &CDBUser::m_PhoneHome),
                                                       Bind("PhoneWork", &CDBUser::m_PhoneWork),
                                                       Bind("DeleteOwnFiles", &CDBUser::m_DeleteOwnFiles),
                                                       Bind("OverwriteOwnFiles", &CDBUser::m_OverwriteOwnFiles),
                                                       Bind("RenameOwnFiles", &CDBUser::m_RenameOwnFiles),
                                                   });
    return layout;
}

const CRecordLayout& CDBGroup::TheLayout()
{
    static const CRecordLayout layout = MakeLayout("Groups", true,
                                                   {
                                                       Bind("ID", &CDBGroup::m_ID),
                                                       Bind("Name", &CDBGroup::m_Name),
                                                       Bind("Domain", &CDBGroup::m_Domain),
                                                       Bind("Comment", &CDBGroup::m_Comment),
                                                   });
    return layout;
}

const CRecordLayout& CDBFile::TheLayout()
{
    static const CRecordLayout layout = MakeLayout("Files", true,
                                                   {
                                                       Bind("Created", &CDBFile::m_Created),
                                                       Bind("Description", &CDBFile::m_Description),
                                                       Bind("Directory", &CDBFile::m_Directory),
                                                       Bind("Downloads", &CDBFile::m_Downloads),
                                                       Bind("Group Execute", &CDBFile::m_GroupExecute),
                                                       Bind("Group Read", &CDBFile::m_GroupRead),
                                                       Bind("Group Write", &CDBFile::m_GroupWrite),
                                                       Bind("ID", &CDBFile::m_ID),
                                                       Bind("Last Read", &CDBFile::m_LastRead),
                                                       Bind("Modified", &CDBFile::m_Modified),
                                                       Bind("Name", &CDBFile::m_Name),
                                                       Bind("Other Execute", &CDBFile::m_OtherExecute),
                                                       Bind("Other Read", &CDBFile::m_OtherRead),
                                                       Bind("Other Write", &CDBFile::m_OtherWrite),
                                                       Bind("Parent", &CDBFile::m_Parent),
                                                       Bind("Path", &CDBFile::m_Path),
                                                       Bind("Size", &CDBFile::m_Size),
                                                       Bind("Title", &CDBFile::m_Title),
                                                       Bind("User Execute", &CDBFile::m_UserExecute),
                                                       Bind("User Read", &CDBFile::m_UserRead),
                                                       Bind("User Write", &CDBFile::m_UserWrite),
                                                       Bind("UserID", &CDBFile::m_UserID),
                                                       Bind("GroupID", &CDBFile::m_GroupID),
                                                       Bind("Domain", &CDBFile::m_Domain),
                                                       Bind("Link", &CDBFile::m_Link),
                                                   });
    return layout;
}

const CRecordLayout& CDBPathFind::TheLayout()
{
    static const CRecordLayout layout = MakeLayout("Files", true,
                                                   {
                                                       Bind("Name", &CDBPathFind::m_Name),
                                                       Bind("Parent", &CDBPathFind::m_Parent),
                                                       Bind("ID", &CDBPathFind::m_ID),
                                                       Bind("Link", &CDBPathFind::m_Link),
                                                   });
    return layout;
}

const CRecordLayout& CDBFolderPath::TheLayout()
{
    static const CRecordLayout layout = MakeLayout("Files", false,
                                                   {
                                                       Bind("Path", &CDBFolderPath::m_Path),
                                                   });
    return layout;
}

const CRecordLayout& CDBBlock::TheLayout()
{
    static const CRecordLayout layout = MakeLayout("Block", true,
                                                   {
                                                       Bind("Domain", &CDBBlock::m_Domain),
                                                       Bind("Sequence", &CDBBlock::m_Sequence),
                                                       Bind("Allow", &CDBBlock::m_Allow),
                                                       Bind("IP1 Lo", &CDBBlock::m_IP1Lo),
                                                       Bind("IP1 Hi", &CDBBlock::m_IP1Hi),
                                                       Bind("IP2 Lo", &CDBBlock::m_IP2Lo),
                                                       Bind("IP2 Hi", &CDBBlock::m_IP2Hi),
                                                       Bind("IP3 Lo", &CDBBlock::m_IP3Lo),
                                                       Bind("IP3 Hi", &CDBBlock::m_IP3Hi),
                                                       Bind("IP4 Lo", &CDBBlock::m_IP4Lo),
                                                       Bind("IP4 Hi", &CDBBlock::m_IP4Hi),
                                                   });
    return layout;
}

const CRecordLayout& CDBLog::TheLayout()
{
    static const CRecordLayout layout = MakeLayout("Log", true,
                                                   {
                                                       Bind("ID", &CDBLog::m_ID),
                                                       Bind("UserID", &CDBLog::m_UserID),
                                                       Bind("IP", &CDBLog::m_IP),
                                                       Bind("FileID", &CDBLog::m_FileID),
                                                       Bind("ActionID", &CDBLog::m_ActionID),
                                                       Bind("TimeStamp", &CDBLog::m_TimeStamp),
                                                       Bind("More", &CDBLog::m_More),
                                                       Bind("OtherUserID", &CDBLog::m_OtherUserID),
                                                   });
    return layout;
}

const CRecordLayout& CDBSite::TheLayout()
{
    static const CRecordLayout layout = MakeLayout("Site Commands", false,
                                                   {
                                                       Bind("ID", &CDBSite::m_ID),
                                                       Bind("Name", &CDBSite::m_Name),
                                                       Bind("Help", &CDBSite::m_Help),
                                                   });
    return layout;
}

const CRecordLayout& CDBSiteList::TheLayout()
{
    static const CRecordLayout layout = MakeLayout("Site List", true,
                                                   {
                                                       Bind("Group ID", &CDBSiteList::m_GroupID),
                                                       Bind("Site ID", &CDBSiteList::m_SiteID),
                                                       Bind("Domain ID", &CDBSiteList::m_DomainID),
                                                   });
    return layout;
}

const CRecordLayout& CTempDirUsage::TheLayout()
{
    static const CRecordLayout layout = MakeLayout("TempDirUsage", true,
                                                   {
                                                       Bind("ID", &CTempDirUsage::m_ID),
                                                   });
    return layout;
}
