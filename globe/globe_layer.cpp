/*
 * Holds one layer of the globe: an owned list of objects, an owned list of the presenters that
 * draw them, the layer's display settings, and its cached extent in rect. LoadFromStream fills the
 * lists from a layer file, building each record with a class factory that the globe core
 * registers. SaveToBytes writes them back in the same block format. ReadLayerSettings and
 * WriteLayerSettings carry the settings to and from the profile section named after the file.
 * LoadFromFile runs at once, or with LoadOnDemand from IsVisible as the altitude changes. Render
 * draws only objects whose osDraw flag UpdateObjects has set.
 */
#include "globe/globe_layer.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

#include "globe/globe_core.h"
#include "base/file_bytes.h"
#include "platform/system_text.h"

namespace korval {

namespace fs = std::filesystem;

TGlobeLayer::TGlobeLayer(TGlobeCore* globe) : globe_(globe) {}

TGlobeLayer::~TGlobeLayer()
{
    // Objects first: they may reference presenters and the globe's selection.
    objects_.clear();
    presenters_.clear();
}

// Puts the settings back to the same defaults that ReadLayerSettings falls back to, and empties
// the layer.
void TGlobeLayer::Reset()
{
    Filename.clear();
    rect = {};
    Visible = Enabled = true;
    Animated = LoadOnDemand = false;
    MaxFontHeight = ZoomMin = ZoomMax = 0;
    zoomUnits_ = TGlobeUnits::NauticalMile;
    ClearObjects();
    if (globe_)
        globe_->RedrawGlobe();
}

void TGlobeLayer::ClearObjects()
{
    // The core is told of each object while it still exists, so it can drop its pointers before
    // the objects are destroyed.
    if (globe_)
        for (const auto& o : objects_)
            globe_->ForgetObject(o.get());
    objects_.clear();
    presenters_.clear();
    // A cleared layer counts as not loaded, so IsVisible reads the file again when LoadOnDemand is
    // off and the extent is empty.
    loaded_ = false;
    rect = {};
}

// Takes ownership and returns the raw pointer, which stays valid until the object is deleted or
// the layer is cleared. The extent is zeroed so it is recomputed later, and OnObjectCreate sees
// the object already in the list.
TGlobeObject* TGlobeLayer::AddObject(std::unique_ptr<TGlobeObject> object)
{
    TGlobeObject* o = object.get();
    objects_.push_back(std::move(object));
    rect = {};
    if (globe_) {
        globe_->LayersModified = true;
        if (globe_->OnObjectCreate)
            globe_->OnObjectCreate(o);
    }
    return o;
}

TGlobePresenter* TGlobeLayer::AddPresenter(std::unique_ptr<TGlobePresenter> presenter)
{
    presenters_.push_back(std::move(presenter));
    return presenters_.back().get();
}

void TGlobeLayer::DeleteObject(TGlobeObject* object)
{
    auto it = std::find_if(objects_.begin(), objects_.end(), [&](const auto& o) { return o.get() == object; });
    if (it == objects_.end())
        return;
    // Moved out before erasing, so the object is destroyed when gone leaves scope, after it has
    // left the list.
    std::unique_ptr<TGlobeObject> gone = std::move(*it);
    objects_.erase(it);
    rect = {};
}

// Every layer of the globe is scanned, the global layer included as l = -1, and any object
// pointing at this presenter has its reference cleared before the presenter is destroyed. Without
// a globe only this layer's own objects are checked.
void TGlobeLayer::DeletePresenter(TGlobePresenter* presenter)
{
    if (globe_)
        for (int l = -1; l < globe_->LayerCount(); ++l) {
            TGlobeLayer& layer = l < 0 ? globe_->GlobalLayer() : globe_->GetLayer(l);
            for (const auto& o : layer.objects_)
                if (o->Presenter() == presenter)
                    o->ClearPresenter();
        }
    else
        for (const auto& o : objects_)
            if (o->Presenter() == presenter)
                o->ClearPresenter();
    auto it = std::find_if(presenters_.begin(), presenters_.end(), [&](const auto& p) { return p.get() == presenter; });
    if (it != presenters_.end())
        presenters_.erase(it);
    if (globe_)
        globe_->RedrawGlobe();
}

// Marks the presenters that this layer's own objects use and deletes the others.
void TGlobeLayer::RemoveUnusedPresenters()
{
    for (const auto& p : presenters_)
        p->InUse = false;
    for (const auto& o : objects_)
        if (o->Presenter())
            o->Presenter()->InUse = true;
    // Walks backward so that erasing a presenter does not shift the ones not yet checked.
    for (int i = PresenterCount() - 1; i >= 0; --i)
        if (!presenters_[static_cast<std::size_t>(i)]->InUse)
            DeletePresenter(presenters_[static_cast<std::size_t>(i)].get());
}

TGlobeObject* TGlobeLayer::Object(int i) const
{
    return i >= 0 && i < ObjectCount() ? objects_[static_cast<std::size_t>(i)].get() : nullptr;
}

TGlobePresenter* TGlobeLayer::PresenterAt(int i) const
{
    return i >= 0 && i < PresenterCount() ? presenters_[static_cast<std::size_t>(i)].get() : nullptr;
}

// Returns PresenterCount(), one past the last index, when p is not in the list.
int TGlobeLayer::IndexOfPresenter(const TGlobePresenter* p) const
{
    for (int i = 0; i < PresenterCount(); ++i)
        if (presenters_[static_cast<std::size_t>(i)].get() == p)
            return i;
    return PresenterCount();
}

// A featureID of 0 or an empty name matches any presenter, and names compare ignoring ASCII case,
// so "Coast" finds "COAST". This layer is searched before the global layer, so a local presenter
// hides a global one with the same name.
TGlobePresenter* TGlobeLayer::FindPresenter(const std::string& name, std::int16_t featureID) const
{
    auto search = [&](const TGlobeLayer& layer) -> TGlobePresenter* {
        for (const auto& p : layer.presenters_) {
            if (featureID != 0 && p->FeatureID != featureID)
                continue;
            if (!name.empty()) {
                if (p->Name.size() != name.size() ||
                    !std::equal(name.begin(), name.end(), p->Name.begin(),
                                [](char a, char b) { return std::toupper((unsigned char)a) == std::toupper((unsigned char)b); }))
                    continue;
            }
            return p.get();
        }
        return nullptr;
    };
    if (TGlobePresenter* p = search(*this))
        return p;
    if (globe_ && this != &globe_->GlobalLayer())
        return search(globe_->GlobalLayer());
    return nullptr;
}

// Reads the whole file at FilePath + Filename into memory, and each kind of read failure raises
// EGlobeException with the full path. A layer without a Name takes the file's stem, so "coast.lyr"
// becomes "coast".
void TGlobeLayer::LoadFromFile()
{
    if (Filename.empty())
        return;
    std::string bytes;
    switch (ReadFileBytes(FilePath + Filename, bytes)) {
    case TFileStatus::Ok: break;
    case TFileStatus::Missing:
        throw EGlobeException(GlobeFormat("LoadFromFile: File %s%s not found", FilePath.c_str(), Filename.c_str()));
    case TFileStatus::NotAFile:
        throw EGlobeException(GlobeFormat("LoadFromFile: %s%s is not a file", FilePath.c_str(), Filename.c_str()));
    case TFileStatus::Failed:
        throw EGlobeException(GlobeFormat("LoadFromFile: File %s%s cannot be read: %s", FilePath.c_str(),
                                          Filename.c_str(), SystemErrorText(errno).c_str()));
    }
    if (Name.empty())
        Name = fs::path(Filename).stem().string();
    LoadFromStream(bytes, Filename);
}

// The layout is a 16-bit version, then four 32-bit extent fields. Blocks follow, each a 32-bit
// count, a class name and that many records. A count of 0 or the end of the data ends the blocks.
void TGlobeLayer::LoadFromStream(std::string_view bytes, const std::string& fileName)
{
    TGlobeReader r(bytes, fileName);
    ClearObjects();
    std::uint16_t version = r.U16();
    // Versions from LAYER_FILE_OLD_VERSION to LAYER_FILE_VERSION are accepted, and the version is
    // stored on the reader that every record's LoadFromStream receives.
    if (version < LAYER_FILE_OLD_VERSION || version > LAYER_FILE_VERSION)
        throw EGlobeException(GlobeFormat("LoadFromFile: Invalid File Version %X in %s", version, fileName.c_str()));
    r.Version = version;
    TGlobeRect fileRect;
    fileRect.left = r.I32();
    fileRect.top = r.I32();
    fileRect.width = r.I32();
    fileRect.height = r.I32();
    try {
        while (!r.AtEnd()) {
            std::int32_t count = r.I32();
            if (count == 0)
                break;
            if (count < 0)
                r.Truncated();
            std::string cls = r.ShortString();
            // Without a core there are no factories, so the first block fails as an unknown class.
            const TGlobeCore::Factory* factory = globe_ ? globe_->FindClass(cls) : nullptr;
            if (!factory)
                throw EGlobeException(GlobeFormat("LoadFromFile: Unknown Globe Object Class %s in %s", cls.c_str(), fileName.c_str()));
            // Every record takes at least 4 bytes: a count larger than that is a damaged file.
            r.CheckCount(static_cast<std::uint64_t>(count), 4);
            for (std::int32_t i = 0; i < count; ++i) {
                std::unique_ptr<TGlobePersistent> rec = (*factory)(this);
                // A presenter joins the list before it reads its data. An object reads its data
                // first and is added only then, so OnObjectCreate sees a loaded object.
                if (auto* pres = dynamic_cast<TGlobePresenter*>(rec.get())) {
                    rec.release();
                    TGlobePresenter* p = AddPresenter(std::unique_ptr<TGlobePresenter>(pres));
                    p->LoadFromStream(r);
                } else if (auto* obj = dynamic_cast<TGlobeObject*>(rec.get())) {
                    rec.release();
                    std::unique_ptr<TGlobeObject> owned(obj);
                    owned->LoadFromStream(r);
                    AddObject(std::move(owned));
                } else {
                    r.Truncated(); // attributes are not records of their own
                }
                // Progress is reported every 1000 records of a block; a block of 3500 reports at
                // 1000, 2000 and 3000.
                if (i % 1000 == 0 && i > 0 && globe_)
                    globe_->DoProgress(3, GlobeFormat("%s Loaded %d objects", Name.c_str(), i));
            }
        }
    } catch (...) {
        // A failed load leaves the layer empty rather than half filled, and the exception goes on
        // to the caller.
        ClearObjects();
        throw;
    }
    loaded_ = true;
    if (globe_)
        globe_->DoProgress(3, GlobeFormat("%s Loaded %d objects", Name.c_str(), ObjectCount()));
    // The stored extent is kept only for an empty layer. Otherwise it is zeroed, to be recomputed
    // from the object bounds computed here.
    rect = objects_.empty() ? fileRect : TGlobeRect{};
    for (const auto& o : objects_)
        o->ComputeBounds();
}

// Unused presenters are dropped first, so only the presenters that objects use are written. An
// empty extent is recomputed before it is stored.
std::string TGlobeLayer::SaveToBytes()
{
    RemoveUnusedPresenters();
    if (rect.width == 0 || rect.height == 0)
        UpdateExtent();
    TGlobeWriter w;
    w.U16(LAYER_FILE_VERSION);
    w.I32(rect.left);
    w.I32(rect.top);
    w.I32(rect.width);
    w.I32(rect.height);
    // Groups the list by class name and writes one block per class. Classes named in the core's
    // ClassOrder come first in that order, then the rest in std::map order. For example,
    // ClassOrder {"B"} with classes A, B and C gives blocks B, A, C.
    auto blocks = [&](auto& list) {
        std::map<std::string, std::vector<TGlobePersistent*>> byClass;
        for (const auto& item : list)
            byClass[item->ClassName()].push_back(item.get());
        std::vector<std::string> order = globe_ ? globe_->ClassOrder() : std::vector<std::string>{};
        for (const auto& [name, items] : byClass)
            if (std::find(order.begin(), order.end(), name) == order.end())
                order.push_back(name);
        for (const std::string& name : order) {
            auto it = byClass.find(name);
            if (it == byClass.end())
                continue;
            w.I32(static_cast<std::int32_t>(it->second.size()));
            w.ShortString(name);
            for (TGlobePersistent* item : it->second)
                item->SaveToStream(w);
        }
    };
    for (const auto& o : objects_)
        if (auto* chain = dynamic_cast<TGeoDataObject*>(o.get()))
            chain->RemoveRepeats();
    // All presenter blocks are written before any object block.
    blocks(presenters_);
    blocks(objects_);
    // The closing count of 0 ends LoadFromStream's block loop.
    w.I32(0);
    return w.Bytes;
}

// The bytes go to fileName + ".tmp", which is then renamed over the target, so a failed write
// leaves any existing file as it was. The temporary file is removed on either failure, and
// Filename and FilePath change only after success.
void TGlobeLayer::SaveToFile(const std::string& fileName)
{
    std::string bytes = SaveToBytes();
    std::string tmp = fileName + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            std::remove(tmp.c_str());
            throw EGlobeException(GlobeFormat("SaveToFile: Cannot write %s", fileName.c_str()));
        }
    }
    if (std::rename(tmp.c_str(), fileName.c_str()) != 0) {
        std::remove(tmp.c_str());
        throw EGlobeException(GlobeFormat("SaveToFile: Cannot write %s", fileName.c_str()));
    }
    fs::path p(fileName);
    Filename = p.filename().string();
    // A bare file name gives an empty FilePath. Otherwise the folder gets a trailing "/" so that
    // FilePath + Filename forms the path again.
    FilePath = p.has_parent_path() ? p.parent_path().string() + "/" : std::string();
}

