/*
 * Keeps one globe view's state: canvas size and PPI, a projection model holding origin, scale and
 * rotations, the layers with a separate global layer, the selection, and two point buffers used
 * for clipping. The scale setters (SetSize, SetScale, ViewRect, SetAltitude) cap the scale at
 * kMaxScale and update the view rectangle, altitude and ScaleChanged. Drawing helpers project
 * points into buf_ and clip them against the canvas before they reach Surface. A view can be saved
 * as bytes (an 80-bit extended scale followed by five 32-bit integers), and profiles load and save
 * the layer list.
 */
#include "globe/globe_core.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "globe/great_circle.h"

namespace korval {

namespace fs = std::filesystem;

namespace {
// Starting size of both point buffers; EnsureBuffer grows them when more points are needed.
constexpr std::size_t kBufferPoints = 65537;
// Upper bound on the scale that every scale setter applies.
constexpr double kMaxScale = 4.0;
// Links altitude and scale: altitude = width / scale / tan 50°, with tan 50° ≈ 1.19175.
const double kTan50 = std::tan(50.0 * PI / 180.0);

// Turns backslashes into slashes and appends one slash to a non-empty path, so "C:\maps" becomes
// "C:/maps/". An empty string stays empty.
std::string WithSlash(std::string s)
{
    std::replace(s.begin(), s.end(), '\\', '/');
    if (!s.empty() && s.back() != '/')
        s += '/';
    return s;
}

template <class T> std::unique_ptr<TGlobePersistent> Make(TGlobeLayer* layer) { return std::make_unique<T>(layer); }

// Days from 1970-01-01 in the proleptic Gregorian calendar. The year is counted from March so that
// leap days fall at its end. Trace for 1970-01-01: y becomes 1969, era 4, yoe 369, doy 306, doe
// 135080, and 584388 + 135080 − 719468 = 0.
long long DaysFromCivil(long long y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

// Inverse of DaysFromCivil that returns only the civil year. The final (m <= 2) adds one year back
// for January and February, which belong to the previous March-based year.
long long YearOfDays(long long z)
{
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return static_cast<long long>(yoe) + era * 400 + (m <= 2);
}
} // namespace

// Bytes 0–9 hold the scale as an 80-bit extended value, and bytes 12–31 hold the five integers in
// little-endian order. All other bytes stay zero, and so do the first ten when the scale is zero
// or not finite.
std::string GlobeViewToBytes(const TGlobeView& v)
{
    std::string b(GLOBE_VIEW_BYTES, '\0');
    // 80-bit extended: sign and 15-bit exponent (bias 16383) over a 64-bit mantissa whose top
    // bit is the integer bit.
    if (v.scale != 0 && std::isfinite(v.scale)) {
        int e = 0;
        // frexp gives m in [0.5, 1), so ldexp(m, 64) puts the leading bit at bit 63, the explicit
        // integer bit. The stored exponent is therefore e − 1. For scale 1.0: m = 0.5 and e = 1,
        // so mant = 0x8000000000000000 and se = 16383.
        const double m = std::frexp(std::fabs(v.scale), &e);
        const std::uint64_t mant = static_cast<std::uint64_t>(std::ldexp(m, 64));
        const std::uint16_t se = static_cast<std::uint16_t>((v.scale < 0 ? 0x8000 : 0) | (e - 1 + 16383));
        for (int i = 0; i < 8; ++i)
            b[std::size_t(i)] = static_cast<char>((mant >> (8 * i)) & 0xFF);
        b[8] = static_cast<char>(se & 0xFF);
        b[9] = static_cast<char>(se >> 8);
    }
    const std::int32_t ints[5] = {v.xOrigin, v.yOrigin, v.xRotation, v.yRotation, v.zRotation};
    for (int k = 0; k < 5; ++k)
        for (int i = 0; i < 4; ++i)
            b[std::size_t(12 + 4 * k + i)] = static_cast<char>((std::uint32_t(ints[k]) >> (8 * i)) & 0xFF);
    return b;
}

// Reads what GlobeViewToBytes writes, as mant × 2^(e − 16383 − 63). Bytes 10 and 11 are not read.
// The function rejects a wrong size, a set sign bit, an all-ones exponent, or a value that
// overflows a double; on failure v is left unchanged.
bool GlobeViewFromBytes(std::string_view b, TGlobeView& v)
{
    if (b.size() != GLOBE_VIEW_BYTES)
        return false;
    auto byte = [&](std::size_t i) { return std::uint64_t(std::uint8_t(b[i])); };
    std::uint64_t mant = 0;
    for (int i = 0; i < 8; ++i)
        mant |= byte(std::size_t(i)) << (8 * i);
    const std::uint16_t se = static_cast<std::uint16_t>(byte(8) | byte(9) << 8);
    const int e = se & 0x7FFF;
    double scale = (mant == 0 && e == 0) ? 0.0 : std::ldexp(static_cast<double>(mant), e - 16383 - 63);
    if ((se & 0x8000) || e == 0x7FFF || !std::isfinite(scale))
        return false;
    TGlobeView r;
    r.scale = scale;
    std::int32_t* ints[5] = {&r.xOrigin, &r.yOrigin, &r.xRotation, &r.yRotation, &r.zRotation};
    for (int k = 0; k < 5; ++k) {
        std::uint32_t u = 0;
        for (int i = 0; i < 4; ++i)
            u |= std::uint32_t(byte(std::size_t(12 + 4 * k + i))) << (8 * i);
        *ints[k] = static_cast<std::int32_t>(u);
    }
    v = r;
    return true;
}

// Registers the eight persistent classes; a second registration of any name throws. The global
// layer must exist before ClearLayers, which fills it with the three global presenters.
TGlobeCore::TGlobeCore() : buf_(kBufferPoints), buf2_(kBufferPoints)
{
    RegisterGlobeClass("TGlobePen", Make<TGlobePen>);
    RegisterGlobeClass("TGlobeBrush", Make<TGlobeBrush>);
    RegisterGlobeClass("TGlobeFont", Make<TGlobeFont>);
    RegisterGlobeClass("TPointPresenter", Make<TPointPresenter>);
    RegisterGlobeClass("TPolygonPresenter", Make<TPolygonPresenter>);
    RegisterGlobeClass("TPolylinePresenter", Make<TPolylinePresenter>);
    RegisterGlobeClass("TGeoDataObject", Make<TGeoDataObject>);
    RegisterGlobeClass("TBitmapObject", Make<TBitmapObject>);
    globalLayer_ = std::make_unique<TGlobeLayer>(this);
    globalLayer_->Name = "GlobalLayer";
    model_ = std::make_unique<TSphericalPrj>(*this);
    ClearLayers();
}

// destroying_ is set first so that SetSelectedObject and ForgetObject skip the OnDeSelected and
// OnObjectFree callbacks while layers are torn down.
TGlobeCore::~TGlobeCore()
{
    destroying_ = true;
    selection_.clear();
    layers_.clear();
    globalLayer_.reset();
}

// A negative index is ignored; a large one grows the buffers first.
void TGlobeCore::SetBufferPoint(int index, TScreenPoint p)
{
    if (index < 0)
        return;
    EnsureBuffer(static_cast<std::size_t>(index) + 1);
    buf_[static_cast<std::size_t>(index)] = p;
}

// Growth is at least half the current size, so repeated small requests do not reallocate each
// time. For example, asking for 70000 points from 65537 gives 98305. buf2_ is kept the same size
// so that Clip can swap the two buffers.
void TGlobeCore::EnsureBuffer(std::size_t count)
{
    if (buf_.size() < count) {
        buf_.resize(std::max(count, buf_.size() + buf_.size() / 2));
        buf2_.resize(buf_.size());
    }
}

// The visible area in globe units is the canvas size divided by the scale; it is empty while the
// scale is not positive.
void TGlobeCore::UpdateViewRect()
{
    double s = Scale();
    viewRect_ = s > 0 ? TGlobeRect{0, 0, RoundGU(width_ / s), RoundGU(height_ / s)} : TGlobeRect{};
}

// The origin and the scale are multiplied by the ratio of the new diagonal to the old, so the same
// part of the map fills the resized canvas. Going from 800×600 to 1600×1200 doubles both. Sizes or
// PPI that are not positive are ignored.
void TGlobeCore::SetSize(int width, int height, int ppi)
{
    if (width <= 0 || height <= 0 || ppi <= 0)
        return;
    const double r = std::hypot(double(width), double(height)) / std::hypot(double(width_), double(height_));
    width_ = width;
    height_ = height;
    canvasPPI_ = ppi;
    model_->XOrigin = static_cast<std::int32_t>(std::lround(model_->XOrigin * r));
    model_->YOrigin = static_cast<std::int32_t>(std::lround(model_->YOrigin * r));
    double s = std::min(Scale() * r, kMaxScale);
    const double big = std::max(width, height);
    // Keeps the canvas's largest side in globe units within int32. For example, 1000 px at a scale
    // of 1e-7 would be 1e10 units, so the scale becomes 1000 / 2147483647 ≈ 4.66e-7.
    if (s > 0 && big / s > 2147483647.0)
        s = big / 2147483647.0;
    if (s != Scale()) {
        ScaleChanged = true;
        model_->SetScaleFactor(s);
    }
    UpdateViewRect();
    RedrawGlobe();
}

// A null model means spherical. When the model type changes, the globe point under the canvas
// centre is read through the old model before the swap and centred again through the new one.
// Every object of every layer is marked Changed.
void TGlobeCore::SetProjectionModel(std::unique_ptr<TPrjModel> model)
{
    if (!model)
        model = std::make_unique<TSphericalPrj>(*this);
    TGlobePoint centre;
    const TPrjModel &next = *model, &current = *model_;
    // typeid of a reference compares the models' dynamic types.
    const bool differs = typeid(next) != typeid(current);
    const bool onMap = differs && ScreenToGlobe(width_ / 2, height_ / 2, centre);
    model_ = std::move(model);
    // Any model of none of the three known types gives gpUnknown.
    if (dynamic_cast<TMercatorPrj*>(model_.get()))
        projection_ = gpMercator;
    else if (dynamic_cast<TCartesianPrj*>(model_.get()))
        projection_ = gpCartesian;
    else if (dynamic_cast<TSphericalPrj*>(model_.get()))
        projection_ = gpSpherical;
    else
        projection_ = gpUnknown;
    for (const auto& l : layers_)
        for (int i = 0; i < l->ObjectCount(); ++i)
            l->Object(i)->Changed();
    ScaleChanged = true;
    UpdateViewRect();
    if (onMap)
        CentreOnLL(centre.iLongX, centre.iLatY);
    RedrawGlobe();
}

void TGlobeCore::SetProjection(TGlobeProjection p)
{
    switch (p) {
    case gpCartesian: SetProjectionModel(std::make_unique<TCartesianPrj>(*this)); break;
    case gpMercator: SetProjectionModel(std::make_unique<TMercatorPrj>(*this)); break;
    default: SetProjectionModel(std::make_unique<TSphericalPrj>(*this)); break;
    }
}

// A negative or NaN scale (NaN fails s == s) is ignored. Zero fits the model's extent: the origin
// moves to the canvas centre and the scale becomes the smaller of width/extent width and
// height/extent height.
void TGlobeCore::SetScale(double s)
{
    if (s < 0 || !(s == s))
        return;
    if (s == 0) {
        model_->XOrigin = width_ / 2;
        model_->YOrigin = height_ / 2;
        double ew = std::fabs(double(model_->ExtentRight) - model_->ExtentLeft);
        double eh = std::fabs(double(model_->ExtentBottom) - model_->ExtentTop);
        s = std::min(ew > 0 ? width_ / ew : kMaxScale, eh > 0 ? height_ / eh : kMaxScale);
    }
    s = std::min(s, kMaxScale);
    const double big = std::max(width_, height_);
    if (s > 0 && big / s > 2147483647.0)
        s = big / 2147483647.0;
    const double old = Scale();
    if (s != old) {
        // Zooming keeps the canvas centre fixed by scaling the origin's offset from it. For
        // example, with width 800, XOrigin 500, old scale 1 and new scale 2, the origin becomes
        // (500 − 400) × 2 + 400 = 600.
        if (old > 0) {
            model_->XOrigin = static_cast<std::int32_t>(std::lround((model_->XOrigin - width_ / 2) / old * s)) + width_ / 2;
            model_->YOrigin = static_cast<std::int32_t>(std::lround((model_->YOrigin - height_ / 2) / old * s)) + height_ / 2;
        }
        altitude_ = RoundGU(width_ / s / kTan50);
        model_->SetScaleFactor(s);
        UpdateViewRect();
        ScaleChanged = true;
        RedrawGlobe();
        if (OnZoomed)
            OnZoomed();
    }
}

// Scales so that r fits the canvas and moves the origin so that r's centre lands at the canvas
// centre; a zero-sized r fits the whole extent instead. On an 800×600 canvas, r = (0, 0, 1600,
// 1200) gives scale 0.5. The int32 cap is applied after the origin has been computed, and the
// globe is redrawn even when the scale does not change.
void TGlobeCore::ViewRect(const TGlobeRect& r)
{
    if (r.width == 0 || r.height == 0) {
        SetScale(0);
        return;
    }
    const double old = Scale();
    double s = std::min(double(width_) / r.width, double(height_) / r.height);
    s = std::min(s, kMaxScale);
    if (old > 0) {
        model_->XOrigin = static_cast<std::int32_t>(std::lround((model_->XOrigin / old - (r.left + r.width / 2.0)) * s)) + width_ / 2;
        model_->YOrigin = static_cast<std::int32_t>(std::lround((model_->YOrigin / old - (r.top + r.height / 2.0)) * s)) + height_ / 2;
    }
    const double big = std::max(width_, height_);
    if (s > 0 && big / s > 2147483647.0)
        s = big / 2147483647.0;
    if (s != old) {
        altitude_ = RoundGU(width_ / s / kTan50);
        model_->SetScaleFactor(s);
        UpdateViewRect();
        ScaleChanged = true;
        if (OnZoomed)
            OnZoomed();
    }
    RedrawGlobe();
}

// dx and dy are in globe units; they are converted to pixels by the scale and move the origin the
// opposite way.
void TGlobeCore::ScrollBy(std::int32_t dx, std::int32_t dy)
{
    if (dx != 0 || dy != 0) {
        model_->XOrigin -= static_cast<std::int32_t>(std::lround(dx * Scale()));
        model_->YOrigin -= static_cast<std::int32_t>(std::lround(dy * Scale()));
        if (OnPanned)
            OnPanned();
    }
    RedrawGlobe();
}

void TGlobeCore::SetViewCentre(TScreenPoint p)
{
    if (p.x != model_->XOrigin || p.y != model_->YOrigin) {
        model_->XOrigin = p.x;
        model_->YOrigin = p.y;
        if (OnPanned)
            OnPanned();
    }
    RedrawGlobe();
}

// The scroll range is the model's extent widened by one page on each side, with each end limited
// to 2^30 − 1. pos is derived from the origin's pixel offset from the canvas centre.
void TGlobeCore::ScrollInfo(bool horizontal, std::int32_t& min, std::int32_t& max, std::int32_t& page,
                            std::int32_t& pos) const
{
    const double s = Scale();
    page = horizontal ? viewRect_.width : viewRect_.height;
    const std::int64_t lo = horizontal ? model_->ExtentLeft : model_->ExtentTop;
    const std::int64_t hi = horizontal ? model_->ExtentRight : model_->ExtentBottom;
    min = -static_cast<std::int32_t>(std::min<std::int64_t>(1073741823, std::llabs(lo - page)));
    max = static_cast<std::int32_t>(std::min<std::int64_t>(1073741823, std::llabs(hi + page)));
    const std::int32_t origin = horizontal ? model_->XOrigin : model_->YOrigin;
    const int half = horizontal ? width_ / 2 : height_ / 2;
    pos = -(page / 2) - (s > 0 ? RoundGU((origin - half) / s) : 0);
}

// Inverts the altitude formula. A width of 1000 and an altitude of 1000000 give a scale of 1000 /
// (1.19175 × 1e6) ≈ 8.39e-4. The requested altitude is stored after SetScale, which sets altitude_
// from the capped, rounded scale.
void TGlobeCore::SetAltitude(std::int32_t a)
{
    if (a == 0) {
        SetScale(0);
        return;
    }
    SetScale(width_ / (kTan50 * a));
    altitude_ = a;
}

TGlobeView TGlobeCore::SaveView() const
{
    return {Scale(), model_->XOrigin, model_->YOrigin, model_->XRotation(), model_->YRotation(), model_->ZRotation()};
}

// The scale goes first because SetScale moves the origin, and the saved origin is set last so that
// it wins.
void TGlobeCore::RestoreView(const TGlobeView& v)
{
    SetScale(v.scale);
    model_->SetIntegerProperty(ppXRotation, v.xRotation);
    model_->SetIntegerProperty(ppYRotation, v.yRotation);
    model_->SetIntegerProperty(ppZRotation, v.zRotation);
    SetViewCentre({v.xOrigin, v.yOrigin});
}

// A point off the globe gives (GU_180, GU_180) and false.
bool TGlobeCore::ScreenToGlobe(std::int32_t x, std::int32_t y, TGlobePoint& p)
{
    if (model_->XYToLL(x, y, p))
        return true;
    p = MakeGlobePoint(GU_180, GU_180);
    return false;
}

// First moves the origin to the canvas centre. If the centre does not fall on the globe, nothing
// is rotated, but the origin change stays.
void TGlobeCore::CentreOnLL(std::int32_t longitude, std::int32_t latitude)
{
    model_->XOrigin = width_ / 2;
    model_->YOrigin = height_ / 2;
    TGlobePoint c;
    if (!model_->XYToLL(width_ / 2, height_ / 2, c))
        return;
    // The X rotation is shifted by the latitude difference between the point now under the centre
    // and the wanted latitude.
    model_->SetIntegerProperty(ppXRotation, static_cast<std::int32_t>(std::int64_t(model_->XRotation()) - (std::int64_t(c.iLatY) - latitude)));
    // The latitude first: at a pole the centre has no longitude of its own, so the longitude is
    // read again once the centre has left it.
    if (!model_->XYToLL(width_ / 2, height_ / 2, c))
        return;
    model_->SetIntegerProperty(ppYRotation, NormalizeLongitude(std::int64_t(model_->YRotation()) +
                                                               NormalizeLongitude(std::int64_t(longitude) - c.iLongX)));
    ScaleChanged = true;
    RedrawGlobe();
}

namespace {
// Bit 2 selects degrees, bit 3 minutes and bit 4 seconds; otherwise raw globe units. Bits 0–1
// select the axis: 0 is Z, 1 is Y, and 2 or 3 is X. For example, index 5 means the Y rotation in
// degrees.
std::int64_t RotationUnits(int index)
{
    if (index & 4)
        return GU_DEGREE;
    if (index & 8)
        return GU_MINUTE;
    if (index & 16)
        return GU_SECOND;
    return 1;
}
int RotationProperty(int index)
{
    switch (index & 3) {
    case 0: return ppZRotation;
    case 1: return ppYRotation;
    default: return ppXRotation;
    }
}
} // namespace

void TGlobeCore::SetRotation(int index, std::int32_t value)
{
    // The value is clamped to [−GU_180, GU_180 − 1] before it is normalised, so a large count of
    // degrees never wraps around.
    std::int64_t v = std::int64_t(value) * RotationUnits(index);
    model_->SetIntegerProperty(RotationProperty(index), NormalizeLongitude(std::clamp<std::int64_t>(v, -GU_180, GU_180 - 1)));
    ScaleChanged = true;
    RedrawGlobe();
}

std::int32_t TGlobeCore::GetRotation(int index) const
{
    int p = RotationProperty(index);
    std::int32_t v = p == ppXRotation ? model_->XRotation() : p == ppYRotation ? model_->YRotation() : model_->ZRotation();
    // Integer division truncates toward zero, so a rotation between two whole units reads back as
    // the smaller magnitude.
    return static_cast<std::int32_t>(v / RotationUnits(index));
}

std::int32_t TGlobeCore::UnitToGlobeUnits(TGlobeUnits unit, double value) const
{
    // A pixel length becomes globe units through the scale, or 0 while the scale is not positive.
    if (unit == TGlobeUnits::Pixel)
        return Scale() > 0 ? RoundGU(value / Scale()) : 0;
    return ::korval::UnitToGlobeUnits(unit, value);
}

long double TGlobeCore::GlobeUnitsToUnit(double value, TGlobeUnits unit) const
{
    if (unit == TGlobeUnits::Pixel)
        return value * Scale();
    return ::korval::GlobeUnitsToUnit(value, unit);
}

// Pixel sizes are converted from screen PPI to canvas PPI. For size 10 at canvas 600 and screen 96
// PPI: 62.5, rounded to 63. Other units go through globe units times the scale, clamped to ±1e6.
int TGlobeCore::SizeToPixels(double size, TGlobeUnits unit) const
{
    if (unit == TGlobeUnits::Pixel)
        return ScreenPPI > 0 ? static_cast<int>(std::lround(size * canvasPPI_ / ScreenPPI)) : static_cast<int>(size);
    return static_cast<int>(std::clamp<long double>(std::round(::korval::UnitToGlobeUnits(unit, size) * Scale()), -1e6L, 1e6L));
}

// New layers are appended last, so they paint on top and are searched first by ObjectAtLL and
// ObjectAtXY.
TGlobeLayer* TGlobeCore::AddLayer()
{
    layers_.push_back(std::make_unique<TGlobeLayer>(this));
    LayersModified = true;
    RedrawGlobe();
    return layers_.back().get();
}

TGlobeLayer& TGlobeCore::GetLayer(int index)
{
    if (index < 0 || index >= LayerCount())
        throw EGlobeException(GlobeFormat("TGlobe3.GetLayer: Bad layer index %d", index));
    return *layers_[static_cast<std::size_t>(index)];
}

// A pointer not in the list is ignored; the layer's objects are cleared before it is destroyed.
void TGlobeCore::RemoveLayer(TGlobeLayer* layer)
{
    auto it = std::find_if(layers_.begin(), layers_.end(), [&](const auto& l) { return l.get() == layer; });
    if (it == layers_.end())
        return;
    (*it)->ClearObjects();
    layers_.erase(it);
    LayersModified = true;
    RedrawGlobe();
}

// Drops the selection and the profile, empties the layers from the back, then refills the global
// layer with point, polyline and polygon presenters numbered −1, −2 and −3.
void TGlobeCore::ClearLayers()
{
    SetSelectedObject(nullptr);
    profile_.reset();
    while (!layers_.empty()) {
        layers_.back()->ClearObjects();
        layers_.pop_back();
    }
    globalLayer_->ClearObjects();
    auto add = [&](std::unique_ptr<TGlobePresenter> p, std::int16_t id, const char* name) {
        TGlobePresenter* pr = globalLayer_->AddPresenter(std::move(p));
        pr->Name_FeatureID(id, name);
    };
    add(std::make_unique<TPointPresenter>(globalLayer_.get()), -1, "GlobalPointPresenter");
    add(std::make_unique<TPolylinePresenter>(globalLayer_.get()), -2, "GlobalPolylinePresenter");
    add(std::make_unique<TPolygonPresenter>(globalLayer_.get()), -3, "GlobalPolygonPresenter");
    LayersModified = true;
    RedrawGlobe();
}

// Searches from the top layer down and, unlike ObjectAtXY, does not skip disabled or hidden
// layers.
TGlobeObject* TGlobeCore::ObjectAtLL(std::int32_t longitude, std::int32_t latitude)
{
    for (int i = LayerCount() - 1; i >= 0; --i)
        if (TGlobeObject* o = layers_[static_cast<std::size_t>(i)]->ObjectAtLL(longitude, latitude))
            return o;
    return nullptr;
}

TGlobeObject* TGlobeCore::ObjectAtXY(std::int32_t x, std::int32_t y)
{
    for (int i = LayerCount() - 1; i >= 0; --i) {
        TGlobeLayer& l = *layers_[static_cast<std::size_t>(i)];
        if (l.Enabled && l.Visible)
            if (TGlobeObject* o = l.ObjectAtXY(x, y))
                return o;
    }
    return nullptr;
}

// Throws on a name already registered. classOrder_ is rebuilt from classes_ after each
// registration, so it follows that container's iteration order.
void TGlobeCore::RegisterGlobeClass(const std::string& name, Factory factory)
{
    if (classes_.count(name))
        throw EGlobeException(GlobeFormat("TGlobe3.RegisterGlobeClass: Class %s already registered", name.c_str()));
    classes_[name] = std::move(factory);
    classOrder_.clear();
    for (const auto& [n, f] : classes_)
        classOrder_.push_back(n);
}

const TGlobeCore::Factory* TGlobeCore::FindClass(const std::string& name) const
{
    auto it = classes_.find(name);
    return it == classes_.end() ? nullptr : &it->second;
}

std::string TGlobeCore::ProfileName() const { return profile_ ? profile_->FileName() : std::string(); }

// Does nothing when the name is already loaded, or when it is empty and no profile is loaded;
// otherwise all layers are cleared first. With layerErrors null, read errors are thrown; otherwise
// they are collected and loading continues.
void TGlobeCore::SetProfileName(const std::string& name, std::vector<std::string>* layerErrors)
{
    if (name == ProfileName() && (profile_ || name.empty()))
        return;
    ClearLayers();
    if (name.empty())
        return;
    fs::path path(name);
    std::string folder = path.has_parent_path() ? WithSlash(path.parent_path().string()) : WithSlash(fs::current_path().string());
    try {
        profile_ = std::make_unique<TGlobeProfile>(folder + path.filename().string());
    } catch (const EGlobeException& e) {
        // A profile that cannot be read loads no layers.
        if (!layerErrors)
            throw;
        layerErrors->push_back(e.what());
        return;
    }
    std::string dir = profile_->ReadString("Global Settings", "DataDirectory", DataDirectory);
    std::replace(dir.begin(), dir.end(), '\\', '/');
    // An empty or relative data directory is taken from the profile's folder.
    if (dir.empty() || fs::path(dir).is_relative())
        dir = folder + dir;
    DataDirectory = WithSlash(dir);
    // Layers are listed under keys "0", "1", … and reading stops at the first empty entry. An
    // entry containing a slash is used as is when absolute and taken from the profile folder when
    // relative; a bare file name is taken from DataDirectory.
    for (int i = 0; i < 32768; ++i) {
        std::string entry = profile_->ReadString("LayerList", std::to_string(i), "");
        if (entry.empty())
            break;
        std::replace(entry.begin(), entry.end(), '\\', '/');
        std::string file = entry.find('/') != std::string::npos ? (fs::path(entry).is_absolute() ? entry : folder + entry)
                                                                : DataDirectory + entry;
        // The layer is added before it is read, so one that fails stays in the list, hidden and
        // disabled, with its LoadError set.
        TGlobeLayer* layer = AddLayer();
        try {
            layer->ReadLayerSettings(file);
        } catch (const EGlobeException& e) {
            if (!layerErrors)
                throw;
            layer->ClearObjects();
            layer->LoadError = e.what();
            layer->Visible = layer->Enabled = false;
            layerErrors->push_back(e.what());
        }
    }
}

// Layers without a Filename are skipped and the remaining keys are numbered without gaps. Each
// layer's path is written relative to the profile folder when fs::relative succeeds and in full
// otherwise. The method throws when the profile cannot be saved.
void TGlobeCore::SaveProfile(const std::string& name)
{
    fs::path path(name);
    std::string folder = path.has_parent_path() ? WithSlash(path.parent_path().string()) : WithSlash(fs::current_path().string());
    std::string file = folder + path.filename().string();
    if (!profile_ || profile_->FileName() != file)
        profile_ = std::make_unique<TGlobeProfile>(file);
    profile_->WriteString("Global Settings", "DataDirectory", DataDirectory);
    profile_->EraseSection("LayerList");
    int n = 0;
    for (const auto& l : layers_) {
        if (l->Filename.empty())
            continue;
        l->WriteLayerSettings();
        std::error_code ec;
        std::string rel = fs::relative(fs::path(l->FilePath + l->Filename), fs::path(folder), ec).string();
        profile_->WriteString("LayerList", std::to_string(n++), ec || rel.empty() ? l->FilePath + l->Filename : rel);
    }
    if (!profile_->Save())
        throw EGlobeException(GlobeFormat("SaveProfile: Cannot write %s", file.c_str()));
}

// Single selection. Selecting the last selected object again does nothing. OnDeSelected receives
// the last object before the osSelected flags of all selected objects are cleared.
void TGlobeCore::SetSelectedObject(TGlobeObject* object)
{
    if (!selection_.empty() && selection_.back() == object)
        return;
    if (selection_.empty() && !object)
        return;
    if (!selection_.empty() && !destroying_ && OnDeSelected)
        OnDeSelected(selection_.back());
    for (auto it = selection_.rbegin(); it != selection_.rend(); ++it)
        (*it)->State &= ~osSelected;
    selection_.clear();
    if (object) {
        object->State |= osSelected;
        selection_.push_back(object);
        if (OnSelected)
            OnSelected(object);
    }
    RedrawGlobe();
}

// Adds an object to, or removes it from, a multiple selection; a null object, or one already in
// the wanted state, changes nothing.
void TGlobeCore::SetObjectSelected(TGlobeObject* object, bool selected)
{
    if (!object || object->Selected() == selected)
        return;
    if (selected) {
        object->State |= osSelected;
        selection_.push_back(object);
    } else {
        object->State &= ~osSelected;
        selection_.erase(std::remove(selection_.begin(), selection_.end(), object), selection_.end());
    }
    if (OnObjectSelect)
        OnObjectSelect(object);
    RedrawGlobe();
}

void TGlobeCore::ForgetObject(TGlobeObject* object)
{
    selection_.erase(std::remove(selection_.begin(), selection_.end(), object), selection_.end());
    if (!destroying_ && OnObjectFree)
        OnObjectFree(object);
}

void TGlobeCore::RedrawGlobe()
{
    ReRender = true;
    if (OnInvalidate)
        OnInvalidate();
}

// Returns true when the OnProgress handler asks to abort.
bool TGlobeCore::DoProgress(int type, const std::string& text)
{
    bool abort = false;
    if (OnProgress)
        OnProgress(type, text, abort);
    return abort;
}

void TGlobeCore::PaintGrid()
{
    if (!Surface)
        return;
    // On the far side of a transparent globe the grid is drawn with the transparent pen;
    // OnPaintGraticule, when set, replaces the model's own graticule.
    Surface->SetPen(DrawingFarSide ? TransparentPen : GridPen);
    Surface->SetBrush({0, bsClear});
    if (OnPaintGraticule)
        OnPaintGraticule();
    else
        model_->PaintGraticule();
}

// Paint order: non-animated layers are updated, then (for a transparent globe) rendered once as
// the far side with the grid, then the grid when behind, the layers again, and the grid when in
// front. Animated layers are left to RenderAnimated.
void TGlobeCore::RenderLayers()
{
    // A layer whose file cannot be read is switched off: the paint goes on without it.
    auto safely = [&](TGlobeLayer& l, auto&& work) {
        try {
            work(l);
        } catch (const EGlobeException& e) {
            l.LoadError = e.what();
            l.Visible = l.Enabled = false;
        }
    };
    for (const auto& l : layers_)
        if (!l->Animated)
            safely(*l, [](TGlobeLayer& x) { x.UpdateObjects(); });
    if (TransparentGlobe) {
        DrawingFarSide = true;
        for (const auto& l : layers_)
            if (!l->Animated)
                safely(*l, [](TGlobeLayer& x) { x.Render(); });
        if (DrawGrid != dgNone)
            PaintGrid();
        DrawingFarSide = false;
    }
    if (DrawGrid == dgBehind)
        PaintGrid();
    for (const auto& l : layers_)
        if (!l->Animated)
            safely(*l, [](TGlobeLayer& x) { x.Render(); });
    if (DrawGrid == dgInFront)
        PaintGrid();
}

void TGlobeCore::Render(bool printing)
{
    if (!Surface)
        return;
    // Printing skips the background fill and the globe surface, so only layers, grid and OnRender
    // are drawn.
    if (!printing) {
        Surface->Fill(Color);
        if (!TransparentGlobe)
            model_->PaintSurface();
    }
    RenderLayers();
    if (OnRender && !(printing && PrintAborted))
        OnRender();
    ReRender = false;
    ScaleChanged = false;
}

void TGlobeCore::RenderAnimated()
{
    for (const auto& l : layers_)
        if (l->Animated) {
            try {
                l->UpdateObjects();
                l->Render();
            } catch (const EGlobeException& e) {
                l->LoadError = e.what();
                l->Visible = l->Enabled = false;
            }
        }
}

// Clips buf_ in four passes, one per canvas edge: top, right, bottom, left. Each pass keeps inside
// points and adds a crossing where an edge is passed. Points at exactly x = width or y = height
// count as inside, and crossings with the top and left edges are placed at −1. The result is left
// in buf_ and its count returned; a pass needs room for up to 2n + 2 points.
int TGlobeCore::Clip(int count, bool closed)
{
    const std::int64_t w = width_, h = height_;
    struct Pass {
        bool vertical;
        std::int64_t bound;
        bool (*outside)(const TScreenPoint&, std::int64_t, std::int64_t);
    };
    const Pass passes[4] = {
        {false, -1, [](const TScreenPoint& p, std::int64_t, std::int64_t) { return p.y < 0; }},
        {true, w, [](const TScreenPoint& p, std::int64_t w_, std::int64_t) { return p.x > w_; }},
        {false, h, [](const TScreenPoint& p, std::int64_t, std::int64_t h_) { return p.y > h_; }},
        {true, -1, [](const TScreenPoint& p, std::int64_t, std::int64_t) { return p.x < 0; }},
    };
    // Computes a × b / c in long double with rounding, so large coordinates do not overflow; c = 0
    // gives 0.
    auto mulDiv = [](std::int64_t a, std::int64_t b, std::int64_t c) -> std::int64_t {
        if (c == 0)
            return 0;
        long double r = static_cast<long double>(a) * b / c;
        return static_cast<std::int64_t>(std::llround(r));
    };
    int n = count;
    for (const Pass& pass : passes) {
        if (n <= 1)
            break;
        EnsureBuffer(static_cast<std::size_t>(2 * n + 2));
        buf2_.resize(buf_.size());
        int out = 0;
        // Crossing with a vertical edge at x = 800 from a = (900, 100) to b = (700, 300): y = 300
        // + (800 − 700) × (100 − 300) / (900 − 700) = 200.
        auto cross = [&](const TScreenPoint& a, const TScreenPoint& b) {
            TScreenPoint c;
            if (pass.vertical) {
                c.x = static_cast<std::int32_t>(pass.bound);
                c.y = static_cast<std::int32_t>(b.y + mulDiv(pass.bound - b.x, std::int64_t(a.y) - b.y, std::int64_t(a.x) - b.x));
            } else {
                c.y = static_cast<std::int32_t>(pass.bound);
                c.x = static_cast<std::int32_t>(b.x + mulDiv(pass.bound - b.y, std::int64_t(a.x) - b.x, std::int64_t(a.y) - b.y));
            }
            buf2_[static_cast<std::size_t>(out++)] = c;
        };
        // A polygon wraps from its last point to its first. A polyline starts at index 1 and keeps
        // its first point only when that point is inside.
        int start = closed ? 0 : 1;
        if (!closed && !pass.outside(buf_[0], w, h))
            buf2_[static_cast<std::size_t>(out++)] = buf_[0];
        for (int i = start; i < n; ++i) {
            const TScreenPoint& prev = buf_[static_cast<std::size_t>(i == 0 ? n - 1 : i - 1)];
            const TScreenPoint& cur = buf_[static_cast<std::size_t>(i)];
            bool po = pass.outside(prev, w, h), co = pass.outside(cur, w, h);
            if (!co) {
                if (po)
                    cross(prev, cur);
                buf2_[static_cast<std::size_t>(out++)] = cur;
            } else if (!po) {
                cross(prev, cur);
            }
        }
        std::swap(buf_, buf2_);
        n = out;
    }
    return n;
}

void TGlobeCore::PolylineClipped(int count)
{
    int n = Clip(count, false);
    if (n >= 2 && Surface)
        Surface->Polyline(buf_.data(), n);
}

void TGlobeCore::PolygonClipped(int count)
{
    int n = Clip(count, true);
    if (n >= 2 && Surface)
        Surface->Polygon(buf_.data(), n);
}

void TGlobeCore::DrawLineLL(const TGlobePoint& from, const TGlobePoint& to)
{
    TScreenPoint a, b;
    if (Surface && model_->Project(from, a) && model_->Project(to, b)) {
        EnsureBuffer(2);
        buf_[0] = a;
        buf_[1] = b;
        PolylineClipped(2);
    }
}

// Points split into runs at any point that fails to project. On a flat projection a run also
// splits where the longitude relative to the central meridian jumps by more than 180°, as from
// 179° to −179°: the run so far is drawn and the jumping point begins the next one.
void TGlobeCore::DrawPolylineLL(const std::vector<TVector>& vectors)
{
    if (!Surface)
        return;
    EnsureBuffer(vectors.size() + 1);
    int n = 0;
    std::int32_t lastRel = 0;
    const bool flat = !model_->IsSpherical();
    for (const TVector& v : vectors) {
        TGlobePoint p = UnitVectorToPoint(v);
        std::int32_t rel = NormalizeLongitude(std::int64_t(p.iLongX) - model_->CentralMeridian());
        bool jump = flat && n > 0 && std::llabs(std::int64_t(rel) - lastRel) > GU_180;
        if (jump || !model_->PointLLToXY(p, n)) {
            if (n > 1)
                PolylineClipped(n);
            n = 0;
            if (!jump || !model_->PointLLToXY(p, n)) {
                lastRel = rel;
                continue;
            }
        }
        lastRel = rel;
        ++n;
    }
    if (n > 1)
        PolylineClipped(n);
}

// An empty path in mode 0 means the two points are less than a degree apart, so a straight line is
// drawn instead.
void TGlobeCore::DrawGreatCircle(const TGlobePoint& from, const TGlobePoint& to, int mode)
{
    const std::vector<TVector> pts = GreatCirclePath(from, to, mode);
    if (!pts.empty())
        DrawPolylineLL(pts);
    else if (mode == 0) // less than a degree: a straight line
        DrawLineLL(from, to);
}

// Vertex counts outside 3–360 become 36. The first point lies radius north of the centre and is
// folded over the pole when it passes 90°: centre latitude 80° with radius 20° gives latitude 80°
// on the opposite meridian. It is rotated about the centre's axis for vertices + 1 steps, so the
// last point closes the ring.
void TGlobeCore::DrawCircle(const TGlobePoint& centre, std::int32_t radius, int vertices)
{
    if (vertices < 3 || vertices > 360)
        vertices = 36;
    const TVector axis = PointToUnitVector(centre);
    std::int64_t lat = std::int64_t(centre.iLatY) + radius;
    std::int64_t lon = centre.iLongX;
    if (lat > GU_90) { // over the pole: the same point seen from the other side
        lat = GU_180 - lat;
        lon += GU_180;
    }
    const TVector first = PointToUnitVector(MakeGlobePoint(lon, static_cast<std::int32_t>(lat)));
    std::vector<TVector> pts;
    for (int i = 0; i <= vertices; ++i)
        pts.push_back(RotateVector(first, axis, 2 * PI * i / vertices));
    DrawPolylineLL(pts);
}

void TGlobeCore::DrawTextLL(std::int32_t longitude, std::int32_t latitude, TGlobeUnits unit, const std::string& text,
                            const TFontSpec& font, double fontSize)
{
    TScreenPoint s;
    if (!Surface || !model_->Project(MakeGlobePoint(longitude, latitude), s))
        return;
    // Text is skipped when its height in pixels falls below MinTextHeight.
    int h = unit == TGlobeUnits::Pixel ? SizeToPixels(fontSize, unit)
                                       : static_cast<int>(std::lround(::korval::UnitToGlobeUnits(unit, fontSize) * Scale()));
    if (h < MinTextHeight)
        return;
    TFontSpec f = font;
    f.pixelHeight = h;
    Surface->SetFont(f);
    Surface->Text(s.x, s.y, text, 0);
}

// The whole part of dateTime minus 25569 is the day count used by YearOfDays and DaysFromCivil.
// The declination follows the cosine of the days since the previous 21 December; on that day the
// sun's latitude comes out near −23.4°. The time of day is counted in quarter-minutes: at noon m =
// 0 and the sun is on longitude 0, and at midnight it is at 180°.
void TGlobeCore::DrawDayNight(std::uint32_t night, std::uint32_t twilight, TGlobePoint& sun, int step, double dateTime)
{
    const long long day = static_cast<long long>(std::trunc(dateTime));
    const long long year = YearOfDays(day - 25569);
    const long long dec21 = DaysFromCivil(year - 1, 12, 21) + 25569;
    const long double days = static_cast<long double>(day - dec21);
    const long double decl = std::atan(std::cos(days * 2 * PI / 365.24225L) * 0.4333823L) * 180 / PI;
    const long long q = std::llround(std::llround((dateTime - std::floor(dateTime)) * 86400) * 0.25);
    const long long m = (q % 21600) - 10800;
    sun = {NormalizeLongitude(-m * GU_MINUTE), static_cast<std::int32_t>(-std::llround(decl * GU_DEGREE)), 0};
    if (!Surface)
        return;
    const TPoint3D sv = PointToVector(sun);
    const long double f = 6.4641819837882966e-09L;
    const long double sx = sv.x * f, sy = sv.y * f, sz = sv.z * f;
    step = std::max(step, 1);
    // Each sample is 0 off the globe, 1 for day (positive dot product with the sun), 2 for night
    // (below −6.48e7) and 3 for twilight in between. Only states 2 and 3 are painted.
    auto state = [&](int x, int y) {
        TGlobePoint p;
        if (!model_->XYToLL(x, y, p))
            return 0;
        TPoint3D v = PointToVector(p);
        long double d = v.x * sx + v.y * sy + v.z * sz;
        return d > 0 ? 1 : d < -6.48e7L ? 2 : 3;
    };
    auto paint = [&](int x, int y, int st) {
        if (st == 2)
            Surface->SetPixel(x, y, night);
        else if (st == 3)
            Surface->SetPixel(x, y, twilight);
    };
    // Rows are spaced step pixels apart, and odd rows start half a step in. Samples are taken 16
    // steps apart; the points between two samples are tested one by one only when the two samples
    // differ. Between two equal night or twilight samples the points are painted without tests,
    // and between two equal day or off-globe samples they are skipped.
    int row = 0;
    for (int y = 0; y < height_; y += step, ++row) {
        const int x0 = (row % 2) ? step / 2 : 0;
        if (x0 >= width_)
            continue;
        int prevX = x0, prev = state(x0, y);
        paint(x0, y, prev);
        const int lastGrid = x0 + (width_ - 1 - x0) / step * step;
        int x = x0;
        while (x < lastGrid) {
            x = std::min(x + 16 * step, lastGrid);
            int st = state(x, y);
            paint(x, y, st);
            if (st != prev) {
                for (int xi = x - step; xi > prevX; xi -= step)
                    paint(xi, y, state(xi, y));
            } else if (st >= 2) {
                for (int xi = x - step; xi > prevX; xi -= step)
                    paint(xi, y, st);
            }
            prev = st;
            prevX = x;
        }
    }
}

std::int32_t TGlobeCore::SpheroidDistance(const TGlobePoint& p1, const TGlobePoint& p2) const
{
    return ::korval::SpheroidDistance(p1, p2, Spheroid);
}

// A texture that fails to load is cleared. The name is kept only when data was loaded; otherwise
// the texture background is switched off as well.
void TGlobeCore::SetTextureFilename(const std::string& name)
{
    try {
        texture_.LoadTexture(name);
    } catch (const EGlobeException&) {
        texture_.Clear();
    }
    if (texture_.HasData()) {
        textureFilename_ = name;
    } else {
        textureFilename_.clear();
        textureBackground_ = false;
    }
}

void TGlobeCore::SetTextureBackground(bool on)
{
    // The background is switched on only while a texture is loaded.
    textureBackground_ = on && texture_.HasData();
    RedrawGlobe();
}

void TGlobeCore::SetLongitudeStep(int v)
{
    // Steps from 0 to 179 (latitude: 0 to 89) are accepted; any other value is ignored and causes
    // no redraw.
    if (v >= 0 && v < 180) {
        longitudeStep_ = v;
        RedrawGlobe();
    }
}

void TGlobeCore::SetLatitudeStep(int v)
{
    if (v >= 0 && v < 90) {
        latitudeStep_ = v;
        RedrawGlobe();
    }
}

} // namespace korval
