#pragma once
// The pictures beside the operator's messages and questions (information, warning, error,
// question), drawn here in code on a 32 x 32 grid, at the size the box asks for.

#include "platform/Operator.h"

#include <QPixmap>

QPixmap MessagePicture(OperatorIcon icon, int size);
