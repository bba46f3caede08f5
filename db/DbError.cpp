/*
 * Turns failed ODBC calls into one exception type and keeps passwords out of error texts.
 * FromHandle gathers the driver's diagnostic records into a CDBException. MaskPassword and
 * PasswordOf both look for the PWD key in a lower-case copy of the text, then edit or read the
 * original at the same offsets, so the case of the key doesn't matter and that of the value is
 * kept.
 */
#include "db/DbError.h"

#include "db/OdbcHandle.h"

#include <sqlext.h>

#include <algorithm>
#include <cctype>

// The base class is initialised before the members, so `message` is copied into the what() text
// before it is moved from. m_message keeps the text without the SQLSTATE suffix.
CDBException::CDBException(std::string message, std::string sqlState, int nativeError)
    : std::runtime_error(message + " (SQLSTATE " + sqlState + ")"), m_message(std::move(message)),
      m_sqlState(std::move(sqlState)), m_nativeError(nativeError)
{}

CDBException CDBException::FromHandle(SQLSMALLINT handleType, SQLHANDLE handle, const std::string& context)
{
    std::string message;
    std::string firstState;
    SQLINTEGER firstNative = 0;
    // Records are numbered from 1. The first one gives the SQLSTATE and native code; later ones
    // only add a line of text.
    for (SQLSMALLINT i = 1; i <= 8; ++i) {
        SQLCHAR state[6] = {0};
        SQLINTEGER native = 0;
        SQLCHAR text[2048] = {0};
        SQLSMALLINT length = 0;
        SQLRETURN rc = SQLGetDiagRec(handleType, handle, i, state, &native, text, sizeof text, &length);
        if (!Succeeded(rc))
            break;
        if (firstState.empty()) {
            firstState = reinterpret_cast<char*>(state);
            firstNative = native;
        }
        if (!message.empty())
            message += "\n";
        message += reinterpret_cast<char*>(text);
    }
    if (firstState.empty())
        firstState = "HY000";
    if (message.empty())
        message = "Database call failed";
    if (!context.empty())
        message += " [" + context + "]";
    return CDBException(message, firstState, firstNative);
}

std::string MaskPassword(const std::string& text, const std::string& password)
{
    std::string out = text;
    if (!password.empty()) {
        // The search goes on after the three stars, so a password such as "*" is not found again
        // in its own replacement, which would never end.
        for (size_t at = out.find(password); at != std::string::npos; at = out.find(password, at + 3))
            out.replace(at, password.size(), "***");
    }
    std::string lower = out;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    size_t from = 0;
    while ((from = lower.find("pwd=", from)) != std::string::npos) {
        // A key inside a longer word, such as "MYPWD=", is passed over.
        bool atKeyStart =
            from == 0 || lower[from - 1] == ';' || std::isspace(static_cast<unsigned char>(lower[from - 1]));
        size_t valueStart = from + 4;
        if (!atKeyStart) {
            from = valueStart;
            continue;
        }
        size_t valueEnd = valueStart;
        if (valueEnd < out.size() && out[valueEnd] == '{') {
            size_t close = out.find('}', valueEnd);
            valueEnd = close == std::string::npos ? out.size() : close + 1;
        } else {
            while (valueEnd < out.size() && out[valueEnd] != ';')
                ++valueEnd;
        }
        out.replace(valueStart, valueEnd - valueStart, "***");
        // The same edit on both strings keeps their offsets equal for the next search.
        lower.replace(valueStart, valueEnd - valueStart, "***");
        from = valueStart + 3;
    }
    return out;
}

std::string PasswordOf(const std::string& connectString)
{
    std::string lower = connectString;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    for (size_t at = lower.find("pwd="); at != std::string::npos; at = lower.find("pwd=", at + 4)) {
        if (at != 0 && lower[at - 1] != ';' && !std::isspace(static_cast<unsigned char>(lower[at - 1])))
            continue;
        size_t start = at + 4;
        if (start < connectString.size() && connectString[start] == '{') {
            std::string value;
            // A doubled closing brace stands for one character of the value, so "{a}}b}" gives
            // "a}b".
            for (size_t i = start + 1; i < connectString.size(); ++i) {
                if (connectString[i] == '}') {
                    if (i + 1 < connectString.size() && connectString[i + 1] == '}') {
                        value += '}';
                        ++i;
                        continue;
                    }
                    break;
                }
                value += connectString[i];
            }
            return value;
        }
        size_t end = connectString.find(';', start);
        return connectString.substr(start, end == std::string::npos ? std::string::npos : end - start);
    }
    return {};
}