// The file name doubles as the profile section name. A name with no folder is taken to be in the
// core's DataDirectory.
void TGlobeLayer::ReadLayerSettings(const std::string& fileName)
{
    loaded_ = false;
    if (fileName.empty())
        return;
    if (globe_)
        globe_->DoProgress(1, GlobeFormat("Loading Layer %s", fileName.c_str()));
    fs::path p(fileName);
    Filename = p.filename().string();
    FilePath = p.has_parent_path() ? p.parent_path().string() + "/" : (globe_ ? globe_->DataDirectory : std::string());
    if (TGlobeProfile* prof = globe_ ? globe_->Profile() : nullptr) {
        const std::string& s = Filename;
        Name = prof->ReadString(s, "Name", Name);
        Enabled = prof->ReadBool(s, "Enabled", true);
        Visible = prof->ReadBool(s, "Visible", true);
        Animated = prof->ReadBool(s, "Animated", false);
        LoadOnDemand = prof->ReadBool(s, "LoadOnDemand", false);
        // An unknown ZoomUnits text falls back to nautical miles instead of failing the load.
        try {
            zoomUnits_ = StrToUnits(prof->ReadString(s, "ZoomUnits", "NM"));
        } catch (const EGlobeException&) {
            zoomUnits_ = TGlobeUnits::NauticalMile;
        }
        ZoomMin = prof->ReadInteger(s, "ZoomMin", 0);
        ZoomMax = prof->ReadInteger(s, "ZoomMax", 0);
        MaxFontHeight = prof->ReadInteger(s, "MaxFontHeight", 0);
    }
    // With LoadOnDemand the file is not read here; IsVisible reads it once the zoom range is
    // reached.
    if (!LoadOnDemand)
        LoadFromFile();
    if (globe_) {
        globe_->DoProgress(2, "");
        globe_->RedrawGlobe();
    }
}

