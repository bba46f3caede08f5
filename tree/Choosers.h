#pragma once
// The user and group choosers: a user or group of the domain, or 0 when the operator chose
// none or cancelled. A database error is told to the operator and chooses none.

#include <cstdint>

class IOperator;
class QWidget;

std::int32_t PickUser(IOperator& op, std::int32_t domainId, QWidget* parent = nullptr);
std::int32_t PickGroup(IOperator& op, std::int32_t domainId, QWidget* parent = nullptr);
