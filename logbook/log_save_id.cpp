/*
 * Derives a log's next save identity: the log number is kept once drawn, the save count rises by
 * one, and each save gets a new random number.
 */
#include "logbook/log_save_id.h"

#include <random>

namespace korval {

namespace {

std::uint64_t RandomNumber()
{
    static std::random_device device;
    static std::mt19937_64 numbers(((std::uint64_t(device()) << 32) ^ device()));
    std::uint64_t n = 0;
    // Zero means no save is known, so it is never returned.
    while (n == 0)
        n = numbers() ^ (std::uint64_t(device()) << 16);
    return n;
}

} // namespace

TLogSaveId NextLogSave(const TLogSaveId& previous)
{
    TLogSaveId next;
    next.Log = previous.Log != 0 ? previous.Log : RandomNumber();
    next.Number = previous.Number + 1;
    next.Save = RandomNumber();
    return next;
}

} // namespace korval
