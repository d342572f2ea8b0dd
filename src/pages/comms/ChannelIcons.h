#pragma once

#include <QIcon>

// The small pictures of the channel type lists, drawn here so the program
// ships no image files of its own for them.
QIcon channelTypeIcon(int typeCode);
