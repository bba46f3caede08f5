#pragma once
// The parts the two refresh option windows share: the "New File &Ownership" choice and the
// nine "New File Security" boxes.

#include "db/EntryPermissions.h"

#include <QGroupBox>

#include <array>

class QCheckBox;
class QRadioButton;

class CNewFileOwnershipBox : public QGroupBox {
    Q_OBJECT
public:
    explicit CNewFileOwnershipBox(QWidget* parent = nullptr);
    bool DirectoryOwner() const;
    void SetDirectoryOwner(bool directoryOwner);
    QRadioButton* SystemButton() const { return m_system; }
    QRadioButton* OwnerButton() const { return m_owner; }

private:
    QRadioButton* m_system;
    QRadioButton* m_owner;
};

class CNewFileSecurityBox : public QGroupBox {
    Q_OBJECT
public:
    // The boxes in the order user, group, other, each read, write, execute.
    enum { UserRead, UserWrite, UserExecute, GroupRead, GroupWrite, GroupExecute, OtherRead, OtherWrite, OtherExecute };
    explicit CNewFileSecurityBox(QWidget* parent = nullptr);
    QCheckBox* Box(int which) const { return m_boxes[which]; }
    bool Bit(int which) const;
    void SetBit(int which, bool on);

    // Both option sets name their nine bits alike.
    template <class Bits>
    void Show(const Bits& b)
    {
        const EntryPermissions p = PermissionsOf(b);
        const bool bits[] = {p.userRead,     p.userWrite, p.userExecute, p.groupRead,   p.groupWrite,
                             p.groupExecute, p.otherRead, p.otherWrite,  p.otherExecute};
        for (int i = 0; i < 9; ++i)
            SetBit(i, bits[i]);
    }
    template <class Bits>
    void Read(Bits& b) const
    {
        SetPermissions(b, EntryPermissions{Bit(UserRead), Bit(UserWrite), Bit(UserExecute), Bit(GroupRead),
                                           Bit(GroupWrite), Bit(GroupExecute), Bit(OtherRead), Bit(OtherWrite),
                                           Bit(OtherExecute)});
    }

private:
    std::array<QCheckBox*, 9> m_boxes{};
};
