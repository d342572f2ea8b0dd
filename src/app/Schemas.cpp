/*
 * Lists the one schema-declared page, GPRS, and turns the list into JSON titled with registry
 * captions.
 */
#include "Schemas.h"

#include "link/PageRegistry.h"
#include "model/SchemaJson.h"
#include "pages/comms/GprsSchema.h"

QList<const PageSchema *> pageSchemas()
{
    return {&gprsSchema()};
}

QByteArray settingsSchemaJson()
{
    return schemaJson(pageSchemas(), [](int code) { return PageRegistry::caption(code); });
}
