/*
 * Each lookup entry point copies the last answer set by KorvalFuzzCallbookAnswer into its result
 * buffer and returns the last code, narrowed to its own return type. The setup and check functions
 * derive their results from that code alone.
 */
#include "fuzz/callbook_stand_in.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

std::string answer;
int code = 0;
// The callers' result buffers hold this much.
constexpr std::size_t kResultSize = 4096;

void Put(char* result)
{
    // Copies at most kResultSize bytes and adds no terminator, so the buffer past the answer keeps
    // what it held.
    std::memcpy(result, answer.data(), answer.size() < kResultSize ? answer.size() : kResultSize);
}

} // namespace

extern "C" {

void KorvalFuzzCallbookAnswer(const char* bytes, std::size_t size, int rc)
{
    answer.assign(bytes, size);
    code = rc;
}

int AmsoftLookup(const unsigned char*, const unsigned char*, char* result)
{
    Put(result);
    return code;
}

unsigned char OctaviaLookup(const unsigned char*, const unsigned char*, char* result)
{
    Put(result);
    return static_cast<unsigned char>(code);
}

int LookupCallSign(const char*, const char*, int, char* result)
{
    Put(result);
    return code;
}

// Returns 0, meaning success, only when the code is 0.
int QRZInit(const char*) { return code == 0 ? 0 : 1; }

int QRZSearch(int, const char*, const char*, const char*, char* result, int)
{
    Put(result);
    return code;
}

void QRZExit() {}

int rCheckDatabaseFormat(const char*, std::int16_t* s1, std::int16_t* s2)
{
    *s1 = 1;
    *s2 = 2;
    return code == 7 ? 1 : 0;
}

std::int16_t rGetCallInfo(const char*, const char*, char* result)
{
    Put(result);
    return static_cast<std::int16_t>(code);
}

int rGetVersionNr() { return 7; }
}
