#pragma once

#include <QString>

QString programVersion();
