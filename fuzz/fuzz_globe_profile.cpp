// The world-map profile (maps/tglobe.prf): its layer list and layer settings, read with a
// layer-error list as the world map reads it, saved and read again. The layer entries may name
// the small layer file of the home, a folder, or nothing; the layer files themselves have a
// harness of their own.
#include "fuzz/fuzz_support.h"

#include "globe/globe_core.h"

#include <cstdlib>
#include <filesystem>

using namespace korval;

namespace {
std::string folder;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::Prepare(false);
    folder = fuzz::Home() + "/maps/";
    std::filesystem::create_directories(folder + "folder.lyr");
    TGlobeCore g;
    auto chain = std::make_unique<TGeoDataObject>(g.AddLayer());
    chain->Add({0, 0, 0});
    chain->Add({GU_DEGREE, GU_DEGREE, 0});
    g.GetLayer(0).AddObject(std::move(chain));
    g.GetLayer(0).SaveToFile(folder + "a.lyr");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    // Entries may lead anywhere through ".." and absolute paths: the system's own pseudo-files
    // (whose reading has effects or no end) are kept out of reach.
    for (const char* dir : {"proc", "sys", "dev"})
        if (text.find(dir) != std::string::npos)
            return 0;
    fuzz::WriteHomeFile("maps/tglobe.prf", text);
    // Globes are made once (their projection buffers are most of the cost of a small input);
    // each run ends by clearing their layers, which closes the profile, so the next one is read
    // afresh.
    static TGlobeCore globe, again;
    std::vector<std::string> errors;
    globe.DataDirectory = folder;
    globe.SetProfileName(folder + "tglobe.prf", &errors);
    const int layers = globe.LayerCount();
    for (int i = 0; i < layers; ++i) {
        TGlobeLayer& l = globe.GetLayer(i);
        if (!l.LoadError.empty() && (l.Visible || l.Enabled || l.ObjectCount() != 0))
            std::abort();
    }
    // What was read is saved and read again without an exception passing.
    bool saved = true;
    try {
        globe.SaveProfile(folder + "saved.prf");
    } catch (const EGlobeException&) {
        saved = false;
    }
    if (saved) {
        std::vector<std::string> againErrors;
        again.DataDirectory = folder;
        again.SetProfileName(folder + "saved.prf", &againErrors);
    }
    // Nothing read stays held between runs: a run that ends with more blocks allocated than
    // freed makes libFuzzer scan the whole heap for leaks, ten times the run's own time.
    globe.ClearLayers();
    again.ClearLayers();
    return 0;
}
