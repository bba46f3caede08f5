#include "db/Query.h"

namespace {

struct OrderText {
    Order order;
    const char* text;
};

constexpr OrderText kOrders[] = {
    {Order::Source, ""},
    {Order::Id, "id"},
    {Order::IdDescending, "id desc"},
    {Order::Name, "name"},
    {Order::FilesName, "files.name"},
    {Order::Login, "login"},
    {Order::DirectoriesFirst, "directory,name"},
    {Order::DirectoriesFirstByFilesName, "directory,files.name"},
    {Order::DomainLogin, "domain,login"},
    {Order::DomainLoginId, "domain,login,id"},
    {Order::DomainUserLoginId, "domain,users_1.login,id"},
    {Order::DomainOwnerParent, "domain,userid,parent"},
};

}  // namespace

CQuery CQuery::SortedBy(Order order) const
{
    CQuery sorted = *this;
    sorted.m_sort.clear();
    for (const OrderText& o : kOrders)
        if (o.order == order)
            sorted.m_sort = o.text;
    return sorted;
}

CQuery QueryOnFilter(std::string filter)
{
    return CQuery(std::move(filter));
}
