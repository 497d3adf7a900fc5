/*
 * Turns atlas text into owned pages and regions, and gives the textures back when the atlas ends.
 * `Parse` walks the lines through a `Reader` and keeps the current page and region as its state: a
 * page name opens a page, key lines fill the page until a region name appears and that region
 * afterwards, and a blank line or the end of the text closes the page. Bounds checks and texture
 * coordinates wait for that closing, because they need the page size as the loader leaves it.
 * Syntax and range errors leave through `Fail`, which throws with the reader's line count.
 */
#include "platform/skeleton/Atlas.h"

#include "platform/skeleton/SkeletonException.h"

#include <charconv>
#include <limits>

namespace Zenvar::Skeletal
{

namespace
{

// Pages larger than this are not textures any device can hold; the cap keeps
// coordinate arithmetic far from overflow.
constexpr int MaxPageSize = 1 << 16;

// The result is a view into the same characters, so it is valid only as long as the text it was
// cut from. A string of nothing but blanks becomes empty.
std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// A cursor over text it does not own. `LineNumber` is the number of the line last returned,
// counted from 1, which is what `Fail` reports.
struct Reader
{
    std::string_view Text;
    size_t Pos = 0;
    int LineNumber = 0;

    bool Next(std::string_view& line)
    {
        if (Pos >= Text.size())
            return false;
        size_t end = Text.find('\n', Pos);
        if (end == std::string_view::npos)
            end = Text.size();
        line = Trim(Text.substr(Pos, end - Pos));
        // Steps over the newline. After a last line without one, this lands past the end, which
        // the `>=` test at the top of `Next` accepts as finished.
        Pos = end + 1;
        ++LineNumber;
        return true;
    }
};

[[noreturn]] void Fail(const Reader& reader, const std::string& what)
{
    throw SkeletonException("Atlas line " + std::to_string(reader.LineNumber) + ": " + what);
}

// There is one more part than there are commas, and empty parts are kept: "2, 4" gives "2" and
// "4", "2,4," gives a third, empty part, and an empty value gives one empty part. Callers rely on
// this to reject a wrong count by looking at the size.
std::vector<std::string_view> SplitValues(std::string_view value)
{
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (true)
    {
        size_t comma = value.find(',', start);
        parts.push_back(Trim(value.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start)));
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    return parts;
}

int ParseInt(const Reader& reader, std::string_view s)
{
    int value = 0;
    auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    // Both tests are needed: the error code catches empty text and values too big for an int,
    // while the end pointer catches trailing characters, as in "12px", where parsing stops happily
    // after 12.
    if (error != std::errc() || end != s.data() + s.size())
        Fail(reader, "not an integer: '" + std::string(s) + "'");
    return value;
}

void ParsePair(const Reader& reader, std::string_view value, int& a, int& b)
{
    auto parts = SplitValues(value);
    if (parts.size() != 2)
        Fail(reader, "expected two values: '" + std::string(value) + "'");
    a = ParseInt(reader, parts[0]);
    b = ParseInt(reader, parts[1]);
}

AtlasFormat ParseFormat(const Reader& reader, std::string_view s)
{
    static const std::pair<std::string_view, AtlasFormat> formats[] = {
        {"Alpha", AtlasFormat::Alpha},       {"Intensity", AtlasFormat::Intensity},
        {"LuminanceAlpha", AtlasFormat::LuminanceAlpha}, {"RGB565", AtlasFormat::RGB565},
        {"RGBA4444", AtlasFormat::RGBA4444}, {"RGB888", AtlasFormat::RGB888},
        {"RGBA8888", AtlasFormat::RGBA8888}};
    for (const auto& [name, format] : formats)
        if (s == name)
            return format;
    Fail(reader, "unknown format '" + std::string(s) + "'");
}

AtlasFilter ParseFilter(const Reader& reader, std::string_view s)
{
    static const std::pair<std::string_view, AtlasFilter> filters[] = {
        {"Nearest", AtlasFilter::Nearest},
        {"Linear", AtlasFilter::Linear},
        {"MipMap", AtlasFilter::MipMap},
        {"MipMapNearestNearest", AtlasFilter::MipMapNearestNearest},
        {"MipMapLinearNearest", AtlasFilter::MipMapLinearNearest},
        {"MipMapNearestLinear", AtlasFilter::MipMapNearestLinear},
        {"MipMapLinearLinear", AtlasFilter::MipMapLinearLinear}};
    for (const auto& [name, filter] : filters)
        if (s == name)
            return filter;
    Fail(reader, "unknown filter '" + std::string(s) + "'");
}

// Width and height are those of the upright picture, so a turned region covers height by width on
// the page. Example: on a 256x128 page, a turned region at 64,32 with width 32 and height 64 spans
// 64x32, giving U 0.25, V 0.25, U2 0.5 and V2 0.5.
void ComputeUVs(AtlasRegion& region)
{
    const AtlasPage* page = region.Page;
    // Avoids dividing by an unknown size; such regions keep all four coordinates at zero.
    if (page == nullptr || page->Width <= 0 || page->Height <= 0)
    {
        region.U = region.V = region.U2 = region.V2 = 0;
        return;
    }
    const float w = static_cast<float>(page->Width);
    const float h = static_cast<float>(page->Height);
    const int spanX = region.Rotate() ? region.Height : region.Width;
    const int spanY = region.Rotate() ? region.Width : region.Height;
    region.U = region.X / w;
    region.V = region.Y / h;
    region.U2 = (region.X + spanX) / w;
    region.V2 = (region.Y + spanY) / h;
}

// Runs when the page closes, so a failure reports the line reached by then and names the region to
// make it findable. A region that ends exactly on the page edge passes.
void CheckInsidePage(const Reader& reader, const AtlasRegion& region)
{
    const AtlasPage& page = *region.Page;
    const int spanX = region.Rotate() ? region.Height : region.Width;
    const int spanY = region.Rotate() ? region.Width : region.Height;
    if (region.X < 0 || region.Y < 0 || region.Width < 0 || region.Height < 0)
        Fail(reader, "region '" + region.Name + "' has a negative position or size");
    // This must come before the sums below: with each term at most 65536, position plus span is at
    // most 131072 and cannot overflow an int.
    if (region.Width > MaxPageSize || region.Height > MaxPageSize || region.X > MaxPageSize ||
        region.Y > MaxPageSize)
        Fail(reader, "region '" + region.Name + "' is too large");
    // A page whose size is unknown (0) cannot be checked; its regions get no UVs.
    if (page.Width > 0 && page.Height > 0 && (region.X + spanX > page.Width || region.Y + spanY > page.Height))
        Fail(reader, "region '" + region.Name + "' lies outside its page '" + page.Name + "'");
}

} // namespace

Atlas::Atlas(std::vector<std::unique_ptr<AtlasPage>> pages, std::vector<std::unique_ptr<AtlasRegion>> regions,
             ITextureLoader* textureLoader)
    : _pages(std::move(pages)), _regions(std::move(regions)), _textureLoader(textureLoader)
{
}

Atlas::~Atlas()
{
    Dispose();
}

// Clearing each pointer and then the loader makes a second call do nothing, so calling this by
// hand before the destructor runs is fine. The loader is held as a plain pointer and must still
// exist when this first runs.
void Atlas::Dispose()
{
    if (_textureLoader != nullptr)
        for (auto& page : _pages)
            if (page->RendererObject != nullptr)
            {
                _textureLoader->Unload(page->RendererObject);
                page->RendererObject = nullptr;
            }
    _textureLoader = nullptr;
}

std::unique_ptr<Atlas> Atlas::Parse(std::string_view text, const std::string& directory, ITextureLoader* textureLoader)
{
    std::vector<std::unique_ptr<AtlasPage>> pages;
    std::vector<std::unique_ptr<AtlasRegion>> regions;
    // Regions of the current page, checked once the loader has had its say on the size.
    std::vector<AtlasRegion*> pageRegions;
    Reader reader{text};
    AtlasPage* page = nullptr;
    AtlasRegion* region = nullptr;
    bool origSet = false;

    // Without an "orig" line, the region counts as untrimmed and its original size becomes its
    // packed size. This has to wait until the region ends, since "size" or "bounds" may come on
    // any of its lines.
    auto finishRegion = [&]
    {
        if (region != nullptr && !origSet)
        {
            region->OriginalWidth = region->Width;
            region->OriginalHeight = region->Height;
        }
        region = nullptr;
        origSet = false;
    };
    // The last region is completed first, then each region of the page is checked before its
    // coordinates are computed. Setting `page` to null makes the next non-blank line be read as a
    // page name.
    auto finishPage = [&]
    {
        finishRegion();
        for (AtlasRegion* r : pageRegions)
        {
            CheckInsidePage(reader, *r);
            ComputeUVs(*r);
        }
        pageRegions.clear();
        page = nullptr;
    };
    // The condition limits loading to once per page: as soon as a region has been recorded, the
    // calls made at a blank line or at the end of the text do nothing. Those calls still matter
    // for a page that has no regions.
    auto loadPage = [&]
    {
        // The loader runs when the page's own lines end, so it sees the declared size.
        if (page != nullptr && region == nullptr && pageRegions.empty() && textureLoader != nullptr)
            textureLoader->Load(*page, directory.empty() ? page->Name : directory + "/" + page->Name);
    };

    std::string_view line;
    while (reader.Next(line))
    {
        // Ends the open page. Leading or repeated blank lines find no page and are skipped.
        if (line.empty())
        {
            if (page != nullptr)
            {
                loadPage();
                finishPage();
            }
            continue;
        }
        // The colon is what tells a key line from a name, so neither page nor region names may
        // contain one.
        size_t colon = line.find(':');
        if (page == nullptr)
        {
            if (colon != std::string_view::npos)
                Fail(reader, "expected a page name");
            auto newPage = std::make_unique<AtlasPage>();
            newPage->Name = std::string(line);
            page = newPage.get();
            pages.push_back(std::move(newPage));
            continue;
        }
        if (colon == std::string_view::npos)
        {
            // A region name: the page's own properties have ended.
            if (region == nullptr && pageRegions.empty())
                loadPage();
            finishRegion();
            auto newRegion = std::make_unique<AtlasRegion>();
            newRegion->Name = std::string(line);
            newRegion->Page = page;
            region = newRegion.get();
            // The raw pointer stays good after the move below, because the region lives on the
            // heap and only its owner changes place, even when `regions` grows.
            pageRegions.push_back(region);
            regions.push_back(std::move(newRegion));
            continue;
        }
        std::string_view key = Trim(line.substr(0, colon));
        std::string_view value = Trim(line.substr(colon + 1));
        if (region == nullptr)
        {
            if (key == "size")
            {
                ParsePair(reader, value, page->Width, page->Height);
                // Zero is let through and means an unknown size, which the loader may still fill
                // in before the regions are checked.
                if (page->Width < 0 || page->Height < 0 || page->Width > MaxPageSize || page->Height > MaxPageSize)
                    Fail(reader, "page size out of range");
            }
            else if (key == "format")
                page->Format = ParseFormat(reader, value);
            else if (key == "filter")
            {
                auto parts = SplitValues(value);
                if (parts.size() != 2)
                    Fail(reader, "expected two filters");
                page->MinFilter = ParseFilter(reader, parts[0]);
                page->MagFilter = ParseFilter(reader, parts[1]);
            }
            else if (key == "repeat")
            {
                // Any value other than "x", "y" or "xy" clamps both directions; "x" repeats across
                // and clamps down.
                page->UWrap = (value == "x" || value == "xy") ? AtlasWrap::Repeat : AtlasWrap::ClampToEdge;
                page->VWrap = (value == "y" || value == "xy") ? AtlasWrap::Repeat : AtlasWrap::ClampToEdge;
            }
            // Other page keys (premultiplied alpha, scale) are not used here.
            continue;
        }
        if (key == "rotate")
        {
            if (value == "true")
                region->Degrees = 90;
            else if (value == "false")
                region->Degrees = 0;
            else
            {
                // Numbers are accepted beside the words, but only 0 and 90, since `Rotate` and the
                // coordinate code know just one quarter turn. A value of 270 fails.
                region->Degrees = ParseInt(reader, value);
                if (region->Degrees != 0 && region->Degrees != 90)
                    Fail(reader, "unsupported rotation " + std::string(value));
            }
        }
        else if (key == "xy")
            ParsePair(reader, value, region->X, region->Y);
        else if (key == "size")
            ParsePair(reader, value, region->Width, region->Height);
        else if (key == "bounds")
        {
            auto parts = SplitValues(value);
            if (parts.size() != 4)
                Fail(reader, "expected four bounds values");
            region->X = ParseInt(reader, parts[0]);
            region->Y = ParseInt(reader, parts[1]);
            region->Width = ParseInt(reader, parts[2]);
            region->Height = ParseInt(reader, parts[3]);
        }
        else if (key == "orig")
        {
            ParsePair(reader, value, region->OriginalWidth, region->OriginalHeight);
            if (region->OriginalWidth < 0 || region->OriginalHeight < 0)
                Fail(reader, "negative original size");
            // Keeps `finishRegion` from overwriting these values with the packed size.
            origSet = true;
        }
        else if (key == "offset")
        {
            int ox = 0;
            int oy = 0;
            ParsePair(reader, value, ox, oy);
            region->OffsetX = static_cast<float>(ox);
            region->OffsetY = static_cast<float>(oy);
        }
        else if (key == "index")
            region->Index = ParseInt(reader, value);
        // Unknown region keys are skipped, so newer exports still read.
    }
    // Text that does not end in a blank line still has a page open here, and its regions have not
    // been checked or given coordinates yet.
    if (page != nullptr)
    {
        loadPage();
        finishPage();
    }
    return std::make_unique<Atlas>(std::move(pages), std::move(regions), textureLoader);
}

// A linear search with an exact, case-sensitive match. When names repeat, as they can for regions
// that differ only by index, the one read earliest wins.
AtlasRegion* Atlas::FindRegion(std::string_view name) const
{
    for (const auto& region : _regions)
        if (region->Name == name)
            return region.get();
    return nullptr;
}

// Flipping twice restores the original values. Attachments copy the coordinates when they are
// given a region, so flip before building them; those already built keep the old ones.
void Atlas::FlipV()
{
    for (auto& region : _regions)
    {
        region->V = 1 - region->V;
        region->V2 = 1 - region->V2;
    }
}

} // namespace Zenvar::Skeletal
