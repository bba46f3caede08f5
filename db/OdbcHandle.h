#pragma once
// ODBC handles with an owner: each is freed when the object that holds it goes, on every path.
// And the one test of whether an ODBC call succeeded.

#include <sql.h>
#include <sqlext.h>

#include <utility>

// SQL_SUCCESS or SQL_SUCCESS_WITH_INFO.
inline bool Succeeded(SQLRETURN rc)
{
    return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
}

template <SQLSMALLINT Type>
class COdbcHandle {
public:
    COdbcHandle() = default;
    ~COdbcHandle() { Reset(); }
    COdbcHandle(const COdbcHandle&) = delete;
    COdbcHandle& operator=(const COdbcHandle&) = delete;
    COdbcHandle(COdbcHandle&& other) noexcept : m_handle(std::exchange(other.m_handle, nullptr)) {}
    COdbcHandle& operator=(COdbcHandle&& other) noexcept
    {
        if (this != &other) {
            Reset();
            m_handle = std::exchange(other.m_handle, nullptr);
        }
        return *this;
    }

    // A new handle under `parent` (SQL_NULL_HANDLE for an environment); false when refused.
    bool Allocate(SQLHANDLE parent)
    {
        Reset();
        SQLHANDLE handle = SQL_NULL_HANDLE;
        if (!Succeeded(SQLAllocHandle(Type, parent, &handle)))
            return false;
        m_handle = handle;
        return true;
    }

    void Reset()
    {
        if (m_handle != SQL_NULL_HANDLE)
            SQLFreeHandle(Type, m_handle);
        m_handle = SQL_NULL_HANDLE;
    }

    SQLHANDLE get() const { return m_handle; }
    explicit operator bool() const { return m_handle != SQL_NULL_HANDLE; }

private:
    SQLHANDLE m_handle = SQL_NULL_HANDLE;
};

using COdbcStatementHandle = COdbcHandle<SQL_HANDLE_STMT>;
using COdbcConnectionHandle = COdbcHandle<SQL_HANDLE_DBC>;

// An ODBC 3 environment.
class COdbcEnvironment {
public:
    // False from Valid() when the driver manager refused one.
    COdbcEnvironment()
    {
        if (m_env.Allocate(SQL_NULL_HANDLE))
            SQLSetEnvAttr(m_env.get(), SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    }
    bool Valid() const { return static_cast<bool>(m_env); }
    SQLHENV get() const { return m_env.get(); }

private:
    COdbcHandle<SQL_HANDLE_ENV> m_env;
};