// Erases the section and then writes Name plus only the values that differ from ReadLayerSettings'
// defaults. The rewritten section therefore moves after the others.
void TGlobeLayer::WriteLayerSettings()
{
    TGlobeProfile* prof = globe_ ? globe_->Profile() : nullptr;
    if (!prof || Filename.empty())
        return;
    const std::string& s = Filename;
    prof->EraseSection(s);
    prof->WriteString(s, "Name", Name);
    if (!Enabled)
        prof->WriteBool(s, "Enabled", false);
    if (!Visible)
        prof->WriteBool(s, "Visible", false);
    if (Animated)
        prof->WriteBool(s, "Animated", true);
    if (LoadOnDemand)
        prof->WriteBool(s, "LoadOnDemand", true);
    if (zoomUnits_ != TGlobeUnits::NauticalMile)
        prof->WriteString(s, "ZoomUnits", UnitName(zoomUnits_));
    if (ZoomMin != 0)
        prof->WriteInteger(s, "ZoomMin", ZoomMin);
    if (ZoomMax != 0)
        prof->WriteInteger(s, "ZoomMax", ZoomMax);
    if (MaxFontHeight != 0)
        prof->WriteInteger(s, "MaxFontHeight", MaxFontHeight);
}

// Converts the zoom limits so they keep the same distance: each value goes to globe units by the
// old unit's factor and comes back by the new unit's factor, rounded. A new unit with a factor of
// 0 leaves the numbers as they are.
void TGlobeLayer::SetZoomUnits(TGlobeUnits unit)
{
    if (unit == zoomUnits_)
        return;
    auto convert = [&](std::int32_t v) {
        long double gu = static_cast<long double>(v) * UnitsPerUnit(zoomUnits_);
        double per = UnitsPerUnit(unit);
        return per == 0 ? v : RoundGU(gu / per);
    };
    ZoomMin = convert(ZoomMin);
    ZoomMax = convert(ZoomMax);
    zoomUnits_ = unit;
}

