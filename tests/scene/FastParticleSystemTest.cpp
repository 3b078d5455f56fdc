/*
 * Checks the fast particle system and its trail variant, from emission through movement to the
 * vertices that reach the recording backend. A system is configured, its pool is allocated, Update
 * takes records from a free list and moves them, and Render turns the living ones into batches.
 * Colours come from a table indexed by the share of life left. Settings text can change a running
 * system, so the tests also feed it extreme rates and counts.
 */
#include "SceneText.h"

#include "scene/FastParticleSystem.h"
#include "scene/FastParticleTrailSystem.h"
#include "tests/core/LogCapture.h"
#include "tests/graphics/RecordedScene.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
class FastParticleSystemTest : public RecordedScene
{
protected:
    // A pool of count with the given lifetime, emitting at rate, drawn with
    // the sheet.
    static void Configure(FastParticleSystem& system, int count, float lifetime, float rate)
    {
        // Allocate comes last because it builds the pool from the count set here.
        system.SetNumParticles(count);
        system.SetTextureNames("sheet", "");
        system.SetEmissionRate(rate);
        // The cast is unchecked and relies on a new system having a ConstantEmitter for its
        // lifetime. The point emitter casts in the tests lean on the defaults in the same way.
        static_cast<ConstantEmitter*>(system.GetLifetimeEmitter().GetEmitter())->SetValue(lifetime);
        system.Allocate();
    }

    // Finds the living record number n, counted from 0 in pool order. The counter moves on only
    // for living records, because the remaining time is tested first.
    static const FastParticle& Alive(const FastParticleSystem& system, int n)
    {
        int seen = 0;
        for (const FastParticle& particle : system.GetPool())
            if (particle.remaining > 0.0f && seen++ == n)
                return particle;
        // With too few living records the caller gets a default one. It is static so that the
        // returned reference stays valid.
        static const FastParticle none;
        return none;
    }
};
}

TEST_F(FastParticleSystemTest, DefaultLifetimeEmitsNothingAndAnEmptyPoolDoesNothing)
{
    FastParticleSystem system;
    system.SetNumParticles(8);
    system.Allocate();
    system.Update(1.0f);
    EXPECT_EQ(system.GetAliveCount(), 0);
    EXPECT_EQ(system.GetFreeCount(), 8) << "a lifetime of 0 takes no record";

    FastParticleSystem empty;
    // Lifetime and rate are both set to emit, so only the missing records can hold the system
    // back.
    Configure(empty, 0, 1.0f, 100.0f);
    empty.Update(1.0f);
    empty.Render();
    EXPECT_TRUE(empty.GetPool().empty());
    EXPECT_TRUE(backend_->draws.empty());
}

