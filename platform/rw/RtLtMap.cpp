/*
 * Makes light maps for a world's sectors and computes the light in them, in two separate passes.
 * Creation flattens a sector's light-mapped triangles into their own planes, searches for a scale
 * and map size at which their boxes pack into rows, and hands the painted texture and its texture
 * coordinates to the sector. It also records each triangle's rectangle in the session.
 * Illumination must come after that: it walks those recorded rectangles, turns the sector's
 * texture coordinates back into texel positions, and lights each texel from the matching point on
 * the triangle. The default map size is shared by all sessions.
 */
#include "platform/rw/RtLtMap.h"

#include "platform/os/PlatformLog.h"
#include "platform/rw/RpLtMap.h"
#include "platform/rw/RpWorld.h"
#include "platform/rw/RwBackend.h"
#include "platform/rw/RwRaster.h"
#include "platform/rw/RwTexture.h"

#include <algorithm>
#include <cmath>

namespace
{
using platform::Log;
using platform::LogLevel;

constexpr RwInt32 kMargin = 1;         // texels round each chart
constexpr RwUInt32 kLargestMap = 4096; // a sector whose charts need more gets no light map
// Counted along one side of a texel, so the cost grows with the square: 16 means 256 lit samples
// for each texel.
constexpr RwUInt32 kMaxSuperSample = 16;

RwUInt32 g_defaultSize = 128;

// Plane coordinates: world units inside a FlatTriangle, texels in LightChart and NearestWeights.
struct Point
{
    double x;
    double y;
};

// A triangle flattened into its own plane, its box's corner at the origin.
struct FlatTriangle
{
    size_t polygon;
    bool lit; // false: the shared white texel
    // In the order of the polygon's vertIndex, so corner k yields the texture coordinates of
    // vertex k.
    Point corner[3];
    double width;
    double height;
};

// Tests the material only; CreateForSector checks the sector's own flag before it gets here.
bool Eligible(const RpWorld* world, const RpPolygon& polygon)
{
    return (RpLtMapMaterialGetFlags(RpWorldGetMaterial(world, polygon.matIndex)) & rpLTMAPMATERIALLIGHTMAP) != 0;
}

// Takes the first edge as x axis, so lengths and angles survive. Corners (0,0,0), (4,0,0),
// (-1,3,0) become (0,0), (4,0), (-1,3), then (1,0), (5,0), (0,3) once the box is moved to the
// origin: width 5, height 3. The caller must have checked the vertex indices, as they are used
// here unchecked.
FlatTriangle Flatten(const RpWorldSector* sector, size_t index)
{
    const RpPolygon& polygon = sector->polygons[index];
    const RwV3d& a = sector->vertices[polygon.vertIndex[0]];
    const RwV3d e1 = RwV3dSub(sector->vertices[polygon.vertIndex[1]], a);
    const RwV3d e2 = RwV3dSub(sector->vertices[polygon.vertIndex[2]], a);
    FlatTriangle shape{index, true, {{0, 0}, {0, 0}, {0, 0}}, 0, 0};
    RwV3d xAxis = e1;
    const RwReal length = RwV3dNormalize(&xAxis, &xAxis);
    RwV3d normal = RwV3dCrossProduct(e1, e2);
    // This order of the cross product points y towards the third corner, so that corner's y does
    // not come out negative.
    RwV3d yAxis = RwV3dCrossProduct(normal, xAxis);
    // Either the first two corners coincide or all three lie on a line. The corners then stay at
    // (0,0), and all three texture coordinates land on the centre of a single texel.
    if (length <= 0.0f || RwV3dNormalize(&yAxis, &yAxis) <= 0.0f)
        return shape; // degenerate: one texel
    shape.corner[1] = {length, 0.0};
    shape.corner[2] = {RwV3dDotProduct(e2, xAxis), RwV3dDotProduct(e2, yAxis)};
    // An obtuse angle at the first corner puts the third corner at a negative x, so the box need
    // not start at 0.
    const double minX = std::min({0.0, shape.corner[1].x, shape.corner[2].x});
    const double minY = std::min({0.0, shape.corner[1].y, shape.corner[2].y});
    for (Point& p : shape.corner)
        p = {p.x - minX, p.y - minY};
    shape.width = std::max({shape.corner[0].x, shape.corner[1].x, shape.corner[2].x});
    shape.height = std::max({shape.corner[0].y, shape.corner[1].y, shape.corner[2].y});
    return shape;
}

// The small slack keeps rounding noise from costing a texel: 4.0000001 gives 4, while 4.2 gives 5.
// An extent of 0 still gets one texel.
RwInt32 ContentTexels(double extent, double scale)
{
    return std::max<RwInt32>(1, static_cast<RwInt32>(std::ceil(extent * scale - 1e-6)));
}

// Rows of charts, tallest first; false when they do not fit.
bool Pack(const std::vector<FlatTriangle>& shapes, double scale, RwInt32 size, std::vector<RtLtMapChart>& charts)
{
    // LayOut calls this again and again with the same vector, so results of a failed try are wiped
    // first.
    charts.assign(shapes.size(), RtLtMapChart{});
    std::vector<size_t> order(shapes.size());
    for (size_t i = 0; i < order.size(); ++i)
    {
        order[i] = i;
        charts[i].width = ContentTexels(shapes[i].width, scale) + 2 * kMargin;
        charts[i].height = ContentTexels(shapes[i].height, scale) + 2 * kMargin;
        // Besides ending hopeless tries early, this guarantees that a chart starting a new row at
        // x 0 fits the width, which the row loop relies on.
        if (charts[i].width > size || charts[i].height > size)
            return false;
    }
    // Sorts indices rather than the charts, so charts[i] keeps belonging to shapes[i]. The stable
    // sort leaves equal heights in input order, which makes the layout repeatable.
    std::stable_sort(order.begin(), order.end(),
                     [&charts](size_t a, size_t b) { return charts[a].height > charts[b].height; });
    RwInt32 x = 0;
    RwInt32 y = 0;
    RwInt32 rowHeight = 0;
    for (size_t i : order)
    {
        RtLtMapChart& chart = charts[i];
        // With size 16 and charts 7, 7 and 5 wide, the third would end at 19, so it opens a new
        // row below the tallest chart of the row before.
        if (x + chart.width > size)
        {
            y += rowHeight;
            x = 0;
            rowHeight = 0;
        }
        if (y + chart.height > size)
            return false;
        chart.x = x;
        chart.y = y;
        x += chart.width;
        rowHeight = std::max(rowHeight, chart.height);
    }
    return true;
}

// The densest layout at most `density` texels per unit that fits a map of
// some size from the default up; false when none up to the largest does.
bool LayOut(const std::vector<FlatTriangle>& shapes, double density, RwInt32& size, double& scale,
            std::vector<RtLtMapChart>& charts)
{
    // Sums the boxes, not the triangles, because a box is what each chart occupies in the map.
    double area = 0.0;
    double largest = 0.0;
    for (const FlatTriangle& shape : shapes)
    {
        area += shape.width * shape.height;
        largest = std::max({largest, shape.width, shape.height});
    }
    for (size = static_cast<RwInt32>(g_defaultSize);; size *= 2)
    {
        // Start near the scale at which the charts' boxes would fill half the map.
        scale = area > 0.0 ? std::min(density, std::sqrt(0.5 * size * size / area)) : density;
        // For a 128 map and boxes totalling 2048 square units the scale starts at sqrt(8192 /
        // 2048) = 2, or at density if that is lower. Each failed try takes a tenth off: 2, 1.8,
        // 1.62. Margins do not shrink with the scale, so many tiny triangles can still fail at the
        // end of this loop.
        for (;;)
        {
            if (Pack(shapes, scale, size, charts))
                return true;
            // Once every chart is down to one texel, only a bigger map helps.
            if (scale * largest <= 1.0)
                break;
            scale *= 0.9;
        }
        // Tested after the size was tried, so a map of exactly the largest size still gets its
        // chance.
        if (size >= static_cast<RwInt32>(kLargestMap))
            return false;
    }
}

// Without a chart the whole raster is painted; with one, its rectangle including the margin, so
// that filtering at the shared white texel blends white with white.
void Fill(RwRaster* raster, const RwRGBA& colour, const RtLtMapChart* only)
{
    RwUInt8* pixels = RwRasterLock(raster, 0, rwRASTERLOCKWRITE | rwRASTERLOCKNOFETCH);
    if (pixels == nullptr)
        return;
    const RwInt32 format = RwRasterGetFormat(raster);
    const RwInt32 bpp = RwRasterFormatBytesPerPixel(format);
    const RwInt32 stride = RwRasterGetStride(raster);
    RwInt32 x0 = 0;
    RwInt32 y0 = 0;
    RwInt32 x1 = RwRasterGetWidth(raster);
    RwInt32 y1 = RwRasterGetHeight(raster);
    if (only != nullptr)
    {
        x0 = only->x;
        y0 = only->y;
        x1 = std::min(x1, only->x + only->width);
        y1 = std::min(y1, only->y + only->height);
    }
    for (RwInt32 y = y0; y < y1; ++y)
        for (RwInt32 x = x0; x < x1; ++x)
            RwRasterEncodePixel(format, colour, pixels + y * stride + x * bpp);
    RwRasterUnlock(raster);
}

// Lays out and makes one sector's light map; false when it gets none.
bool CreateForSector(RtLtMapLightingSession* session, RpWorldSector* sector, double density, const RwRGBA& colour)
{
    const RpWorld* world = session->world;
    if ((RpLtMapWorldSectorGetFlags(sector) & rpLTMAPOBJECTLIGHTMAP) == 0)
        return false;
    const size_t vertexCount = sector->vertices.size();
    std::vector<FlatTriangle> shapes;
    bool anyLit = false;
    bool anyUnlit = false;
    std::vector<int> shapeOf(sector->polygons.size(), -1); // the white texel for the unlit ones
    for (size_t i = 0; i < sector->polygons.size(); ++i)
    {
        const RpPolygon& polygon = sector->polygons[i];
        // Flatten and LightChart index the vertices without a check. A polygon that fails here is
        // treated as unlit, keeps a chart of width 0, and so never reaches LightChart.
        const bool valid = polygon.vertIndex[0] < vertexCount && polygon.vertIndex[1] < vertexCount &&
                           polygon.vertIndex[2] < vertexCount;
        if (valid && Eligible(world, polygon))
        {
            shapeOf[i] = static_cast<int>(shapes.size());
            shapes.push_back(Flatten(sector, i));
            anyLit = true;
        }
        else
        {
            anyUnlit = true;
        }
    }
    if (!anyLit)
        return false;
    // The white shape goes in last, so its index is the count before the push. It has no extent
    // and packs as 3 x 3 texels: one inner texel plus a margin on both sides.
    const int whiteShape = anyUnlit ? static_cast<int>(shapes.size()) : -1;
    if (anyUnlit)
        shapes.push_back(FlatTriangle{0, false, {{0, 0}, {0, 0}, {0, 0}}, 0, 0});

    RwInt32 size = 0;
    double scale = 0.0;
    std::vector<RtLtMapChart> charts;
    if (!LayOut(shapes, density, size, scale, charts))
    {
        Log(LogLevel::Error, "RtLtMapLightMapsCreate: %zu triangles do not fit a light map of %u texels\n",
            shapes.size(), kLargestMap);
        return false;
    }

    // Stored per polygon corner rather than per vertex, because a vertex shared by several
    // triangles lies in a different chart for each of them.
    std::vector<RwTexCoords> texCoords(sector->polygons.size() * 3);
    RtLtMapSectorLayout layout;
    layout.sector = sector;
    layout.charts.assign(sector->polygons.size(), RtLtMapChart{});
    const double side = static_cast<double>(size);
    for (size_t i = 0; i < sector->polygons.size(); ++i)
    {
        // A polygon without a shape has set anyUnlit, so whiteShape is a valid index whenever it
        // is chosen here.
        const int index = shapeOf[i] >= 0 ? shapeOf[i] : whiteShape;
        const FlatTriangle& shape = shapes[static_cast<size_t>(index)];
        const RtLtMapChart& chart = charts[static_cast<size_t>(index)];
        // The triangle sits in the middle of its chart's inner texels.
        const double contentWidth = chart.width - 2 * kMargin;
        const double contentHeight = chart.height - 2 * kMargin;
        // Rounding up to whole texels leaves some slack, which is split evenly. A chart at x 10
        // with 5 inner texels and a triangle 4.6 texels wide starts at 10 + 1 + 0.2 = 11.2.
        const double originX = chart.x + kMargin + 0.5 * (contentWidth - shape.width * scale);
        const double originY = chart.y + kMargin + 0.5 * (contentHeight - shape.height * scale);
        for (int k = 0; k < 3; ++k)
        {
            texCoords[i * 3 + static_cast<size_t>(k)] = {
                static_cast<RwReal>((originX + shape.corner[k].x * scale) / side),
                static_cast<RwReal>((originY + shape.corner[k].y * scale) / side)};
        }
        // Unlit polygons keep the default width of 0, which tells illumination to leave the shared
        // white texel alone.
        if (shapeOf[i] >= 0)
            layout.charts[i] = chart;
    }

    RwRaster* raster = RwRasterCreate(size, size, 32, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888);
    if (raster == nullptr)
        return false;
    // The order matters: the white chart is painted over the base colour.
    Fill(raster, colour, nullptr);
    if (whiteShape >= 0)
        Fill(raster, RwRGBA{255, 255, 255, 255}, &charts[static_cast<size_t>(whiteShape)]);
    RwTexture* texture = RwTextureCreate(raster);
    if (texture == nullptr)
    {
        // Until a texture holds the raster it has to be destroyed here; after that, the failure
        // path destroys the texture alone.
        RwRasterDestroy(raster);
        return false;
    }
    // Linear filtering reads neighbouring texels, which is what the chart margins are for.
    // Clamping keeps it from wrapping to the opposite side of the map.
    RwTextureSetFilterMode(texture, rwFILTERLINEAR);
    RwTextureSetAddressing(texture, rwTEXTUREADDRESSCLAMP);
    if (!RpLtMapWorldSectorSetLightMap(sector, texture, texCoords))
    {
        RwTextureDestroy(texture);
        return false;
    }
    // Added only once the sector has accepted the map, so a failed sector leaves no layout behind
    // for illumination.
    session->layouts.push_back(std::move(layout));
    return true;
}

// What one sample of a triangle needs.
struct Surface
{
    RwV3d position;
    RwV3d normal;
    bool faceNormal; // no vertex normals: lit from whichever side the light is on
    RwRGBAReal prelit;
    RwSurfaceProperties properties;
};

// Lights one sample. Contributions add up without a limit and are clamped once at the end, so the
// order of the lights does not matter beyond rounding.
RwRGBAReal Light(const Surface& s, const RwRGBAReal& ambient, const std::vector<RwBackendLight>& lights)
{
    RwRGBAReal lit = s.prelit;
    lit.red += ambient.red * s.properties.ambient;
    lit.green += ambient.green * s.properties.ambient;
    lit.blue += ambient.blue * s.properties.ambient;
    for (const RwBackendLight& light : lights)
    {
        RwV3d toLight{0, 0, 0};
        RwReal scale = 1.0f;
        if (light.type == rpLIGHTDIRECTIONAL)
        {
            // The light's direction points the way the light travels; N.L needs the way back to
            // the light.
            toLight = RwV3dScale(light.direction, -1.0f);
        }
        else
        {
            const RwV3d delta = RwV3dSub(light.position, s.position);
            const RwReal distance = RwV3dLength(delta);
            if (distance > 0.0f)
                toLight = RwV3dScale(delta, 1.0f / distance);
            // Linear falloff: with radius 10, a sample at distance 4 gets 0.6 and one at 10 or
            // beyond gets 0. At distance 0 toLight stays zero, so such a sample receives nothing
            // from this light.
            scale = light.radius > 0.0f ? std::max(0.0f, 1.0f - distance / light.radius) : 0.0f;
            // Whatever is neither directional nor point is handled as a spot. A smaller cosine
            // means a wider angle: for a cone angle of 60 degrees the limit is 0.5, and a sample
            // 70 degrees off the axis, at about 0.34, stays dark.
            if (light.type != rpLIGHTPOINT &&
                RwV3dDotProduct(RwV3dScale(toLight, -1.0f), light.direction) < std::cos(light.coneAngle))
                scale = 0.0f;
        }
        RwReal facing = RwV3dDotProduct(s.normal, toLight);
        if (s.faceNormal)
            facing = std::fabs(facing);
        const RwReal amount = std::max(0.0f, facing) * scale * s.properties.diffuse;
        lit.red += amount * light.color.red;
        lit.green += amount * light.color.green;
        lit.blue += amount * light.color.blue;
    }
    lit.red = std::clamp(lit.red, 0.0f, 1.0f);
    lit.green = std::clamp(lit.green, 0.0f, 1.0f);
    lit.blue = std::clamp(lit.blue, 0.0f, 1.0f);
    lit.alpha = 1.0f;
    return lit;
}

// Barycentric weights of the point of triangle t nearest to q.
void NearestWeights(const Point t[3], const Point& q, double w[3])
{
    const double d = (t[1].y - t[2].y) * (t[0].x - t[2].x) + (t[2].x - t[1].x) * (t[0].y - t[2].y);
    // A triangle without area, such as a degenerate one whose corners share a texel position, has
    // no usable weights; the sample takes the mean of its corners.
    if (std::fabs(d) < 1e-12)
    {
        w[0] = w[1] = w[2] = 1.0 / 3.0;
        return;
    }
    // For corners (0,0), (4,0), (0,4) and q (1,1), d is 16 and the weights are 0.5, 0.25 and 0.25.
    // A negative weight means q lies beyond the edge opposite that corner.
    w[0] = ((t[1].y - t[2].y) * (q.x - t[2].x) + (t[2].x - t[1].x) * (q.y - t[2].y)) / d;
    w[1] = ((t[2].y - t[0].y) * (q.x - t[2].x) + (t[0].x - t[2].x) * (q.y - t[2].y)) / d;
    w[2] = 1.0 - w[0] - w[1];
    if (w[0] >= 0.0 && w[1] >= 0.0 && w[2] >= 0.0)
        return;
    // Outside: the nearest point of the nearest edge.
    double best = -1.0;
    // With the same corners and q (2,-1), the first edge wins at squared distance 1 with along
    // 0.5, giving weights 0.5, 0.5, 0. Clamping along keeps the point on the edge, and a negative
    // best means no edge has been measured yet.
    for (int e = 0; e < 3; ++e)
    {
        const Point& a = t[e];
        const Point& b = t[(e + 1) % 3];
        const double dx = b.x - a.x;
        const double dy = b.y - a.y;
        const double lengthSq = dx * dx + dy * dy;
        double along = lengthSq > 0.0 ? ((q.x - a.x) * dx + (q.y - a.y) * dy) / lengthSq : 0.0;
        along = std::clamp(along, 0.0, 1.0);
        const double px = a.x + along * dx - q.x;
        const double py = a.y + along * dy - q.y;
        const double distanceSq = px * px + py * py;
        if (best < 0.0 || distanceSq < best)
        {
            best = distanceSq;
            w[0] = w[1] = w[2] = 0.0;
            w[e] = 1.0 - along;
            w[(e + 1) % 3] = along;
        }
    }
}

struct Progress
{
    RtLtMapIlluminateProgressCallBack callBack;
    size_t total;
    size_t done = 0;
    int reported = 0;

