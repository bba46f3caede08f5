#pragma once
// The one error type of the database layer: the driver's message text and its SQLSTATE.
// Dialect refusals use the same type, with SQLSTATE 42S02 (unknown table), 42S22 (unknown
// or ambiguous name) or 42000 (syntax), so every caller handles one kind of failure.

#include <sql.h>

#include <stdexcept>
#include <string>

class CDBException : public std::runtime_error {
public:
    CDBException(std::string message, std::string sqlState, int nativeError = 0);

    const std::string& Message() const { return m_message; }    // the driver's text, as it gave it
    const std::string& SqlState() const { return m_sqlState; }  // five characters, "HY000" when unknown
    int NativeError() const { return m_nativeError; }

    // Builds the error from the diagnostic records of a handle after a failed call.
    static CDBException FromHandle(SQLSMALLINT handleType, SQLHANDLE handle, const std::string& context);

private:
    std::string m_message;
    std::string m_sqlState;
    int m_nativeError;
};

// `text` with the value of every PWD= (any case) and every occurrence of `password` replaced by
// "***", for error texts.
std::string MaskPassword(const std::string& text, const std::string& password = {});

// The PWD value of a connect string (braces removed), or empty.
std::string PasswordOf(const std::string& connectString);
