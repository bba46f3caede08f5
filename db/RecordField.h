#pragma once
// A record member: a value, whether it is null, and whether it was set since the row was read.
// Assigning makes it non-null and changed; only changed members are written by Update.

#include "db/OdbcConnection.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <type_traits>

class CField {
public:
    virtual ~CField() = default;
    bool IsNull() const { return m_null; }
    bool IsChanged() const { return m_changed; }

    // Internal to the record layer.
    virtual void Load(const DbValue& v) = 0;  // from a row: clears the changed mark
    virtual DbValue Store(ColumnKind kind) const = 0;
    virtual void Clear() = 0;  // value 0 or empty, null, unchanged
    void MarkNull(bool null)
    {
        m_null = null;
        m_changed = true;
    }
    void SetChanged(bool changed) { m_changed = changed; }

protected:
    bool m_null = false;
    bool m_changed = false;
};

template <class T>
class TField : public CField {
public:
    TField() = default;
    TField(T initial) : m_value(std::move(initial)) {}  // a member default, not a change
    TField(const TField&) = delete;
    TField& operator=(const TField& other) { return *this = other.m_value; }

    TField& operator=(T value)
    {
        m_value = std::move(value);
        m_null = false;
        m_changed = true;
        return *this;
    }
    template <class U = T, class = std::enable_if_t<std::is_same_v<U, std::string>>>
    TField& operator=(const char* value)
    {
        return *this = std::string(value);
    }

    const T& Value() const { return m_value; }
    operator const T&() const { return m_value; }

    template <class U = T, class = std::enable_if_t<std::is_arithmetic_v<U> && !std::is_same_v<U, bool>>>
    TField& operator+=(U step)
    {
        return *this = static_cast<T>(m_value + step);
    }

    friend bool operator==(const TField& a, const T& b) { return a.m_value == b; }
    template <class U = T, class = std::enable_if_t<std::is_same_v<U, std::string>>>
    friend bool operator==(const TField& a, const char* b)
    {
        return a.m_value == b;
    }

    void Load(const DbValue& v) override
    {
        m_null = v.null;
        m_changed = false;
        if constexpr (std::is_same_v<T, std::string>)
            m_value = v.text;
        else if constexpr (std::is_same_v<T, double>)
            m_value = v.real;
        else if constexpr (std::is_same_v<T, bool>)
            m_value = v.integer != 0;
        else
            m_value = static_cast<T>(v.integer);
    }
    DbValue Store(ColumnKind kind) const override
    {
        DbValue v;
        v.kind = kind;
        v.null = m_null;
        if constexpr (std::is_same_v<T, std::string>)
            v.text = m_value;
        else if constexpr (std::is_same_v<T, double>)
            v.real = m_value;
        else
            v.integer = static_cast<std::int64_t>(m_value);
        return v;
    }
    void Clear() override
    {
        m_value = T{};
        m_null = true;
        m_changed = false;
    }

private:
    T m_value{};
};

using DbLong = TField<std::int32_t>;  // "long": 32-bit
using DbShort = TField<std::int16_t>;
using DbByte = TField<std::uint8_t>;
using DbBool = TField<bool>;
using DbDate = TField<std::int64_t>;  // seconds since the epoch, local time when shown
using DbDouble = TField<double>;
using DbText = TField<std::string>;
using DbSize = TField<std::int64_t>;  // file sizes and their sums: 64-bit

inline std::int64_t DbNow()
{
    return static_cast<std::int64_t>(std::time(nullptr));
}