    // False when the callback asks to stop.
    bool Step()
    {
        ++done;
        // Whole percents, rounded down: of 1000 triangles the first nine give 0 and stay silent,
        // the tenth reports 1. With 3 triangles the calls are 33, 66 and 100.
        const int percent = total > 0 ? static_cast<int>(100 * done / total) : 100;
        if (callBack == nullptr || percent <= reported)
            return true;
        reported = percent;
        return callBack(rtLTMAPPROGRESSUPDATE, static_cast<RwReal>(percent)) != 0;
    }
};

// Lights one triangle's chart; pixels are the locked light map.
void LightChart(const RpWorldSector* sector, size_t index, const RtLtMapChart& chart, std::span<const RwTexCoords> uv,
                RwRaster* raster, RwUInt8* pixels, RwUInt32 superSample, const RwRGBAReal& ambient,
                const std::vector<RwBackendLight>& lights)
{
    const RpWorld* world = sector->world;
    const RpPolygon& polygon = sector->polygons[index];
    const size_t vertexCount = sector->vertices.size();
    // The flag alone is not enough: the array must also cover every vertex, since it is indexed
    // with the polygon's vertex numbers below.
    const bool normals = (world->flags & rpWORLDNORMALS) != 0 && sector->normals.size() >= vertexCount;
    const bool prelit = (world->flags & rpWORLDPRELIT) != 0 && sector->preLitLum.size() >= vertexCount;
    const RpMaterial* material = RpWorldGetMaterial(world, polygon.matIndex);
    const RwSurfaceProperties properties = material != nullptr ? material->surfaceProps : RwSurfaceProperties{1, 1, 1};
    const RwInt32 width = RwRasterGetWidth(raster);
    const RwInt32 height = RwRasterGetHeight(raster);
    const RwInt32 format = RwRasterGetFormat(raster);
    const RwInt32 bpp = RwRasterFormatBytesPerPixel(format);
    const RwInt32 stride = RwRasterGetStride(raster);

    Point texel[3];
    RwV3d corner[3];
    RwV3d normal[3];
    RwRGBAReal colour[3];
    for (int k = 0; k < 3; ++k)
    {
        const RwTexCoords& c = uv[index * 3 + static_cast<size_t>(k)];
        // Undoes the division by the map's side made at creation, so the corners are in the same
        // texel space as the samples.
        texel[k] = {static_cast<double>(c.u) * width, static_cast<double>(c.v) * height};
        const RwUInt16 v = polygon.vertIndex[k];
        corner[k] = sector->vertices[v];
        normal[k] = normals ? sector->normals[v] : RwV3d{0, 0, 0};
        colour[k] = {0, 0, 0, 1};
        if (prelit)
        {
            const RwRGBA& p = sector->preLitLum[v];
            colour[k] = {p.red / 255.0f, p.green / 255.0f, p.blue / 255.0f, 1.0f};
        }
    }
    RwV3d face = RwV3dCrossProduct(RwV3dSub(corner[1], corner[0]), RwV3dSub(corner[2], corner[0]));
    RwV3dNormalize(&face, &face);

    const RwInt32 x1 = std::min(width, chart.x + chart.width);
    const RwInt32 y1 = std::min(height, chart.y + chart.height);
    const double step = 1.0 / superSample;
    const float samples = static_cast<float>(superSample * superSample);
    // Covers the margin too. Samples there fall outside the triangle, and NearestWeights pulls
    // them back to its edge.
    for (RwInt32 y = std::max(0, chart.y); y < y1; ++y)
        for (RwInt32 x = std::max(0, chart.x); x < x1; ++x)
        {
            RwRGBAReal sum{0, 0, 0, 0};
            for (RwUInt32 j = 0; j < superSample; ++j)
                for (RwUInt32 i = 0; i < superSample; ++i)
                {
                    // Samples sit at the centres of equal cells: one sample lies at 0.5, two per
                    // side lie at 0.25 and 0.75.
                    const Point q{x + (i + 0.5) * step, y + (j + 0.5) * step};
                    double w[3];
                    NearestWeights(texel, q, w);
                    Surface s{};
                    s.properties = properties;
                    s.faceNormal = !normals;
                    s.normal = face;
                    s.prelit = {0, 0, 0, 1};
                    RwV3d n{0, 0, 0};
                    for (int k = 0; k < 3; ++k)
                    {
                        const auto weight = static_cast<RwReal>(w[k]);
                        s.position = RwV3dAdd(s.position, RwV3dScale(corner[k], weight));
                        n = RwV3dAdd(n, RwV3dScale(normal[k], weight));
                        s.prelit.red += colour[k].red * weight;
                        s.prelit.green += colour[k].green * weight;
                        s.prelit.blue += colour[k].blue * weight;
                    }
                    // Opposed vertex normals can cancel out to zero length; the face normal set
                    // above then stands in, though lit from its front only because faceNormal
                    // remains false.
                    if (normals && RwV3dNormalize(&n, &n) > 0.0f)
                        s.normal = n;
                    const RwRGBAReal lit = Light(s, ambient, lights);
                    sum.red += lit.red;
                    sum.green += lit.green;
                    sum.blue += lit.blue;
                }
            // Turns the sum into a rounded mean: 1.5 over 4 samples is 0.375, which becomes 96.
            auto byte = [samples](RwReal value) {
                return static_cast<RwUInt8>(std::clamp(std::lround(value / samples * 255.0f), 0L, 255L));
            };
            RwRasterEncodePixel(format, RwRGBA{byte(sum.red), byte(sum.green), byte(sum.blue), 255},
                                pixels + y * stride + x * bpp);
        }
}
}

