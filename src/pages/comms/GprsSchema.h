#pragma once

#include "model/SettingSchema.h"

// The settings of the GPRS page, declared once: the page's controls, its
// steps, its files, its defaults and the schema listing all come from here.
const PageSchema &gprsSchema();