// Unions the bounds of all objects in 64 bits so that left + width cannot overflow, then clamps
// each field to 32 bits. Left and top move out by one: a single object at left 10, width 5 gives
// left 9, width 6. An empty layer keeps a zero rect.
void TGlobeLayer::UpdateExtent()
{
    rect = {};
    if (objects_.empty())
        return;
    std::int64_t left = INT64_MAX, top = INT64_MAX, right = INT64_MIN, bottom = INT64_MIN;
    for (const auto& o : objects_) {
        const TGlobeRect& b = o->Bounds();
        left = std::min<std::int64_t>(left, b.left);
        top = std::min<std::int64_t>(top, b.top);
        right = std::max<std::int64_t>(right, std::int64_t(b.left) + b.width);
        bottom = std::max<std::int64_t>(bottom, std::int64_t(b.top) + b.height);
    }
    left -= 1;
    top -= 1;
    auto clamp32 = [](std::int64_t v) { return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX)); };
    rect = {clamp32(left), clamp32(top), clamp32(right - left), clamp32(bottom - top)};
}

// A zero width or height marks the extent as unknown, so the file is read if it should be and the
// extent is computed.
bool TGlobeLayer::IsVisible()
{
    if (!Visible)
        return false;
    if (rect.width == 0 || rect.height == 0) {
        if (!loaded_ && !LoadOnDemand)
            LoadFromFile();
        UpdateExtent();
    }
    bool v = true;
    const std::int32_t alt = globe_->Altitude();
    // ZoomMin hides the layer at or below that altitude and ZoomMax hides it above, and a limit of
    // 0 is no limit. For example, ZoomMin 10 and ZoomMax 100 show the layer above 10 units and up
    // to 100 units, each converted to globe units.
    if (ZoomMin > 0)
        v = UnitToGlobeUnits(zoomUnits_, ZoomMin) < alt;
    if (v && ZoomMax >= 1)
        v = UnitToGlobeUnits(zoomUnits_, ZoomMax) >= alt;
    // On-demand layers read their file when they become visible and drop their objects when they
    // stop being visible.
    if (LoadOnDemand && v != loaded_) {
        if (v) {
            LoadFromFile();
            UpdateExtent();
        } else {
            ClearObjects();
        }
    }
    // Only non-animated layers with a known extent narrower than GU_180 are tested against the
    // view. The others count as visible whenever the zoom allows.
    if (v && !Animated && rect.width != 0 && rect.height != 0 && rect.width < GU_180) {
        int outcode = 0;
        return globe_->Model().ExtentVisible(rect, nullptr, outcode);
    }
    return v;
}

