// Callbook answers: each of the five outside libraries (a stand-in giving the input as its
// answer) and the Flying Horse manager file, read into the lookup window's lines and the QSL
// manager taken from them. The first bytes choose the library, its return code and the call;
// up to the next byte 0 is the library's answer, the rest the manager file.
#include "fuzz/callbook_stand_in.h"
#include "fuzz/fuzz_support.h"

#include "reference/callbook_lookup.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

using namespace korval;

namespace {
TKorvalFuzzCallbookAnswer setAnswer;
TCallbookSettings settings;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::Prepare(false);
    // Every library name leads to the one stand-in, which stays loaded (this handle keeps it),
    // so switching libraries never unloads it.
    void* handle = dlopen(KORVAL_CALLBOOK_STAND_IN, RTLD_NOW | RTLD_LOCAL);
    setAnswer = handle ? reinterpret_cast<TKorvalFuzzCallbookAnswer>(dlsym(handle, "KorvalFuzzCallbookAnswer")) : nullptr;
    if (!setAnswer) {
        std::fprintf(stderr, "stand-in callbook library: %s\n", dlerror());
        std::abort();
    }
    settings.ExtDataDir = fuzz::Home() + "/EXTDATA";
    settings.DataDir = fuzz::Home() + "/CD";
    std::filesystem::create_directories(settings.ExtDataDir);
    std::filesystem::create_directories(settings.DataDir + "/Data");
    for (int source = 1; source <= 5; ++source)
        std::filesystem::create_symlink(KORVAL_CALLBOOK_STAND_IN, settings.ExtDataDir + "/" + CallbookLibraryFile(source));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::TInputTaker in(data, size);
    const std::uint8_t source = in.Byte(), code = in.Byte(), callLength = in.Byte();
    std::string_view rest = in.Rest();
    const std::string call(rest.substr(0, callLength % 16));
    rest.remove_prefix(call.size());
    std::string_view answer, managers;
    fuzz::SplitAtNul(rest, answer, managers);
    fuzz::WriteHomeFile("CD/Data/QslMgr.dat", managers);
    // Codes around the ones the libraries give meaning to, and large counts.
    setAnswer(answer.data(), answer.size(), code < 200 ? static_cast<int>(code) - 10 : (code - 199) * 1000);
    settings.Source = source % 7;
    std::vector<std::string> lines;
    CallbookLookup(settings, call, lines);
    if (ExtractManager(lines, call).size() > 12)
        std::abort();
    return 0;
}
