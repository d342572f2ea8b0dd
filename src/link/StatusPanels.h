#pragma once

// The status bar's panels, left to right; the session posts into them by number.
namespace StatusPanels {
enum : int { Port, Phone, Firmware, Chip, Mode, Free, Imei, Count };
}
