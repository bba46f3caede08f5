#pragma once
// What the list and directory windows hear from the main window when a user or group
// record changes. The windows register themselves while they are open.

class IRecordChangeReceiver {
public:
    virtual ~IRecordChangeReceiver() = default;
    virtual void UserChanged(int /*userId*/) {}
    virtual void GroupChanged(int /*groupId*/) {}
};
