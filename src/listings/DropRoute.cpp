#include "DropRoute.h"

DropRoute importDropRoute()
{
    return {};
}
