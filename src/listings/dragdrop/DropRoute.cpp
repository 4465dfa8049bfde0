/*
 * Binds the default import route to the pasteboard handler's static function.
 */
#include "dragdrop/DropRoute.h"

#include "dragdrop/PasteboardDropHandler.h"

DropRoute importDropRoute()
{
    return &PasteboardDropHandler::routeDrop;
}