// Bounds are recomputed on a scale change, or when they are not valid, and the object is then
// marked for a test. Hidden and sub-pixel objects lose osDraw. The others are tested for being on
// screen when the globe re-renders or they are marked; otherwise they keep their flags.
void TGlobeLayer::UpdateObjects()
{
    if (!IsVisible())
        return;
    for (const auto& o : objects_) {
        if (globe_->ScaleChanged || !(o->State & osBoundsValid)) {
            o->ComputeBounds();
            o->State |= osTest;
        }
        if (o->Hidden() || (o->State & osSubPixel)) {
            o->State &= ~osDraw;
        } else if (globe_->ReRender || (o->State & osTest)) {
            o->State &= ~(osDraw | osFarPart | osNearPart);
            if (o->IsOnScreen())
                o->State |= osDraw;
            else
                o->State &= ~osTest;
        }
    }
}

void TGlobeLayer::Render()
{
    if (globe_->Printing && globe_->PrintAborted)
        return;
    if (!Visible || !IsVisible())
        return;
    // Only objects whose flags mark the side of the globe now being drawn are rendered.
    const std::uint16_t side = globe_->DrawingFarSide ? osFarPart : osNearPart;
    auto start = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < objects_.size(); ++i) {
        TGlobeObject* o = objects_[i].get();
        if ((o->State & osDraw) && (o->State & side)) {
            bool done = false;
            // OnRenderObject can draw the object itself by setting done. Otherwise, including when
            // it only changed the object's look, the object draws itself.
            if (globe_->OnRenderObject)
                globe_->OnRenderObject(o, done);
            if (!done)
                o->Render();
        }
        // The elapsed time is checked every 255 objects, and once it passes PeriodicUpdateTime
        // milliseconds the surface is flushed so a long draw shows as it goes.
        if (i % 255 == 0 && globe_->PeriodicUpdateTime > 0 && globe_->Surface) {
            auto now = std::chrono::steady_clock::now();
            if (std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count() > globe_->PeriodicUpdateTime) {
                globe_->Surface->Flush();
                start = now;
            }
        }
    }
    // Titles come first from the global layer's presenters and then from this layer's own, each
    // given this layer.
    for (int i = 0; i < globe_->GlobalLayer().PresenterCount(); ++i)
        globe_->GlobalLayer().PresenterAt(i)->RenderTitles(*this);
    for (const auto& p : presenters_)
        p->RenderTitles(*this);
}

