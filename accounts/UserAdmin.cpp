/*
 * Adds, edits and deletes accounts through recordsets, asking the operator through the seams.
 * AddUser and EditUser share EditUserRecord, which copies a record into sheet values, shows the
 * sheet and writes the answers back to the record's members without saving them. The callers own
 * the saving: they check the login for duplicates or reserved names and then update the row or
 * give up. Both dereference `seams.sheet`, so it must be set before they are called; `pickGroup`,
 * `editEntryProperties` and `userAdded` may be empty.
 */
#include "accounts/UserAdmin.h"

#include "accounts/NormaliseName.h"
#include "accounts/PasswordField.h"
#include "db/Database.h"
#include "db/Domains.h"
#include "db/Lookups.h"
#include "db/Queries.h"
#include "db/ReservedNames.h"
#include "db/RootDirectory.h"
#include "db/TableRecords.h"
#include "platform/LocalTime.h"
#include "platform/Operator.h"

#include <ctime>
#include <vector>

namespace {

constexpr const char* kUserExists = "A user by this name already exists.";
constexpr const char* kPasswordNotStored = "The password could not be stored.  Nothing was saved.";

std::vector<GroupChoice> DomainGroups(std::int32_t domainId)
{
    std::vector<GroupChoice> out;
    for (const DomainGroup& g : GroupsOfDomain(domainId))
        out.push_back({g.id, g.name});
    return out;
}

// What the sheet edits, and what a new row takes from its buffer besides.
void CopyNewUser(const CDBUser& from, CDBUser& to)
{
    // Neither m_ID nor m_RootDirectory is copied: AddUser reads the ID from the saved row and sets
    // the root directory once it exists. A member left out here is lost for new accounts, even if
    // the sheet edits it.
    to.m_Login = from.m_Login;
    to.m_Password = from.m_Password;
    to.m_Group = from.m_Group;
    to.m_MaxUsers = from.m_MaxUsers;
    to.m_Locked = from.m_Locked;
    to.m_StartDirectory = from.m_StartDirectory;
    to.m_Uploads = from.m_Uploads;
    to.m_Downloads = from.m_Downloads;
    to.m_DeleteOwnFiles = from.m_DeleteOwnFiles;
    to.m_OverwriteOwnFiles = from.m_OverwriteOwnFiles;
    to.m_RenameOwnFiles = from.m_RenameOwnFiles;
    to.m_Ratio = from.m_Ratio;
    to.m_SpaceLimit = from.m_SpaceLimit;
    to.m_Name = from.m_Name;
    to.m_Address1 = from.m_Address1;
    to.m_Address2 = from.m_Address2;
    to.m_City = from.m_City;
    to.m_State = from.m_State;
    to.m_Postal = from.m_Postal;
    to.m_Country = from.m_Country;
    to.m_PhoneHome = from.m_PhoneHome;
    to.m_PhoneWork = from.m_PhoneWork;
    to.m_PhoneFax = from.m_PhoneFax;
    to.m_Email = from.m_Email;
    to.m_Message = from.m_Message;
    to.m_Notes = from.m_Notes;
    to.m_Domain = from.m_Domain;
    to.m_SessionLimit = from.m_SessionLimit;
    to.m_LastOn = from.m_LastOn;
}

}  // namespace

std::string FormatLastOn(std::int64_t when)
{
    return FormatLocalTime("%x %X", when);
}

std::int32_t PickDomain(IOperator& op)
{
    std::vector<std::string> names;
    {
        CDBHome homes;
        homes.Open();
        for (; !homes.IsEOF(); homes.MoveNext())
            names.push_back(homes.m_Name.Value());
    }
    // Preselects the first domain, or -1 when there are none; the range check below turns any
    // answer outside the list into 0.
    const int chosen = op.Pick("Select Domain", names, names.empty() ? -1 : 0);
    if (chosen < 0 || chosen >= static_cast<int>(names.size()))
        return 0;
    // Pick gives only a position, so the ID is looked up by name; a domain deleted meanwhile gives
    // 0.
    CDBHome home;
    home.Open(DomainNamed(names[chosen]));
    return home.IsEOF() ? 0 : home.m_ID.Value();
}