// Resets the whole session, the progress callback included, so a callback has to be set after this
// call.
RtLtMapLightingSession* RtLtMapLightingSessionInitialize(RtLtMapLightingSession* session, RpWorld* world)
{
    if (session == nullptr)
        return nullptr;
    *session = RtLtMapLightingSession{};
    session->world = world;
    return session;
}

// Clears the layouts and the world but leaves the progress callback set.
RtLtMapLightingSession* RtLtMapLightingSessionDeInitialize(RtLtMapLightingSession* session)
{
    if (session == nullptr)
        return nullptr;
    session->layouts.clear();
    session->world = nullptr;
    return session;
}

RwUInt32 RtLtMapSetDefaultSize(RwUInt32 size)
{
    if (size < 1 || size > static_cast<RwUInt32>(kRwRasterMaxSide))
        Log(LogLevel::Error, "RtLtMapSetDefaultSize: %u texels is no light-map size\n", size);
    else
        g_defaultSize = size;
    return g_defaultSize;
}

RwUInt32 RtLtMapGetDefaultSize()
{
    return g_defaultSize;
}

RwInt32 RtLtMapLightMapsCreate(RtLtMapLightingSession* session, RwReal density, const RwRGBA* colour)
{
    if (session == nullptr || session->world == nullptr)
        return -1;
    // Written as a negation so that a NaN density is refused as well.
    if (!(density > 0.0f))
    {
        Log(LogLevel::Error, "RtLtMapLightMapsCreate: density %g is not above 0\n", static_cast<double>(density));
        return -1;
    }
    const RwRGBA fill = colour != nullptr ? *colour : RwRGBA{0, 0, 0, 255};
    session->layouts.clear();
    RwInt32 made = 0;
    for (RpWorldSector* sector : session->world->sectors)
    {
        // Any failure ends in the else branch, whether a missing flag or a raster that could not
        // be made, so no older map lingers without a layout in this session.
        if (CreateForSector(session, sector, density, fill))
            ++made;
        else
            RpLtMapWorldSectorDestroyLightMap(sector);
    }
    return made;
}