// Searches from the last object back, so where objects overlap the one added last wins; the
// longitude is normalized first.
TGlobeObject* TGlobeLayer::ObjectAtLL(std::int32_t longitude, std::int32_t latitude)
{
    TGlobePoint p{NormalizeLongitude(longitude), latitude, 0};
    for (auto it = objects_.rbegin(); it != objects_.rend(); ++it)
        if ((*it)->ContainsLL(p))
            return it->get();
    return nullptr;
}

// Nothing is found off the globe or in a layer that is not visible, and only objects flagged for
// drawing count. When the last selected object contains the point, the search starts just before
// it and wraps, so repeated clicks step through overlapping objects. With 5 objects and the
// selected one at index 3, the order is 2, 1, 0, 4, 3.
TGlobeObject* TGlobeLayer::ObjectAtXY(std::int32_t x, std::int32_t y)
{
    TGlobePoint p;
    if (!globe_->Model().XYToLL(x, y, p) || !IsVisible() || objects_.empty())
        return nullptr;
    const int n = ObjectCount();
    int start = n - 1;
    const auto& sel = globe_->Selection();
    if (!sel.empty())
        for (int i = 0; i < n; ++i)
            if (objects_[static_cast<std::size_t>(i)].get() == sel.back() && sel.back()->ContainsLL(p))
                start = (i - 1 + n) % n;
    for (int k = 0; k < n; ++k) {
        TGlobeObject* o = objects_[static_cast<std::size_t>((start - k + n) % n)].get();
        if ((o->State & osDraw) && o->ContainsLL(p))
            return o;
    }
    return nullptr;
}

// Titles must match exactly. With after set, only objects behind it are searched, and if after is
// not in the layer nothing is found.
TGlobeObject* TGlobeLayer::FindByTitle(const std::string& title, const TGlobeObject* after) const
{
    bool started = after == nullptr;
    for (const auto& o : objects_) {
        if (!started) {
            started = o.get() == after;
            continue;
        }
        if (o->Title == title)
            return o.get();
    }
    return nullptr;
}

// Returns the first object with that ID, or null.
TGlobeObject* TGlobeLayer::FindByID(std::int32_t id) const
{
    for (const auto& o : objects_)
        if (o->ID == id)
            return o.get();
    return nullptr;
}

} // namespace korval
