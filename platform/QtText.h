#pragma once
// The one conversion between the server's texts (UTF-8 in std::string) and Qt's, for the windows.

#include <QString>

#include <string>

inline QString ToQString(const std::string& text)
{
    return QString::fromStdString(text);
}
inline std::string FromQString(const QString& text)
{
    return text.toStdString();
}
