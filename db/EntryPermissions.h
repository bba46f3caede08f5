#pragma once
// The nine permission bits of an entry as one value, and the one copy between it and whatever
// names the bits: the option sets and sheets (`userRead` ... `otherExecute`) and the record
// classes of Files and its queries (`m_UserRead` ... `m_OtherExecute`).

#include <string>
#include <string_view>

struct EntryPermissions {
    bool userRead = false, userWrite = false, userExecute = false;
    bool groupRead = false, groupWrite = false, groupExecute = false;
    bool otherRead = false, otherWrite = false, otherExecute = false;
    friend bool operator==(const EntryPermissions&, const EntryPermissions&) = default;
};

// From three octal digits' values (0-7; 4 read, 2 write, 1 execute) for user, group and other.
EntryPermissions PermissionsOfDigits(int user, int group, int other);

// From a mode as listings write it ("rw-r--r--"): any character but '-' sets its bit; a short
// mode leaves the bits it lacks clear.
EntryPermissions PermissionsOfMode(std::string_view mode);

// The nine letters "rwxrwxrwx" with '-' for each bit that is clear.
std::string ModeText(const EntryPermissions& p);

// From an option set (its bits may be bool or a 0/1 number).
template <class Bits>
EntryPermissions PermissionsOf(const Bits& b)
{
    return {b.userRead != 0,     b.userWrite != 0, b.userExecute != 0, b.groupRead != 0,   b.groupWrite != 0,
            b.groupExecute != 0, b.otherRead != 0, b.otherWrite != 0,  b.otherExecute != 0};
}

template <class Bits>
void SetPermissions(Bits& b, const EntryPermissions& p)
{
    b.userRead = p.userRead;
    b.userWrite = p.userWrite;
    b.userExecute = p.userExecute;
    b.groupRead = p.groupRead;
    b.groupWrite = p.groupWrite;
    b.groupExecute = p.groupExecute;
    b.otherRead = p.otherRead;
    b.otherWrite = p.otherWrite;
    b.otherExecute = p.otherExecute;
}

// From the current row of a record object.
template <class Record>
EntryPermissions RecordPermissions(const Record& r)
{
    return {r.m_UserRead.Value(),  r.m_UserWrite.Value(),  r.m_UserExecute.Value(),
            r.m_GroupRead.Value(), r.m_GroupWrite.Value(), r.m_GroupExecute.Value(),
            r.m_OtherRead.Value(), r.m_OtherWrite.Value(), r.m_OtherExecute.Value()};
}

// Sets all nine members of a record being added or edited.
template <class Record>
void SetRecordPermissions(Record& r, const EntryPermissions& p)
{
    r.m_UserRead = p.userRead;
    r.m_UserWrite = p.userWrite;
    r.m_UserExecute = p.userExecute;
    r.m_GroupRead = p.groupRead;
    r.m_GroupWrite = p.groupWrite;
    r.m_GroupExecute = p.groupExecute;
    r.m_OtherRead = p.otherRead;
    r.m_OtherWrite = p.otherWrite;
    r.m_OtherExecute = p.otherExecute;
}
