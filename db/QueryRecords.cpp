#include "db/QueryRecords.h"

// Each class's column table: the one place its members meet the database's names.

const CRecordLayout& CDBCommentDir::TheLayout()
{
    static const CRecordLayout layout = MakeLayout("Comment Dir", false,
                                                   {
                                                       Bind("ID", &CDBCommentDir::m_ID),
                                                       Bind("Size", &CDBCommentDir::m_Size),
                                                       Bind("Login", &CDBCommentDir::m_Login),
                                                       Bind("Title", &CDBCommentDir::m_Title),
                                                       Bind("Modified", &CDBCommentDir::m_Modified),
                                                       Bind("[Files].[Name]", &CDBCommentDir::m_FilesName),
                                                       Bind("[Groups].[Name]", &CDBCommentDir::m_GroupsName),
                                                       Bind("Directory", &CDBCommentDir::m_Directory),
                                                       Bind("Group Execute", &CDBCommentDir::m_GroupExecute),
                                                       Bind("Group Read", &CDBCommentDir::m_GroupRead),
                                                       Bind("Group Write", &CDBCommentDir::m_GroupWrite),
                                                       Bind("Other Execute", &CDBCommentDir::m_OtherExecute),
                                                       Bind("Other Read", &CDBCommentDir::m_OtherRead),
                                                       Bind("Other Write", &CDBCommentDir::m_OtherWrite),
                                                       Bind("Parent", &CDBCommentDir::m_Parent),
                                                       Bind("User Execute", &CDBCommentDir::m_UserExecute),
                                                       Bind("User Read", &CDBCommentDir::m_UserRead),
                                                       Bind("User Write", &CDBCommentDir::m_UserWrite),
                                                   });
    return layout;
}

const CRecordLayout& CDBDirectory::TheLayout()
{
    static const CRecordLayout layout = MakeLayout("Directory", false,
                                                   {
                                                       Bind("Directory", &CDBDirectory::m_Directory),
                                                       Bind("[Files].[Name]", &CDBDirectory::m_FilesName),
                                                       Bind("Group Execute", &CDBDirectory::m_GroupExecute),
                                                       Bind("Group Read", &CDBDirectory::m_GroupRead),
                                                       Bind("Group Write", &CDBDirectory::m_GroupWrite),
                                                       Bind("ID", &CDBDirectory::m_ID),
                                                       Bind("Login", &CDBDirectory::m_Login),
                                                       Bind("Modified", &CDBDirectory::m_Modified),
                                                       Bind("Other Execute", &CDBDirectory::m_OtherExecute),
                                                       Bind("Other Read", &CDBDirectory::m_OtherRead),
                                                       Bind("Other Write", &CDBDirectory::m_OtherWrite),
                                                       Bind("Parent", &CDBDirectory::m_Parent),
                                                       Bind("Size", &CDBDirectory::m_Size),
                                                       Bind("User Execute", &CDBDirectory::m_UserExecute),
                                                       Bind("User Read", &CDBDirectory::m_UserRead),
                                                       Bind("User Write", &CDBDirectory::m_UserWrite),
                                                       Bind("[Groups].[Name]", &CDBDirectory::m_GroupsName),
                                                       Bind("GroupID", &CDBDirectory::m_GroupID),
                                                       Bind("UserID", &CDBDirectory::m_UserID),
                                                       Bind("Link", &CDBDirectory::m_Link),
                                                       Bind("Domain", &CDBDirectory::m_Domain),
                                                       Bind("Path", &CDBDirectory::m_Path),
                                                       Bind("Downloads", &CDBDirectory::m_Downloads),
                                                   });
    return layout;
}

const CRecordLayout& CDBDirList::TheLayout()
{
    static const CRecordLayout layout = MakeLayout("Directory List", false,
                                                   {
                                                       Bind("ID", &CDBDirList::m_ID),
                                                       Bind("Name", &CDBDirList::m_Name),
                                                       Bind("Parent", &CDBDirList::m_Parent),
                                                   });
    return layout;
}

const CRecordLayout& CDBDirsToKill::TheLayout()
{
    static const CRecordLayout layout = MakeLayout("DirsToDelete", false,
                                                   {
                                                       Bind("ID", &CDBDirsToKill::m_ID),
                                                       Bind("Path", &CDBDirsToKill::m_Path),
                                                   });
    return layout;
}

const CRecordLayout& CDBDirUse::TheLayout()
{
    static const CRecordLayout layout = MakeLayout("DirUsage", false,
                                                   {
                                                       Bind("Name", &CDBDirUse::m_Name),
                                                       Bind("Path", &CDBDirUse::m_Path),
                                                       Bind("Login", &CDBDirUse::m_Login),
                                                   });
    return layout;
}

