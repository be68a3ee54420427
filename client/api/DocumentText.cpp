/*
 * Rewinds the document, looks up one path and converts the element's text on a hit.
 */
#include "client/api/DocumentText.h"

#include "xml/CXML.h"

namespace mirelapi {

bool TextAtPath(CXML* document, const char* path, QString* out)
{
    document->ResetPos();
    if (!document->FindByPath(path))
        return false;
    *out = FromDocument(document->GetData());
    return true;
}

}  // namespace mirelapi
