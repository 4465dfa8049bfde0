/*
 * Hands out a static handler function as the import route.
 */
#include "DropRoute.h"

#include "PasteboardDropHandler.h"

DropRoute importDropRoute()
{
    return &PasteboardDropHandler::routeDrop;
}