bool EditUserRecord(IOperator& op, CDBUser& user, IUserSheet& sheet, const PasswordHasher& hash)
{
    // The sheet works on a copy, so a cancelled sheet or a failed hash leaves every member of
    // `user` as it was.
    UserSheetValues v;
    v.login = user.m_Login.Value();
    v.password = PasswordFieldStart(user.m_Password.Value());
    v.groups = DomainGroups(user.m_Domain.Value());
    for (std::size_t i = 0; i < v.groups.size(); ++i)
        if (v.groups[i].id == user.m_Group.Value())
            v.groupIndex = static_cast<int>(i);
    v.lastOn = FormatLastOn(user.m_LastOn.Value());
    v.maxUsers = user.m_MaxUsers.Value();
    v.locked = user.m_Locked.Value();
    v.startDirectory = user.m_StartDirectory.Value();
    // Unsigned on the sheet: a stored -1 would show as 4294967295, which CUserSettingsDialog
    // refuses on OK because it is above 2147483647.
    v.uploads = static_cast<std::uint32_t>(user.m_Uploads.Value());
    v.downloads = static_cast<std::uint32_t>(user.m_Downloads.Value());
    v.deleteOwn = user.m_DeleteOwnFiles.Value();
    v.overwriteOwn = user.m_OverwriteOwnFiles.Value();
    v.renameOwn = user.m_RenameOwnFiles.Value();
    v.ratio = user.m_Ratio.Value();
    v.spaceLimit = static_cast<std::uint32_t>(user.m_SpaceLimit.Value());
    v.name = user.m_Name.Value();
    v.address1 = user.m_Address1.Value();
    v.address2 = user.m_Address2.Value();
    v.city = user.m_City.Value();
    v.state = user.m_State.Value();
    v.postal = user.m_Postal.Value();
    v.country = user.m_Country.Value();
    v.phoneHome = user.m_PhoneHome.Value();
    v.phoneWork = user.m_PhoneWork.Value();
    v.phoneFax = user.m_PhoneFax.Value();
    v.email = user.m_Email.Value();
    v.message = user.m_Message.Value();
    v.notes = user.m_Notes.Value();

    const std::optional<UserSheetValues> edited = sheet.Show(v);
    if (!edited)
        return false;
    const UserSheetValues& e = *edited;
    // An empty password would lock the account out without anyone having asked for it.
    const std::optional<std::string> password = PasswordToStore(user.m_Password.Value(), e.password, hash);
    if (!password) {
        op.Tell(kPasswordNotStored, OperatorIcon::Error);
        return false;
    }
    // A login stored by other means keeps its form until someone edits it: saving a changed
    // e-mail address must not rename the account.
    if (e.login != v.login)
        user.m_Login = NormaliseName(e.login);
    user.m_Password = *password;
    // An index of -1 (no group chosen) leaves the record's group unchanged. The index refers to
    // `e.groups`, so the sheet must hand the group list back with it.
    if (e.groupIndex >= 0 && e.groupIndex < static_cast<int>(e.groups.size()))
        user.m_Group = e.groups[e.groupIndex].id;
    // Narrowing loses nothing within the sheet's ranges: at most 255 logins fit 16 bits, and a
    // ratio of at most 100 fits the 8 bits below.
    user.m_MaxUsers = static_cast<std::int16_t>(e.maxUsers);
    user.m_Locked = e.locked;
    user.m_StartDirectory = e.startDirectory;
    // The sheet keeps these within the 32-bit columns.
    user.m_Uploads = static_cast<std::int32_t>(e.uploads);
    user.m_Downloads = static_cast<std::int32_t>(e.downloads);
    user.m_DeleteOwnFiles = e.deleteOwn;
    user.m_OverwriteOwnFiles = e.overwriteOwn;
    user.m_RenameOwnFiles = e.renameOwn;
    user.m_Ratio = static_cast<std::uint8_t>(e.ratio);
    user.m_SpaceLimit = static_cast<std::int32_t>(e.spaceLimit);
    user.m_Name = e.name;
    user.m_Address1 = e.address1;
    user.m_Address2 = e.address2;
    user.m_City = e.city;
    user.m_State = e.state;
    user.m_Postal = e.postal;
    user.m_Country = e.country;
    user.m_PhoneHome = e.phoneHome;
    user.m_PhoneWork = e.phoneWork;
    user.m_PhoneFax = e.phoneFax;
    user.m_Email = e.email;
    user.m_Message = e.message;
    user.m_Notes = e.notes;
    return true;
}

