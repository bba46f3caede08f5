#include "db/EntryPermissions.h"

EntryPermissions PermissionsOfDigits(int user, int group, int other)
{
    return {(user & 4) != 0,  (user & 2) != 0,  (user & 1) != 0,  (group & 4) != 0, (group & 2) != 0,
            (group & 1) != 0, (other & 4) != 0, (other & 2) != 0, (other & 1) != 0};
}

EntryPermissions PermissionsOfMode(std::string_view mode)
{
    const auto bit = [mode](std::size_t i) { return i < mode.size() && mode[i] != '-'; };
    return {bit(0), bit(1), bit(2), bit(3), bit(4), bit(5), bit(6), bit(7), bit(8)};
}

std::string ModeText(const EntryPermissions& p)
{
    const bool bits[9] = {p.userRead,     p.userWrite, p.userExecute, p.groupRead,   p.groupWrite,
                          p.groupExecute, p.otherRead, p.otherWrite,  p.otherExecute};
    std::string s = "rwxrwxrwx";
    for (int i = 0; i < 9; ++i)
        if (!bits[i])
            s[i] = '-';
    return s;
}
