#pragma once
// What a record object opens on: the filter and the sort it has always been given, as values
// of their own. Only the named queries (db/Queries.h) make one with a filter, so every value
// is formatted and quoted there and nowhere else.

#include <string>

// The orders rows are read in; the texts are in Query.cpp.
enum class Order {
    Source,                       // as the source gives them
    Id,                           // "id"
    IdDescending,                 // "id desc"
    Name,                         // "name"
    FilesName,                    // "files.name", on the queries that join two Names
    Login,                        // "login"
    DirectoriesFirst,             // "directory,name"
    DirectoriesFirstByFilesName,  // "directory,files.name"
    DomainLogin,                  // "domain,login"
    DomainLoginId,                // "domain,login,id"
    DomainUserLoginId,            // "domain,users_1.login,id"
    DomainOwnerParent,            // "domain,userid,parent"
};

class CQuery {
public:
    CQuery() = default;  // every row

    // The same rows in `order`.
    CQuery SortedBy(Order order) const;

    const std::string& Filter() const { return m_filter; }
    const std::string& Sort() const { return m_sort; }

private:
    friend CQuery QueryOnFilter(std::string filter);
    explicit CQuery(std::string filter) : m_filter(std::move(filter)) {}

    std::string m_filter;
    std::string m_sort;
};

// For the named queries alone: a query on a filter text they have built.
CQuery QueryOnFilter(std::string filter);
