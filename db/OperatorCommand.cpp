#include "db/OperatorCommand.h"

#include "db/DbError.h"

bool RunCommand(IOperator& op, const std::function<void()>& command)
{
    try {
        command();
        return true;
    } catch (const CDBException& e) {
        op.Tell(e.Message(), OperatorIcon::Error);
        return false;
    }
}