TEST_F(FastParticleSystemTest, RecordsMoveUnderGravityAndReturnToTheFreeListAtTheirEnd)
{
    FastParticleSystem system;
    Configure(system, 4, 1.0f, 1.0f);
    static_cast<PointEmitter*>(system.GetVelocityEmitter().GetEmitter())->SetPosition(Vector3(1, 0, 0));
    system.SetPosition(Vector3(0, 10, 0));
    // One record is taken although a rate of 1 over 0.5 s makes only half a particle. It is also
    // moved by the full step at once.
    system.Update(0.5f);
    ASSERT_EQ(system.GetAliveCount(), 1);
    // This refers to a record inside the pool and is used again after the next Update, so the pool
    // must not be allocated anew in between.
    const FastParticle& first = system.GetPool()[0];
    // The height is still 10: the step moves the record with its old velocity, and gravity changes
    // the velocity for the next step.
    EXPECT_EQ(first.position, Vector3(0.5f, 10.0f, 0.0f));
    EXPECT_NEAR(first.velocity.y, -9.81f * 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(first.remaining, 0.5f);
    // Without this the next step could take a new record and hide that the first one has ended.
    system.SetAutomaticGeneration(false);
    system.Update(0.5f);
    EXPECT_EQ(first.remaining, 0.0f);
    EXPECT_EQ(system.GetAliveCount(), 0) << "a remaining time of exactly 0 ends the record";
    EXPECT_EQ(system.GetFreeCount(), 4);
}

TEST_F(FastParticleSystemTest, UnboundedRateFromAFileFillsThePoolOnEveryStep)
{
    // Steps of 2 s and a life of 3 s: the records taken in a step end in the
    // next, so every other step finds the pool free.
    FastParticleSystem system;
    Configure(system, 6, 3.0f, 1.0f);
    const std::string text = WriteSettings(system, "s");
    // The second rate is finite, but times the step of 2 s it is 6e38, which is more than a float
    // can hold.
    for (const char* rate : {"inf", "3e38"})
    {
        SCOPED_TRACE(rate);
        ReadSettings(system, "s", WithValue(text, "emitter", rate));
        // After the first step each record has 3 - 2 = 1 s left, and the second step ends them
        // all. That step still found the pool full when it emitted, so its count is 0. The second
        // rate starts at 6 again, since reading the settings leaves no particles behind.
        const int expectedCounts[] = {6, 0, 6, 0, 6};
        for (int count : expectedCounts)
        {
            system.Update(2.0f);
            EXPECT_EQ(system.GetAliveCount(), count);
        }
    }

    // A rate that is not a number emits nothing. It must not linger in the emission state either,
    // or the normal rate set next would stay without effect.
    ReadSettings(system, "s", WithValue(text, "emitter", "nan"));
    system.Update(2.0f);
    EXPECT_EQ(system.GetAliveCount(), 0);
    system.SetEmissionRate(1.0f);
    system.Update(0.5f);
    EXPECT_EQ(system.GetAliveCount(), 1);
}

TEST_F(FastParticleSystemTest, ColourTableRunsThroughTheFourColours)
{
    FastParticleSystem system;
    system.SetColor(0, Color(0.0f, 0.0f, 0.0f, 1.0f));
    system.SetColor(1, Color(1.0f, 1.0f, 1.0f, 1.0f));
    system.SetColor(2, Color(1.0f, 1.0f, 1.0f, 1.0f));
    system.SetColor(3, Color(0.0f, 0.0f, 0.0f, 1.0f));
    // Each fade covers a tenth of the life, which is 25.5 of the 255 steps in the table.
    system.SetFadeShares(0.1f, 0.1f);
    system.Allocate();
    const auto& table = system.GetColourTable();
    struct Case
    {
        int index;
        int grey;
    };
    // Index 255 is birth, 0 the end of life.
    const Case cases[] = {{255, 0}, {242, 130}, {228, 255}, {128, 255}, {27, 255}, {13, 130}, {0, 0}};
    for (const Case& c : cases)
        EXPECT_NEAR(table[static_cast<size_t>(c.index)].red, c.grey, 2) << c.index;
    // Alpha sits in the top byte, so this is opaque black.
    EXPECT_EQ(system.GetColour(0), 0xFF000000u);
}

TEST_F(FastParticleSystemTest, WritingTheParametersDropsTheParticlesAndCountsAreBounded)
{
    LogCapture log;
    FastParticleSystem system;
    Configure(system, 16, 5.0f, 10.0f);
    system.Update(1.0f);
    ASSERT_GT(system.GetAliveCount(), 0);
    // Writing the settings changes the system: the living particles are lost and their records
    // return to the free list.
    const std::string text = WriteSettings(system, "fast");
    EXPECT_EQ(system.GetAliveCount(), 0);
    EXPECT_EQ(system.GetFreeCount(), 16);

    // A negative count becomes an empty pool and a count that is too large becomes kMaxParticles.
    // Each one logs an error, which makes the two counted below.
    ReadSettings(system, "fast", WithValue(text, "numParticles", "-3"));
    EXPECT_TRUE(system.GetPool().empty());
    ReadSettings(system, "fast", WithValue(text, "numParticles", "2147483647"));
    EXPECT_EQ(system.GetNumParticles(), FastParticleSystem::kMaxParticles);
    EXPECT_EQ(log.Errors(), 2);
    EXPECT_TRUE(log.Contains("\"numParticles\" -3 is outside"));
}

TEST_F(FastParticleSystemTest, QuadsAreDrawnInBatchesOf256)
{
    FastParticleSystem system;
    // A rate of 300 fills the whole pool in one step of 1 s, and the life of 10 s keeps every
    // record alive.
    Configure(system, 300, 10.0f, 300.0f);
    static_cast<PointEmitter*>(system.GetPositionEmitter().GetEmitter())->SetPosition(Vector3(0, 0, 20));
    static_cast<ConstantEmitter*>(system.GetSizeEmitter().GetEmitter())->SetValue(0.5f);
    system.SetGravity(Vector3());
    system.Update(1.0f);
    ASSERT_EQ(system.GetAliveCount(), 300);
    system.Render();
    ASSERT_EQ(backend_->draws.size(), 2u);
    const auto& first = backend_->draws[0];
    // A full batch holds 256 quads with 4 vertices and 6 indices each, so 1024 and 1536. The
    // remaining 300 - 256 = 44 quads go into the second draw.
    EXPECT_EQ(first.vertices3D.size(), 1024u);
    EXPECT_EQ(first.indices.size(), 1536u);
    EXPECT_EQ(backend_->draws[1].vertices3D.size(), 44u * 4u);
    EXPECT_EQ(backend_->draws[1].indices.size(), 44u * 6u);
    // These are the indices of the second quad, whose vertices start at 4. Both of its triangles
    // begin at that first vertex.
    EXPECT_EQ((std::vector<RwImVertexIndex>(first.indices.begin() + 6, first.indices.begin() + 12)),
              (std::vector<RwImVertexIndex>{4, 6, 5, 4, 7, 6}));
    EXPECT_EQ(first.states.TextureRaster(), system.GetTexture()->GetRaster());
    EXPECT_EQ(first.states.Get(rwRENDERSTATEFOGENABLE), 0);
    EXPECT_EQ(first.states.Get(rwRENDERSTATEZWRITEENABLE), 0);
    // Camera at the origin looking along +z: the square's corners lie half a
    // unit along the camera's right and up.
    const RwIm3DVertex& corner = first.vertices3D[1];
    EXPECT_NEAR(corner.objVertex.z, 20.0f, 1e-4f);
    EXPECT_NEAR(std::abs(corner.objVertex.x) + std::abs(corner.objVertex.y), 0.5f, 1e-4f);
    EXPECT_EQ(corner.u, 1.0f);
    EXPECT_EQ(corner.v, 0.0f);
    // Nine tenths of the life left: entry 229 of the white table.
    EXPECT_EQ(first.vertices3D[0].color, system.GetColour(FastParticleSystem::ColourIndex(Alive(system, 0))));
    EXPECT_EQ(RwRenderStatesCurrent().Get(rwRENDERSTATEFOGENABLE), RwRenderStates{}.Get(rwRENDERSTATEFOGENABLE))
        << "states are put back";
}

TEST_F(FastParticleSystemTest, RelativePositionsFollowTheSystem)
{
    FastParticleSystem system;
    Configure(system, 1, 10.0f, 1.0f);
    // Positions are now kept relative to the system, and Render adds the system's position. The
    // stored (0, 0, 0) is therefore drawn at z = 30.
    system.SetAbsolutePosition(false);
    system.SetGravity(Vector3());
    system.SetPosition(Vector3(0, 0, 30));
    system.Update(0.1f);
    ASSERT_EQ(system.GetAliveCount(), 1);
    EXPECT_EQ(Alive(system, 0).position, Vector3()) << "stored relative to the system";
    system.Render();
    ASSERT_EQ(backend_->draws.size(), 1u);
    EXPECT_NEAR(backend_->draws[0].vertices3D[0].objVertex.z, 30.0f, 1e-4f);
}

TEST_F(FastParticleSystemTest, TrailsStretchFromTheNewestToTheOldestPosition)
{
    FastParticleTrailSystem system;
    Configure(system, 2, 10.0f, 1.0f);
    static_cast<PointEmitter*>(system.GetPositionEmitter().GetEmitter())->SetPosition(Vector3(0, 0, 20));
    static_cast<PointEmitter*>(system.GetVelocityEmitter().GetEmitter())->SetPosition(Vector3(1, 0, 0));
    static_cast<ConstantEmitter*>(system.GetSizeEmitter().GetEmitter())->SetValue(1.0f);
    system.SetGravity(Vector3());
    system.Update(0.5f);
    // Only one particle may exist, so that the draw holds a single triangle although the pool has
    // two records.
    system.SetAutomaticGeneration(false);
    system.Update(0.5f);
    system.Update(0.5f);
    const FastParticle& particle = system.GetPool()[0];
    // Each step hands the positions down by one place. The three steps end at x = 0.5, 1.0 and
    // 1.5, which are now the oldest, the previous and the newest.
    EXPECT_EQ(particle.newest, Vector3(1.5f, 0, 20));
    EXPECT_EQ(particle.previous, Vector3(1.0f, 0, 20));
    EXPECT_EQ(particle.oldest, Vector3(0.5f, 0, 20));
    system.Render();
    ASSERT_EQ(backend_->draws.size(), 1u);
    const auto& draw = backend_->draws[0];
    ASSERT_EQ(draw.vertices3D.size(), 3u);
    EXPECT_EQ(draw.indices, (std::vector<RwImVertexIndex>{0, 2, 1}));
    const Matrix3 camera = *RwGraphics::Instance()->GetCameraRotation();
    // The tip starts at the oldest position and moves half the size along the camera's first axis
    // and the full size along its second. Its texture coordinate u is the middle, 0.5.
    const Vector3 apex = Vector3(0.5f, 0, 20) + camera * Vector3(0.5f, 1.0f, 0.0f);
    EXPECT_NEAR(draw.vertices3D[2].objVertex.x, apex.x, 1e-4f);
    EXPECT_NEAR(draw.vertices3D[2].objVertex.y, apex.y, 1e-4f);
    EXPECT_EQ(draw.vertices3D[2].u, 0.5f);
}