const CRecordLayout& CDBFileUsage::TheLayout()
{
    static const CRecordLayout layout = MakeLayout("FileUsage", false,
                                                   {
                                                       Bind("UserID", &CDBFileUsage::m_UserID),
                                                       Bind("SumOfSize", &CDBFileUsage::m_SumOfSize),
                                                   });
    return layout;
}

const CRecordLayout& CDBGroupQuery::TheLayout()
{
    static const CRecordLayout layout = MakeLayout("Group Query", false,
                                                   {
                                                       Bind("[Groups].[Name]", &CDBGroupQuery::m_GroupsName),
                                                       Bind("Comment", &CDBGroupQuery::m_Comment),
                                                       Bind("[Home].[Name]", &CDBGroupQuery::m_HomeName),
                                                       Bind("[Home].[ID]", &CDBGroupQuery::m_HomeID),
                                                       Bind("[Groups].[ID]", &CDBGroupQuery::m_GroupsID),
                                                   },
                                                   "`groups`.`id`");
    return layout;
}

const CRecordLayout& CDBReportLog::TheLayout()
{
    static const CRecordLayout layout = MakeLayout("Log Report", false,
                                                   {
                                                       Bind("ID", &CDBReportLog::m_ID),
                                                       Bind("UserID", &CDBReportLog::m_UserID),
                                                       Bind("IP", &CDBReportLog::m_IP),
                                                       Bind("TimeStamp", &CDBReportLog::m_TimeStamp),
                                                       Bind("ActionID", &CDBReportLog::m_ActionID),
                                                       Bind("FileID", &CDBReportLog::m_FileID),
                                                       Bind("OtherUserID", &CDBReportLog::m_OtherUserID),
                                                       Bind("More", &CDBReportLog::m_More),
                                                       Bind("[Files].[Name]", &CDBReportLog::m_FilesName),
                                                       Bind("[Action List].[Name]", &CDBReportLog::m_ActionListName),
                                                       Bind("Domain", &CDBReportLog::m_Domain),
                                                       Bind("[Users_1].[Login]", &CDBReportLog::m_Users1Login),
                                                   });
    return layout;
}

const CRecordLayout& CDBUserGroup::TheLayout()
{
    static const CRecordLayout layout = MakeLayout("User and Group", false,
                                                   {
                                                       Bind("ID", &CDBUserGroup::m_ID),
                                                       Bind("Login", &CDBUserGroup::m_Login),
                                                       Bind("Name", &CDBUserGroup::m_Name),
                                                   });
    return layout;
}

const CRecordLayout& CDBUserReport::TheLayout()
{
    static const CRecordLayout layout = MakeLayout("User Report", false,
                                                   {
                                                       Bind("ID", &CDBUserReport::m_ID),
                                                       Bind("Domain", &CDBUserReport::m_Domain),
                                                       Bind("Login", &CDBUserReport::m_Login),
                                                       Bind("Last On", &CDBUserReport::m_LastOn),
                                                       Bind("Group", &CDBUserReport::m_Group),
                                                       Bind("Uploads", &CDBUserReport::m_Uploads),
                                                       Bind("Downloads", &CDBUserReport::m_Downloads),
                                                       Bind("Locked", &CDBUserReport::m_Locked),
                                                       Bind("Max Users", &CDBUserReport::m_MaxUsers),
                                                       Bind("Address 1", &CDBUserReport::m_Address1),
                                                       Bind("Address 2", &CDBUserReport::m_Address2),
                                                       Bind("City", &CDBUserReport::m_City),
                                                       Bind("State", &CDBUserReport::m_State),
                                                       Bind("Postal", &CDBUserReport::m_Postal),
                                                       Bind("Country", &CDBUserReport::m_Country),
                                                       Bind("SumOfSize", &CDBUserReport::m_SumOfSize),
                                                       Bind("CountOfSize", &CDBUserReport::m_CountOfSize),
                                                       Bind("Name", &CDBUserReport::m_Name),
                                                   });
    return layout;
}

const CRecordLayout& CDBUserShort::TheLayout()
{
    static const CRecordLayout layout = MakeLayout("UserList", false,
                                                   {
                                                       Bind("[Users].[ID]", &CDBUserShort::m_UsersID),
                                                       Bind("Login", &CDBUserShort::m_Login),
                                                       Bind("Last On", &CDBUserShort::m_LastOn),
                                                       Bind("Name", &CDBUserShort::m_Name),
                                                       Bind("[Home].[ID]", &CDBUserShort::m_HomeID),
                                                       Bind("Group", &CDBUserShort::m_Group),
                                                   },
                                                   "users.id");
    return layout;
}
