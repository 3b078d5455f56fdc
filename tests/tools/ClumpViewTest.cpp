/*
 * Runs the clump viewer as a separate program and judges it by its exit status, its output and the
 * screenshot it writes. Before each test a sample scene program fills a temporary folder with
 * models and animations; one test adds a ground plane built through the clump functions. The
 * screenshots are read back as raw TGA bytes and their non-background pixels counted, so the tests
 * check that something plausible was drawn, not an exact picture.
 */
#include "platform/rw/RpClump.h"
#include "platform/rw/RpGeometry.h"
#include "platform/rw/RwStream.h"
#include "tests/core/FullDevice.h"
#include "tests/core/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
class ClumpViewTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The paths are quoted because they pass through the shell, where a space would split
        // them.
        const std::string command =
            std::string("\"") + PW_SAMPLESCENE_PROGRAM + "\" \"" + m_root.string() + "\" >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

    // Gives the raw status of std::system, which the tests only compare with 0.
    int View(const std::string& arguments)
    {
        const std::string command = std::string("\"") + PW_CLUMPVIEW_PROGRAM + "\" " + arguments + " >/dev/null 2>&1";
        return std::system(command.c_str());
    }

    // Runs the viewer with its standard output and errors kept in output.
    int ViewKeepingOutput(const std::string& arguments, std::string& output)
    {
        const std::filesystem::path log = m_root / "viewer-output.txt";
        // The order of the redirections matters: 2>&1 has to follow the file so that errors land
        // there too. Each call overwrites the log.
        const std::string command =
            std::string("\"") + PW_CLUMPVIEW_PROGRAM + "\" " + arguments + " >\"" + log.string() + "\" 2>&1";
        const int status = std::system(command.c_str());
        std::ifstream in(log);
        output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return status;
    }

    // Quoted for the shell, so it suits command lines only; file access uses m_root directly. An
    // empty name gives the folder itself.
    std::string Path(const std::string& name) const
    {
        return std::string("\"").append((m_root / name).string()).append("\"");
    }

    // Pixels of the 32-bit TGA the viewer wrote that are not the background.
    int DrawnPixels(const std::string& name, int& width, int& height) const
    {
        std::ifstream file(m_root / name, std::ios::binary);
        const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // A TGA header takes 18 bytes. A missing file reads as empty and also ends here, with
        // width and height left untouched.
        if (bytes.size() < 18)
            return -1;
        // Both sizes are stored low byte first: 160 is the bytes 160, 0.
        width = bytes[12] | (bytes[13] << 8);
        height = bytes[14] | (bytes[15] << 8);
        if (bytes[16] != 32 || bytes.size() < 18 + static_cast<size_t>(width) * height * 4)
            return -1;
        int drawn = 0;
        for (size_t i = 18; i + 3 < bytes.size(); i += 4)
        {
            // TGA pixels are stored blue, green, red, alpha, so this is the colour red 40, green
            // 40, blue 60; alpha is ignored.
            const bool background = bytes[i] == 60 && bytes[i + 1] == 40 && bytes[i + 2] == 40;
            drawn += background ? 0 : 1;
        }
        return drawn;
    }

    // Must stay declared before m_root, which is initialised from its path.
    const TempFolder m_folder;
    const std::filesystem::path m_root{m_folder.Path()};
};

// A flat 2 x 2 ground plane in y = 0, one red material.
bool WriteGroundPlane(const std::filesystem::path& path)
{
    RpClump* clump = RpClumpCreate();
    RwFrame* root = RwFrameCreate();
    RpClumpSetFrame(clump, root);
    RpGeometry* geometry = RpGeometryCreate(4, 2, rpGEOMETRYPOSITIONS | rpGEOMETRYNORMALS | rpGEOMETRYLIGHT |
                                                      rpGEOMETRYMODULATEMATERIALCOLOR);
    RpMorphTarget* target = RpGeometryGetMorphTarget(geometry, 0);
    const RwV3d corners[4] = {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}};
    for (size_t i = 0; i < 4; ++i)
    {
        target->verts[i] = corners[i];
        target->normals[i] = {0, 1, 0};
    }
    RpMaterial* red = RpMaterialCreate();
    const RwRGBA colour = {230, 20, 20, 255};
    RpMaterialSetColor(red, &colour);
    // Both triangles are wound so that their faces point up, like the normals; reversed, they
    // would face away from a viewer above.
    RpGeometryTriangleSetVertexIndices(geometry, &geometry->triangles[0], 0, 2, 1);
    RpGeometryTriangleSetVertexIndices(geometry, &geometry->triangles[1], 0, 3, 2);
    RpGeometryTriangleSetMaterial(geometry, &geometry->triangles[0], red);
    RpGeometryTriangleSetMaterial(geometry, &geometry->triangles[1], red);
    // The triangles keep the material through the geometry, so this only gives up the local
    // reference. The geometry is released the same way once the atomic holds it.
    RpMaterialDestroy(red);
    // Ends the editing begun by RpGeometryCreate, so it has to come after the vertices, indices
    // and materials are set.
    RpGeometryUnlock(geometry);
    RpAtomic* atomic = RpAtomicCreate();
    RpAtomicSetGeometry(atomic, geometry, 0);
    RpGeometryDestroy(geometry);
    RpAtomicSetFrame(atomic, root);
    RpClumpAddAtomic(clump, atomic);
    RwStream* stream = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMWRITE, path.string().c_str());
    const bool written = stream != nullptr && RpClumpStreamWrite(clump, stream) != nullptr;
    // Closed before returning, so that the file is complete when the viewer opens it.
    if (stream != nullptr)
        RwStreamClose(stream, nullptr);
    // Takes the atomic and the frame with it, so neither is destroyed separately.
    RpClumpDestroy(clump);
    return written;
}
}