RwInt32 RtLtMapIlluminate(RtLtMapLightingSession* session, RwUInt32 superSample)
{
    if (session == nullptr || session->world == nullptr)
        return 0;
    session->stopped = false;
    superSample = std::clamp<RwUInt32>(superSample, 1, kMaxSuperSample);
    RwRGBAReal ambient{};
    std::vector<RwBackendLight> lights;
    // Gathered once for the whole run, so every chart is lit by the same set of lights.
    RpWorldGatherLighting(session->world, rpLIGHTLIGHTWORLD, &ambient, lights);

    Progress progress{session->progressCallBack, 0};
    // The total must be complete before the first Step, which divides by it.
    for (const RtLtMapSectorLayout& layout : session->layouts)
        for (const RtLtMapChart& chart : layout.charts)
            progress.total += chart.width > 0 ? 1 : 0;
    if (progress.callBack != nullptr && !progress.callBack(rtLTMAPPROGRESSSTART, 0.0f))
    {
        session->stopped = true;
        return 0;
    }
    RwInt32 lit = 0;
    for (const RtLtMapSectorLayout& layout : session->layouts)
    {
        const RwTexture* lightMap = RpLtMapWorldSectorGetLightMap(layout.sector);
        const std::span<const RwTexCoords> uv = RpLtMapWorldSectorGetTexCoords(layout.sector);
        // The sector's map may have been removed or replaced since creation. A sector skipped here
        // still counts in the total, so the updates may stop short of 100 before the end message.
        if (lightMap == nullptr || lightMap->raster == nullptr || uv.size() != layout.charts.size() * 3)
            continue;
        RwRaster* raster = lightMap->raster;
        // Locked for reading as well as writing, because only chart texels are rewritten and the
        // rest of the map must keep its contents.
        RwUInt8* pixels = RwRasterLock(raster, 0, rwRASTERLOCKREADWRITE);
        if (pixels == nullptr)
            continue;
        for (size_t i = 0; i < layout.charts.size() && !session->stopped; ++i)
        {
            if (layout.charts[i].width == 0)
                continue;
            LightChart(layout.sector, i, layout.charts[i], uv, raster, pixels, superSample, ambient, lights);
            ++lit;
            session->stopped = !progress.Step();
        }
        // Reached on a stop as well, since stopping only ends the chart loop; the raster is
        // therefore unlocked before the early return.
        RwRasterUnlock(raster);
        if (session->stopped)
            return lit;
    }
    if (progress.callBack != nullptr)
        progress.callBack(rtLTMAPPROGRESSEND, 100.0f);
    return lit;
}