std::int32_t AddUser(std::int32_t domainId, std::int32_t groupId, const UserAdminSeams& seams)
{
    // Each picker runs only for an ID passed as 0, and the domain comes first because the groups
    // offered depend on it.
    if (domainId == 0 && (domainId = PickDomain(seams.op)) == 0)
        return 0;
    if (groupId == 0 && (!seams.pickGroup || (groupId = seams.pickGroup(domainId)) == 0))
        return 0;

    // Defaults and edits collect in a separate record, because `row` is first needed to look up
    // the login, which is known only after the sheet closes.
    CDBUser buffer;
    buffer.m_Domain = domainId;
    buffer.m_Group = groupId;
    buffer.m_StartDirectory = "/";
    buffer.m_Uploads = 0;
    buffer.m_Downloads = 0;
    buffer.m_SpaceLimit = 0;
    buffer.m_MaxUsers = 1;
    buffer.m_Ratio = 0;
    buffer.m_DeleteOwnFiles = true;
    buffer.m_OverwriteOwnFiles = true;
    buffer.m_RenameOwnFiles = true;
    buffer.m_LastOn = 0;
    buffer.m_Locked = false;
    buffer.m_SessionLimit = false;
    if (!EditUserRecord(seams.op, buffer, *seams.sheet, seams.hashPassword))
        return 0;

    CDBUser row;
    row.Open(UserByLogin(domainId, buffer.m_Login.Value()));
    if (!row.IsEOF()) {
        seams.op.Tell(kUserExists, OperatorIcon::Warning);
        return 0;
    }
    row.AddNew();
    CopyNewUser(buffer, row);
    row.Update();
    // Runs the same login query again: it found nothing before and now finds the new row, which
    // supplies the ID.
    row.Requery();
    if (row.IsEOF())
        return 0;
    const std::int32_t id = row.m_ID.Value();

    // The root directory needs the user's ID, hence the row is written first and updated a second
    // time with the directory's ID.
    const std::int32_t root = CreateRootDirectory(domainId, row.m_Group.Value(), id, false);
    row.Edit();
    row.m_RootDirectory = root;
    row.Update();

    // Last, so that a listener who reads the account finds it complete.
    if (seams.userAdded)
        seams.userAdded(id);
    return id;
}

std::optional<std::string> EditUser(std::int32_t userId, const UserAdminSeams& seams)
{
    CDBUser user;
    if (!user.OpenById(userId))
        return std::nullopt;
    // Edit mode comes before the sheet, as EditUserRecord assigns the members directly; each way
    // out below ends in Update or CancelUpdate.
    user.Edit();
    const std::string former = user.m_Login.Value();
    if (!EditUserRecord(seams.op, user, *seams.sheet, seams.hashPassword)) {
        user.CancelUpdate();
        return std::nullopt;
    }
    // Only the rename is refused: the login is put back and the other edits are still saved. This
    // precedes the duplicate check so that a restored name is not looked up.
    if (IsReservedLogin(former) && user.m_Login.Value() != former) {
        seams.op.Tell("You cannot change the name of the '" + former + "' user.", OperatorIcon::Warning);
        user.m_Login = former;
    }
    // Skipped for an unchanged login, which the account's own row would otherwise make a
    // duplicate.
    if (user.m_Login.Value() != former && LoginExists(user.m_Login.Value(), user.m_Domain.Value())) {
        seams.op.Tell(kUserExists, OperatorIcon::Warning);
        user.CancelUpdate();
        return std::nullopt;
    }
    user.Update();
    return user.m_Login.Value();
}

void EditUserRoot(std::int32_t userId, const UserAdminSeams& seams)
{
    CDBUser user;
    if (!user.OpenById(userId) || !seams.editEntryProperties)
        return;
    CDBFile root;
    if (!root.OpenById(user.m_RootDirectory.Value()))
        return;
    std::string name = root.m_Name.Value();
    seams.editEntryProperties(root.m_ID.Value(), name);
}

bool DeleteUser(IOperator& op, std::int32_t userId)
{
    if (op.Ask("Deleting User.  File records will be deleted, but the files will be left and must be "
               "deleted manually.  Are you sure you want to do this?",
               OperatorButtons::YesNo, OperatorAnswer::Yes, OperatorIcon::Question) != OperatorAnswer::Yes)
        return false;
    CDBUser user;
    if (!user.OpenById(userId))
        return false;
    if (IsReservedLogin(user.m_Login.Value())) {
        op.Tell("Cannot delete the 'anonymous' or 'system' user.", OperatorIcon::Warning);
        return false;
    }
    // Files rows go first: if that throws, the account is still there and the command can be
    // repeated.
    DeleteFilesOf(userId);
    user.Delete();
    return true;
}