TEST_F(ClumpViewTest, AFlatModelIsSeenFromAbove)
{
    // Seen from the side a ground plane is a line of no pixels; the viewer looks down on it.
    ASSERT_TRUE(WriteGroundPlane(m_root / "ground.dff"));
    ASSERT_EQ(View(Path("ground.dff") + " --headless --size 80x60 --out " + Path("ground.tga")), 0);
    int width = 0;
    int height = 0;
    const int drawn = DrawnPixels("ground.tga", width, height);
    ASSERT_EQ(width, 80);
    // At least a tenth of the 4800 pixels, so more than 480; the -1 for an unreadable picture
    // fails here too.
    EXPECT_GT(drawn, 80 * 60 / 10);
}

TEST_F(ClumpViewTest, WritesAScreenshotOfAnAnimatedTexturedClump)
{
    ASSERT_EQ(View(Path("body.dff") + " --anim " + Path("walk.anm") + " --textures " + Path("") +
                   " --headless --size 160x120 --out " + Path("body.tga")),
              0);
    int width = 0;
    int height = 0;
    const int drawn = DrawnPixels("body.tga", width, height);
    EXPECT_EQ(width, 160);
    EXPECT_EQ(height, 120);
    EXPECT_GT(drawn, 100);
    // The upper bound catches a picture filled by the model or cleared to another colour.
    EXPECT_LT(drawn, 160 * 120 / 2);
}

TEST_F(ClumpViewTest, RefusesWhatIsNoClump)
{
    // An animation is a readable file but holds no clump, so the viewer must fail and leave no
    // picture behind.
    EXPECT_NE(View(Path("walk.anm") + " --headless --out " + Path("none.tga")), 0);
    EXPECT_FALSE(std::filesystem::exists(m_root / "none.tga"));
    // No model is named at all.
    EXPECT_NE(View("--headless"), 0);
}

TEST_F(ClumpViewTest, ExitsWithAFailureWhenItDidNotDoWhatWasAsked)
{
    // Where the full device cannot be set up, the last case falls back to a missing folder.
    const bool fullDevice = PointAtFullDevice(m_root / "full.tga");
    const struct
    {
        std::string arguments;
        std::string says;
        // A bad animation or texture folder still yields a screenshot, yet the exit status reports
        // the failure.
        bool shotWritten;
    } cases[] = {
        {"--out " + Path("missing/shot.tga"), "cannot write", false},
        {"--anim " + Path("body.dff") + " --out " + Path("shot1.tga"), "holds no readable animation", true},
        {"--textures " + Path("no-such-folder") + " --out " + Path("shot2.tga"), "cannot list the texture folder",
         true},
        {fullDevice ? "--out " + Path("full.tga") : "--out " + Path("missing/again.tga"), "cannot write", false},
    };
    for (const auto& c : cases)
    {
        std::string output;
        EXPECT_NE(ViewKeepingOutput(Path("body.dff") + " --headless --size 64x48 " + c.arguments, output), 0)
            << c.arguments;
        EXPECT_NE(output.find(c.says), std::string::npos) << output;
        // A screenshot is announced only when one was written.
        EXPECT_EQ(output.find("screenshot") != std::string::npos, c.shotWritten) << output;
    }
    // The viewer must not create the folder it was asked to write into.
    EXPECT_FALSE(std::filesystem::exists(m_root / "missing"));
}
