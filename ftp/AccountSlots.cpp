/*
 * Counts concurrent logins per user id in a linked list that holds an entry only while its user
 * has a slot. A successful Take must be matched by one GiveBack, or the slot stays used.
 */
#include "ftp/AccountSlots.h"

CAccountSlots& CAccountSlots::Instance()
{
    static CAccountSlots slots;
    return slots;
}

bool CAccountSlots::Take(int userId, int maxUsers)
{
    std::lock_guard g(m_lock);
    if (maxUsers <= 0)
        return false;
    for (Entry* e = m_head; e; e = e->next) {
        if (e->userId == userId) {
            // With maxUsers 2, a third Take finds count 2 and is refused, leaving the count as it
            // was.
            if (e->count >= maxUsers)
                return false;
            ++e->count;
            return true;
        }
    }
    m_head = new Entry{userId, 1, m_head};
    return true;
}

void CAccountSlots::GiveBack(int userId)
{
    std::lock_guard g(m_lock);
    // Walking the links instead of the entries lets the head be unlinked like any other entry. An
    // unknown user id changes nothing.
    for (Entry** link = &m_head; *link; link = &(*link)->next) {
        if ((*link)->userId == userId) {
            if (--(*link)->count <= 0) {
                Entry* gone = *link;
                *link = gone->next;
                delete gone;
            }
            return;
        }
    }
}

int CAccountSlots::Count(int userId) const
{
    std::lock_guard g(m_lock);
    for (Entry* e = m_head; e; e = e->next)
        if (e->userId == userId)
            return e->count;
    return 0;
}
