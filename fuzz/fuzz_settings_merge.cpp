// Merging a settings file into the setup's working copy of the configuration: the fixed
// settings (function keys, cut-offs, placements, label layouts, PSK31, ...) read from any file,
// then written and merged again, which after one round must change nothing more.
#include "fuzz/fuzz_support.h"

#include "base/ini_file.h"
#include "reference/settings_ini.h"

#include <cstdlib>
#include <cstring>

using namespace korval;

namespace {

// The merged copy written out and read back in.
TConfigRecord RoundTrip(const TConfigRecord& r, const char* name)
{
    std::string text;
    {
        TIniFile out(fuzz::Home() + "/SAVE/" + name, false);
        WriteFixedSettings(out, r, {40, 60});
        text = out.Text();
        out.DiscardChanges();
    }
    const TIniFile in(fuzz::WriteHomeFile(std::string("SAVE/") + name, text));
    TConfigRecord back = r;
    MergeFixedSettings(in, back);
    return back;
}

} // namespace

KORVAL_FUZZ_INITIALIZE(false)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = fuzz::WriteHomeFile("SAVE/MERGE.INI", fuzz::Input(data, size));
    TConfigRecord copy;
    {
        const TIniFile ini(path);
        MergeFixedSettings(ini, copy);
    }
    const TConfigRecord once = RoundTrip(copy, "ONCE.INI");
    const TConfigRecord twice = RoundTrip(once, "TWICE.INI");
    if (std::memcmp(once.Bytes(), twice.Bytes(), TConfigRecord::Size) != 0)
        std::abort();
    return 0;
}
