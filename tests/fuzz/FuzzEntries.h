#pragma once

#include <cstddef>
#include <cstdint>

// The entry point of each fuzz target, by the target's name.
struct FuzzEntry
{
    const char *name;
    int (*run)(const uint8_t *data, size_t size);
};
extern const FuzzEntry kFuzzEntries[];
extern const int kFuzzEntryCount;
