#pragma once
// Which column a list is sorted by: a click on that column reverses it, a click on another
// sorts that one ascending. Lists start sorted by their first column, ascending.

#include "platform/Text.h"

#include <string>

class CListSort {
public:
    void Click(int column)
    {
        m_ascending = column == m_column ? !m_ascending : true;
        m_column = column;
    }
    int Column() const { return m_column; }
    bool Ascending() const { return m_ascending; }

private:
    int m_column = 0;
    bool m_ascending = true;
};
