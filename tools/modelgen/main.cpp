// Writes the game's 3D files into the game's data folder: a skinned pet for
// each of the eight breeds and the two avatars, with their skins, colour
// variants and masks, the accessory and hat props, the root-motion locator
// models, and every animation of the pet and avatar tables.
//
//   pw_modelgen <game data folder> [stamp]
//
// The stamp lists the files written, one path a line relative to the data
// folder, so that the build can take out what an earlier run wrote and this
// one no longer does.
//
// The pets face +z with y up, about 60 units long; the avatars about 160
// units tall. Every table below is one line a file.

#include "graphics/ImageTGA.h"
#include "platform/rw/RwImage.h"
#include "tools/modelgen/Rig.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace
{
// Side of a picture in pixels; skins, coats and masks share it. Painters work in u and v from 0 to
// 1, so another size changes how fine the edges are, not where a region lies.
constexpr int kSkinSize = 128;
// At float precision sin(2 * kPi) is close to 0 but not exactly 0, so the last key of an accent
// can differ from the first by a negligible amount.
constexpr float kPi = 3.14159265f;

// Pet bones in hierarchy order; the accessories hang on the body (11), the
// neck (21), the head (22) and the tail's tip (31); the hunt reads 20.
enum PetBone
{
    kPelvis = 0,
    // A leg takes four ids in a row, from the hip or shoulder down to the toe. That puts the hips
    // at 1 and 5 and the shoulders at 12 and 16, and lets PetStance reach the lower joints as
    // first + 1 and first + 2.
    kBackLeftHip = 1,
    kBackRightHip = 5,
    kSpine1 = 9,
    kSpine2 = 10,
    kChest = 11,
    kFrontLeftShoulder = 12,
    kFrontRightShoulder = 16,
    kNeck1 = 20,
    kNeck2 = 21,
    kHead = 22,
    kJaw = 23,
    kEarLeft = 24,
    kEarRight = 25,
    kNose = 26,
    // The five tail bones are a chain from 27 to 31. The wag loop runs from here to kPetBoneCount,
    // so a bone appended behind the tail would swing with it.
    kTail1 = 27,
    // Size of a pet's pose list, which must equal the number of bones PetSkeleton pushes: 1
    // pelvis, 16 in the legs, 3 in the back, 3 for neck and head, 4 for jaw, ears and nose, and 5
    // in the tail make 32.
    kPetBoneCount = 32,
};

// Avatar bones in hierarchy order; the hat hangs on the head's top (25).
enum AvatarBone
{
    kHips = 0,
    kLeftThigh = 1,
    kRightThigh = 5,
    // First of three trunk bones: kWaist + 1 is spine2 and kWaist + 2 the chest, which is the
    // parent of both clavicles and of the neck.
    kWaist = 9,
    // An arm takes five ids, 12 to 16 on the left and 17 to 21 on the right. The clavicle has no
    // box; the bone that swings in a walk is the upper arm at clavicle + 1.
    kLeftClavicle = 12,
    kRightClavicle = 17,
    kAvatarNeck = 22,
    kAvatarHead = 24,
    kHeadTop = 25,
    kAvatarBoneCount = 26,
};

// Measures in model units from which PetSkeleton derives joints and boxes. kBreeds fills them by
// position, so the field order matters: {34, 30, 15, ...} is a length of 34, a hip height of 30
// and a girth of 15.
struct Proportions
{
    float length;    // pelvis to chest
    float legs;      // hip height
    float girth;     // body width and depth
    float head;      // head size
    float neck;      // neck length
    float tail;      // tail length
    float ears;      // ear height
    float snout;     // muzzle length
};

// What WritePets needs for one breed: the names of the clump and its skin, the species that picks
// the folder, the measures for PetSkeleton, and the colours and pattern for PaintBreed.
struct Breed
{
    const char* model;     // objects\ file name
    const char* skin;      // textures\ file name, without ".tga"
    bool cat;
    Proportions body;
    RwRGBA colour;         // material colour and the skin's base
    RwRGBA marking;        // the pattern's colour
    // PaintBreed compares this by text. A name it does not know gives the same result as "plain":
    // the base colour everywhere.
    const char* pattern;   // "saddle", "spots", "points", "stripes", "belly", "plain"
};

// The four dogs come first and the cats start at index 4. WritePets relies on that order when it
// takes rows 0 and 4 as the models for the two species' animations, so a fifth dog would need that
// index changed.
const Breed kBreeds[] = {
    {"dog_husk", "husk_01_pc", false, {34, 30, 15, 14, 9, 18, 7, 8}, {120, 130, 140, 255}, {240, 240, 240, 255}, "belly"},
    {"dog_retr", "retr_01_pc", false, {36, 30, 17, 15, 8, 20, 5, 9}, {215, 170, 95, 255}, {235, 200, 130, 255}, "plain"},
    {"dog_dalm", "dalm_01_pc", false, {36, 34, 14, 14, 10, 20, 5, 9}, {240, 240, 240, 255}, {20, 20, 20, 255}, "spots"},
    {"dog_germ", "germ_01_pc", false, {38, 33, 16, 15, 10, 22, 8, 10}, {190, 130, 60, 255}, {30, 25, 20, 255}, "saddle"},
    {"cat_siam", "siam_01_pc", true, {26, 18, 10, 10, 5, 24, 6, 3}, {235, 220, 190, 255}, {70, 50, 40, 255}, "points"},
    {"cat_tabb", "tabb_01_pc", true, {26, 17, 11, 10, 5, 22, 5, 3}, {210, 140, 70, 255}, {130, 70, 30, 255}, "stripes"},
    {"cat_main", "main_01_pc", true, {32, 20, 14, 12, 6, 28, 7, 4}, {120, 95, 80, 255}, {60, 45, 35, 255}, "stripes"},
    {"cat_brit", "brit_01_pc", true, {27, 16, 14, 12, 4, 18, 4, 3}, {125, 140, 155, 255}, {110, 125, 140, 255}, "plain"},
};

// ---- skeletons ---------------------------------------------------------

void AddLeg(std::vector<Bone>& bones, const char* const names[4], int parent, RwV3d at, float legs, float girth)
{
    // Two long bones of 45 % each and a foot of 10 % add up to the full leg: with legs = 30 the
    // toe lies 13.5 + 13.5 + 3 = 30 below the hip joint.
    const float bone = legs * 0.45f;
    const float thick = girth * 0.14f;
    // Read before the first push, so it is the index the hip is about to receive; the lower joints
    // name their parents relative to it.
    const int first = static_cast<int>(bones.size());
    // The box hangs from its joint: its centre is half a bone down and its half height is half a
    // bone, so it reaches exactly to the next joint.
    bones.push_back({names[0], parent, at, {0, -bone / 2, 0}, {thick, bone / 2, thick}});
    bones.push_back({names[1], first, {0, -bone, 0}, {0, -bone / 2, 0}, {thick * 0.8f, bone / 2, thick * 0.8f}});
    bones.push_back({names[2], first + 1, {0, -bone, 0}, {0, -legs * 0.05f, thick * 0.5f},
                     {thick, legs * 0.05f, thick * 1.5f}});
    // The toe is a bare joint at sole height, a little ahead of the ankle. Its zero extents mean
    // that it carries no box.
    bones.push_back({names[3], first + 2, {0, -legs * 0.1f, thick}, {0, 0, 0}, {0, 0, 0}});
}

// Builds a breed's bind pose from its measures. The pushes must keep the order of PetBone, because
// parents, stances and accents address bones by those numbers; a bone inserted midway would shift
// the ids behind it, including the ones the accessories hang on.
std::vector<Bone> PetSkeleton(const Proportions& p)
{
    std::vector<Bone> bones;
    // The back is three equal steps centred on the origin. A length of 36 puts the pelvis, spine1,
    // spine2 and chest joints at z = -18, -6, 6 and 18.
    const float third = p.length / 3.0f;
    const float half = p.girth / 2.0f;
    bones.push_back({"pelvis", -1, {0, p.legs, -p.length / 2}, {0, 0, 0}, {half, half, third / 2}});
    const char* backLeft[4] = {"hip_bl", "knee_bl", "ankle_bl", "toe_bl"};
    const char* backRight[4] = {"hip_br", "knee_br", "ankle_br", "toe_br"};
    // Hind legs get 95 % of the front legs' length. Left is +x, and the right leg differs from it
    // in the sign of x alone.
    AddLeg(bones, backLeft, kPelvis, {half * 0.7f, -half * 0.3f, 0}, p.legs * 0.95f, p.girth);
    AddLeg(bones, backRight, kPelvis, {-half * 0.7f, -half * 0.3f, 0}, p.legs * 0.95f, p.girth);
    bones.push_back({"spine1", kPelvis, {0, 0, third}, {0, 0, -third / 2}, {half, half, third / 2}});
    bones.push_back({"spine2", kSpine1, {0, 0, third}, {0, 0, -third / 2}, {half, half * 1.05f, third / 2}});
    bones.push_back({"chest", kSpine2, {0, 0, third}, {0, 0, -third / 4}, {half * 1.05f, half * 1.1f, third / 3}});
    const char* frontLeft[4] = {"shoulder_fl", "elbow_fl", "wrist_fl", "toe_fl"};
    const char* frontRight[4] = {"shoulder_fr", "elbow_fr", "wrist_fr", "toe_fr"};
    AddLeg(bones, frontLeft, kChest, {half * 0.7f, -half * 0.3f, 0}, p.legs, p.girth);
    AddLeg(bones, frontRight, kChest, {-half * 0.7f, -half * 0.3f, 0}, p.legs, p.girth);
    const float neckThick = p.girth * 0.22f;
    // Both neck bones climb half the neck's length and lean forward by 0.3 of it. With neck = 10
    // the head joint ends up 10 above neck1 and 6 ahead of it.
    bones.push_back({"neck1", kChest, {0, half * 0.6f, third * 0.3f}, {0, p.neck * 0.25f, p.neck * 0.15f},
                     {neckThick, p.neck * 0.3f, neckThick}});
    bones.push_back({"neck2", kNeck1, {0, p.neck * 0.5f, p.neck * 0.3f}, {0, p.neck * 0.25f, p.neck * 0.15f},
                     {neckThick, p.neck * 0.3f, neckThick}});
    bones.push_back({"head", kNeck2, {0, p.neck * 0.5f, p.neck * 0.3f}, {0, p.head * 0.2f, p.head * 0.1f},
                     {p.head * 0.45f, p.head * 0.42f, p.head * 0.45f}});
    bones.push_back({"jaw", kHead, {0, -p.head * 0.1f, p.head * 0.35f}, {0, -p.head * 0.08f, p.snout * 0.5f},
                     {p.head * 0.22f, p.head * 0.08f, p.snout * 0.5f}});
    // Tall ears are made narrower for their head. The limit itself counts as short: ears of 6 get
    // the factor 0.16, ears of 7 get 0.12.
    const float earWidth = p.head * (p.ears > 6 ? 0.12f : 0.16f);
    bones.push_back({"ear_l", kHead, {p.head * 0.28f, p.head * 0.55f, 0}, {0, p.ears * 0.5f, 0},
                     {earWidth, p.ears * 0.5f, p.head * 0.05f}});
    bones.push_back({"ear_r", kHead, {-p.head * 0.28f, p.head * 0.55f, 0}, {0, p.ears * 0.5f, 0},
                     {earWidth, p.ears * 0.5f, p.head * 0.05f}});
    bones.push_back({"nose", kHead, {0, p.head * 0.05f, p.head * 0.4f}, {0, 0, p.snout * 0.5f},
                     {p.head * 0.25f, p.head * 0.15f, p.snout * 0.5f}});
    // The tail's length is shared by its five bones. A tail of 20 gives segments of 4, with each
    // further joint 4 behind the one before and 0.8 higher.
    const float segment = p.tail / 5.0f;
    const float tailThick = p.girth * 0.08f;
    bones.push_back({"tail1", kPelvis, {0, half * 0.6f, -third / 2}, {0, segment * 0.2f, -segment / 2},
                     {tailThick, tailThick, segment / 2}});
    for (int i = 2; i <= 5; ++i)
    {
        // The two leading entries pad the array so that names[i] is the name of tail bone i; the
        // loop starts at 2 and does not read them. Bone stores just the pointer, so the names have
        // to outlive this function, as literals do.
        static const char* const names[] = {"", "", "tail2", "tail3", "tail4", "tail5"};
        bones.push_back({names[i], kTail1 + i - 2, {0, segment * 0.2f, -segment}, {0, 0, -segment / 2},
                         {tailThick, tailThick, segment / 2}});
    }
    return bones;
}

// Builds an avatar in the order of AvatarBone. Both characters have the same joint heights; the
// girl has narrower shoulders and a larger box at the top of the head.
std::vector<Bone> AvatarSkeleton(bool girl)
{
    // The leg offsets below add up to this height: 5 + 36 + 34 + 5 = 80, which puts the toe joint
    // at y = 0. Changing one of them alone lifts the avatar off the ground or sinks it.
    const float hip = 80.0f;
    const float shoulders = girl ? 15.0f : 17.0f;
    std::vector<Bone> bones;
    bones.push_back({"hips", -1, {0, hip, 0}, {0, 0, 0}, {14, 7, 8}});
    const char* left[4] = {"thigh_l", "shin_l", "foot_l", "toe_l"};
    const char* right[4] = {"thigh_r", "shin_r", "foot_r", "toe_r"};
    // Left before right, so that the legs land on ids 1 to 4 and 5 to 8 as kLeftThigh and
    // kRightThigh expect.
    for (int side = 0; side < 2; ++side)
    {
        const float x = side == 0 ? 7.0f : -7.0f;
        const int first = static_cast<int>(bones.size());
        bones.push_back({(side == 0 ? left : right)[0], kHips, {x, -5, 0}, {0, -18, 0}, {6, 18, 6}});
        bones.push_back({(side == 0 ? left : right)[1], first, {0, -36, 0}, {0, -17, 0}, {5, 17, 5}});
        bones.push_back({(side == 0 ? left : right)[2], first + 1, {0, -34, 0}, {0, -2.5f, 4}, {5, 2.5f, 9}});
        bones.push_back({(side == 0 ? left : right)[3], first + 2, {0, -5, 10}, {0, 0, 0}, {0, 0, 0}});
    }
    bones.push_back({"spine1", kHips, {0, 7, 0}, {0, 6, 0}, {13, 6, 8}});
    bones.push_back({"spine2", kWaist, {0, 12, 0}, {0, 6, 0}, {14, 6, 8.5f}});
    bones.push_back({"chest", kWaist + 1, {0, 12, 0}, {0, 8, 0}, {shoulders, 9, 9}});
    const char* arms[2][5] = {{"clavicle_l", "upperarm_l", "forearm_l", "hand_l", "fingers_l"},
                              {"clavicle_r", "upperarm_r", "forearm_r", "hand_r", "fingers_r"}};
    for (int side = 0; side < 2; ++side)
    {
        // Mirrors the x offsets for the right arm. The upper arm starts shoulders + 4 from the
        // middle, which is 21 for the boy and 19 for the girl.
        const float s = side == 0 ? 1.0f : -1.0f;
        const int first = static_cast<int>(bones.size());
        bones.push_back({arms[side][0], kWaist + 2, {s * 6, 15, 0}, {0, 0, 0}, {0, 0, 0}});
        bones.push_back({arms[side][1], first, {s * (shoulders - 2), 0, 0}, {s * 4, -13, 0}, {4.5f, 14, 4.5f}});
        bones.push_back({arms[side][2], first + 1, {s * 4, -28, 0}, {0, -12, 0}, {4, 12, 4}});
        bones.push_back({arms[side][3], first + 2, {0, -25, 0}, {0, -4, 0}, {3.5f, 4, 2}});
        bones.push_back({arms[side][4], first + 3, {0, -8, 0}, {0, 0, 0}, {0, 0, 0}});
    }
    bones.push_back({"neck", kWaist + 2, {0, 17, 0}, {0, 3, 0}, {4, 3, 4}});
    bones.push_back({"neck2", kAvatarNeck, {0, 5, 0}, {0, 0, 0}, {0, 0, 0}});
    bones.push_back({"head", kAvatarNeck + 1, {0, 2, 0}, {0, 11, 1}, {10, 11, 10}});
    // This joint lies on the top face of the head's box, at 80 + 7 + 12 + 12 + 17 + 5 + 2 + 22 =
    // 157. Its own box is centred 2 lower, so it caps the head; for the girl it reaches from 150
    // to 160.
    bones.push_back({"head_top", kAvatarHead, {0, 22, 0}, {0, -2, -1}, {girl ? 11.0f : 10.5f, girl ? 5.0f : 3.0f,
                                                                      girl ? 12.0f : 10.5f}});
    return bones;
}

// ---- animations --------------------------------------------------------

enum class Stance
{
    // The bind pose itself: PetStance leaves every angle and shift at zero for it.
    Stand,
    Sit,
    Lie,
    Back,
    Beg,
    Crouch,
    Jump,
};

// Movement laid over the blend of two stances. AddPetAccent turns it into angles and shifts,
// driven by a wave between -1 and 1.
enum class Accent
{
    None,
    Wag,       // tail swings
    Jaw,       // barks, meows, chews
    Breathe,   // the chest rises and falls
    Walk,      // legs swing
    HeadTurn,  // looks to the side and back
    HeadDown,  // hangs the head
    Paw,       // lifts a front paw
    Lean,      // leans back, pulling
    Shake,     // shakes the head
};

// One animation of one species: the blend from one stance to another over the given seconds, with
// an accent on top, and optionally a second file that carries the forward movement.
struct PetMotion
{
    const char* file;  // objects\ file name; "" for none
    float seconds;
    Stance from;
    Stance to;
    Accent accent;
    float travel;      // forward distance of the locator animation; 0 for none
    // File for the root motion. WritePets goes by this name, not by travel, to decide whether to
    // write one. Travel may be negative: pull_backloop moves the locator 10 units backwards.
    const char* locator;
};

// The motions behind one animation id. The species have separate columns because some ids have
// different files, such as bark.anm and meow.anm, and others exist for one species alone.
struct PetAnimationRow
{
    int id;
    PetMotion dog;
    PetMotion cat;
};

// Stands in the column of a species that lacks the motion. WritePets skips it by its file name,
// before the other values are read.
#define NONE {"", 0, Stance::Stand, Stance::Stand, Accent::None, 0, ""}
// Puts one motion into both columns. The argument has to be written as PetMotion({...}): the
// preprocessor splits arguments at commas that stand outside round brackets, and bare braces would
// not hold them together.
#define SAME(motion) motion, motion

// The pet table: every id's file for dogs and for cats, its length and what
// it shows. The screens wait on 1, 25, 36, 45, 48 and the queued ids ending.
const PetAnimationRow kPetAnimations[] = {
    {0, SAME(PetMotion({"sit.anm", 2.0f, Stance::Sit, Stance::Sit, Accent::HeadTurn, 0, ""}))},
    {1, SAME(PetMotion({"sit_down.anm", 1.0f, Stance::Stand, Stance::Sit, Accent::None, 0, ""}))},
    {2, SAME(PetMotion({"stand.anm", 2.0f, Stance::Stand, Stance::Stand, Accent::HeadTurn, 0, ""}))},
    {3, SAME(PetMotion({"jump_ground.anm", 1.0f, Stance::Jump, Stance::Stand, Accent::None, 30, "jump_ground_pl.anm"}))},
    {4, SAME(PetMotion({"stroke_L.anm", 1.5f, Stance::Stand, Stance::Stand, Accent::HeadTurn, 0, ""}))},
    {5, SAME(PetMotion({"stroke_R.anm", 1.5f, Stance::Stand, Stance::Stand, Accent::HeadTurn, 0, ""}))},
    {6, SAME(PetMotion({"stroke_C.anm", 1.5f, Stance::Stand, Stance::Stand, Accent::HeadDown, 0, ""}))},
    {7, SAME(PetMotion({"tickle_L.anm", 1.2f, Stance::Stand, Stance::Stand, Accent::Shake, 0, ""}))},
    {8, SAME(PetMotion({"tickle_R.anm", 1.2f, Stance::Stand, Stance::Stand, Accent::Shake, 0, ""}))},
    {9, SAME(PetMotion({"tickle_C.anm", 1.2f, Stance::Stand, Stance::Stand, Accent::Shake, 0, ""}))},
    {10, SAME(PetMotion({"rub_pose.anm", 1.0f, Stance::Stand, Stance::Back, Accent::None, 0, ""}))},
    {11, SAME(PetMotion({"rub_idle.anm", 2.0f, Stance::Back, Stance::Back, Accent::Paw, 0, ""}))},
    {12, SAME(PetMotion({"rub_reaction.anm", 1.0f, Stance::Back, Stance::Back, Accent::Shake, 0, ""}))},
    {13, SAME(PetMotion({"wash_proud.anm", 1.5f, Stance::Stand, Stance::Stand, Accent::Shake, 0, ""}))},
    {14, SAME(PetMotion({"wash_proud_pose.anm", 2.0f, Stance::Stand, Stance::Stand, Accent::Wag, 0, ""}))},
    {15, SAME(PetMotion({"breathing.anm", 2.0f, Stance::Stand, Stance::Stand, Accent::Breathe, 0, ""}))},
    {16, PetMotion({"stand_bark.anm", 1.0f, Stance::Stand, Stance::Stand, Accent::Jaw, 0, ""}),
     PetMotion({"stand_meow.anm", 1.0f, Stance::Stand, Stance::Stand, Accent::Jaw, 0, ""})},
    {17, PetMotion({"bark.anm", 0.8f, Stance::Stand, Stance::Stand, Accent::Jaw, 0, ""}),
     PetMotion({"meow.anm", 0.8f, Stance::Stand, Stance::Stand, Accent::Jaw, 0, ""})},
    // Long enough for the dog's bite, 1.2 s in, in tug of war.
    {18, SAME(PetMotion({"grab_rope.anm", 1.5f, Stance::Stand, Stance::Crouch, Accent::Jaw, 0, ""}))},
    {19, SAME(PetMotion({"stand_rope.anm", 1.5f, Stance::Crouch, Stance::Crouch, Accent::Lean, 0, ""}))},
    {20, SAME(PetMotion({"pull_back.anm", 0.8f, Stance::Crouch, Stance::Crouch, Accent::Lean, 0, ""}))},
    {21, SAME(PetMotion({"pull_backloop.anm", 1.0f, Stance::Crouch, Stance::Crouch, Accent::Walk, -10, "pull_backloop_pl.anm"}))},
    {22, SAME(PetMotion({"pulled.anm", 0.8f, Stance::Crouch, Stance::Stand, Accent::None, 0, ""}))},
    {23, SAME(PetMotion({"loose.anm", 1.0f, Stance::Crouch, Stance::Sit, Accent::HeadDown, 0, ""}))},
    {24, SAME(PetMotion({"on_back.anm", 1.0f, Stance::Lie, Stance::Back, Accent::None, 0, ""}))},
    {25, SAME(PetMotion({"lay_down.anm", 1.0f, Stance::Stand, Stance::Lie, Accent::None, 0, ""}))},
    {26, SAME(PetMotion({"roll_over.anm", 1.5f, Stance::Lie, Stance::Back, Accent::None, 0, ""}))},
    {27, PetMotion({"give_paw.anm", 1.5f, Stance::Sit, Stance::Sit, Accent::Paw, 0, ""}),
     PetMotion({"lick_paw.anm", 1.5f, Stance::Sit, Stance::Sit, Accent::Paw, 0, ""})},
    {28, SAME(PetMotion({"beg.anm", 1.5f, Stance::Sit, Stance::Beg, Accent::None, 0, ""}))},
    {29, PetMotion({"sitting_bark.anm", 1.0f, Stance::Sit, Stance::Sit, Accent::Jaw, 0, ""}),
     PetMotion({"sitting_meow.anm", 1.0f, Stance::Sit, Stance::Sit, Accent::Jaw, 0, ""})},
    {30, PetMotion({"laying_bark.anm", 1.0f, Stance::Lie, Stance::Lie, Accent::Jaw, 0, ""}),
     PetMotion({"lay_meow.anm", 1.0f, Stance::Lie, Stance::Lie, Accent::Jaw, 0, ""})},
    {31, PetMotion({"back_bark1.anm", 1.0f, Stance::Back, Stance::Back, Accent::Jaw, 0, ""}),
     PetMotion({"onback_meow.anm", 1.0f, Stance::Back, Stance::Back, Accent::Jaw, 0, ""})},
    {32, SAME(PetMotion({"sit_stand.anm", 1.0f, Stance::Sit, Stance::Stand, Accent::None, 0, ""}))},
    {33, SAME(PetMotion({"laying_sit.anm", 1.0f, Stance::Lie, Stance::Sit, Accent::None, 0, ""}))},
    {34, SAME(PetMotion({"roll_back.anm", 1.5f, Stance::Back, Stance::Lie, Accent::None, 0, ""}))},
    {35, SAME(PetMotion({"stand_eat.anm", 1.0f, Stance::Stand, Stance::Stand, Accent::HeadDown, 0, ""}))},
    {36, SAME(PetMotion({"start_eat.anm", 1.0f, Stance::Stand, Stance::Crouch, Accent::HeadDown, 0, ""}))},
    {37, SAME(PetMotion({"eat.anm", 1.0f, Stance::Crouch, Stance::Crouch, Accent::Jaw, 0, ""}))},
    {38, SAME(PetMotion({"ill.anm", 2.0f, Stance::Lie, Stance::Lie, Accent::HeadDown, 0, ""}))},
    {39, SAME(PetMotion({"tired.anm", 2.0f, Stance::Sit, Stance::Sit, Accent::HeadDown, 0, ""}))},
    {40, SAME(PetMotion({"in_bed.anm", 3.0f, Stance::Lie, Stance::Lie, Accent::Breathe, 0, ""}))},
    {41, SAME(PetMotion({"stand_accessorize.anm", 2.0f, Stance::Stand, Stance::Stand, Accent::Wag, 0, ""}))},
    {42, SAME(PetMotion({"beauty_proud.anm", 1.5f, Stance::Stand, Stance::Stand, Accent::Shake, 0, ""}))},
    {43, SAME(PetMotion({"beauty_proud_pose.anm", 2.0f, Stance::Stand, Stance::Stand, Accent::Wag, 0, ""}))},
    {44, SAME(PetMotion({"petting_sit.anm", 2.0f, Stance::Sit, Stance::Sit, Accent::Wag, 0, ""}))},
    {45, SAME(PetMotion({"select_in.anm", 1.2f, Stance::Sit, Stance::Stand, Accent::None, 0, ""}))},
    {46, SAME(PetMotion({"select_pose.anm", 2.0f, Stance::Stand, Stance::Stand, Accent::Wag, 0, ""}))},
    {47, SAME(PetMotion({"select_idle.anm", 1.5f, Stance::Stand, Stance::Stand, Accent::HeadTurn, 0, ""}))},
    {48, SAME(PetMotion({"select_out.anm", 1.2f, Stance::Stand, Stance::Sit, Accent::None, 0, ""}))},
    {49, SAME(PetMotion({"start_run.anm", 0.5f, Stance::Stand, Stance::Stand, Accent::Walk, 20, "start_run_pl.anm"}))},
    {50, SAME(PetMotion({"run.anm", 0.6f, Stance::Stand, Stance::Stand, Accent::Walk, 60, "run_pl.anm"}))},
    {51, SAME(PetMotion({"stop_run.anm", 0.5f, Stance::Stand, Stance::Stand, Accent::Walk, 20, "stop_run_pl.anm"}))},
    {52, SAME(PetMotion({"lay.anm", 2.0f, Stance::Lie, Stance::Lie, Accent::Breathe, 0, ""}))},
    {53, PetMotion({"sliding_stop.anm", 0.8f, Stance::Crouch, Stance::Stand, Accent::None, 30, "sliding_stop_pl.anm"}), NONE},
    {54, PetMotion({"jump_hurdle.anm", 1.0f, Stance::Jump, Stance::Stand, Accent::None, 80, "jump_hurdle_pl.anm"}), NONE},
    {55, PetMotion({"jump_table.anm", 1.2f, Stance::Jump, Stance::Sit, Accent::None, 60, "jump_table_pl.anm"}), NONE},
    {56, PetMotion({"slalom.anm", 2.0f, Stance::Stand, Stance::Stand, Accent::Walk, 120, "slalom_pl.anm"}), NONE},
    {57, PetMotion({"run_t.anm", 0.6f, Stance::Stand, Stance::Stand, Accent::Walk, 60, "run_pl.anm"}), NONE},
    {58, PetMotion({"jump_ca_la.anm", 1.2f, Stance::Jump, Stance::Stand, Accent::None, 90, "jump_ca_la_pl.anm"}), NONE},
    {59, PetMotion({"tail_high.anm", 1.0f, Stance::Stand, Stance::Stand, Accent::Wag, 0, ""}), NONE},
    {60, PetMotion({"tail_low.anm", 1.5f, Stance::Stand, Stance::Stand, Accent::Wag, 0, ""}), NONE},
    {61, PetMotion({"very_ill.anm", 2.0f, Stance::Lie, Stance::Lie, Accent::HeadDown, 0, ""}), NONE},
    // The barrel game measures its leaps on the side view's plane: the three
    // leap parts together cover 480 screen units there (15.88 world units),
    // the jump up a barrel the 200 it starts before it.
    {62, NONE, PetMotion({"jump_barrel1.anm", 0.8f, Stance::Crouch, Stance::Jump, Accent::None, 3.969f, "jump_barrel1_pl.anm"})},
    {63, NONE, PetMotion({"jump_barrel2.anm", 0.8f, Stance::Jump, Stance::Jump, Accent::None, 7.938f, "jump_barrel2_pl.anm"})},
    {64, NONE, PetMotion({"jump_barrel3.anm", 0.8f, Stance::Jump, Stance::Sit, Accent::None, 3.969f, "jump_barrel3_pl.anm"})},
    {65, NONE, PetMotion({"jump_upbarrel.anm", 1.0f, Stance::Crouch, Stance::Sit, Accent::None, 6.615f, "jump_upbarrel_pl.anm"})},
    {66, NONE, PetMotion({"start_trot.anm", 0.5f, Stance::Stand, Stance::Stand, Accent::Walk, 15, "start_trot_pl.anm"})},
    {67, NONE, PetMotion({"trot.anm", 0.8f, Stance::Stand, Stance::Stand, Accent::Walk, 40, "trot_pl.anm"})},
    {68, NONE, PetMotion({"stop_trot.anm", 0.5f, Stance::Stand, Stance::Stand, Accent::Walk, 15, "stop_trot_pl.anm"})},
    {69, NONE, PetMotion({"hunt_sit.anm", 2.0f, Stance::Sit, Stance::Sit, Accent::HeadTurn, 0, ""})},
    {70, NONE, PetMotion({"target_left.anm", 0.8f, Stance::Crouch, Stance::Crouch, Accent::HeadTurn, 0, ""})},
    {71, NONE, PetMotion({"target_mid.anm", 0.8f, Stance::Crouch, Stance::Crouch, Accent::None, 0, ""})},
    {72, NONE, PetMotion({"target_right.anm", 0.8f, Stance::Crouch, Stance::Crouch, Accent::HeadTurn, 0, ""})},
    {73, NONE, PetMotion({"stalk_left.anm", 1.0f, Stance::Crouch, Stance::Crouch, Accent::Walk, 15, "stalk_left_pl.anm"})},
    {74, NONE, PetMotion({"stalk_mid.anm", 1.0f, Stance::Crouch, Stance::Crouch, Accent::Walk, 15, "stalk_mid_pl.anm"})},
    {75, NONE, PetMotion({"stalk_right.anm", 1.0f, Stance::Crouch, Stance::Crouch, Accent::Walk, 15, "stalk_right_pl.anm"})},
    {76, NONE, PetMotion({"hunt_jump_1.anm", 1.0f, Stance::Crouch, Stance::Jump, Accent::None, 0, ""})},
    {77, NONE, PetMotion({"hunt_jump_2.anm", 1.0f, Stance::Crouch, Stance::Jump, Accent::None, 0, ""})},
    {78, NONE, PetMotion({"hunt_jump_3.anm", 1.0f, Stance::Crouch, Stance::Jump, Accent::None, 0, ""})},
    {79, NONE, PetMotion({"tired_idle.anm", 2.0f, Stance::Sit, Stance::Sit, Accent::HeadDown, 0, ""})},
    {80, NONE, PetMotion({"ill_idle.anm", 2.0f, Stance::Lie, Stance::Lie, Accent::HeadDown, 0, ""})},
    {81, NONE, PetMotion({"very_ill_idle.anm", 2.0f, Stance::Lie, Stance::Lie, Accent::Breathe, 0, ""})},
    {82, NONE, PetMotion({"stand_tail.anm", 2.0f, Stance::Stand, Stance::Stand, Accent::Wag, 0, ""})},
    {83, NONE, PetMotion({"sit_tail.anm", 2.0f, Stance::Sit, Stance::Sit, Accent::Wag, 0, ""})},
    {84, NONE, PetMotion({"lay_tail.anm", 2.0f, Stance::Lie, Stance::Lie, Accent::Wag, 0, ""})},
    {85, NONE, PetMotion({"tail_cycl.anm", 1.0f, Stance::Stand, Stance::Stand, Accent::Wag, 0, ""})},
    {86, NONE, PetMotion({"tail_vert.anm", 1.0f, Stance::Stand, Stance::Stand, Accent::Wag, 0, ""})},
    {87, NONE, PetMotion({"tail_lat.anm", 1.0f, Stance::Stand, Stance::Stand, Accent::Wag, 0, ""})},
    {88, SAME(PetMotion({"ego/neutral.anm", 1.5f, Stance::Stand, Stance::Stand, Accent::None, 0, ""}))},
    {89, SAME(PetMotion({"ego/happy.anm", 1.5f, Stance::Stand, Stance::Stand, Accent::Wag, 0, ""}))},
    {90, SAME(PetMotion({"ego/ill.anm", 1.5f, Stance::Stand, Stance::Stand, Accent::HeadDown, 0, ""}))},
    {91, SAME(PetMotion({"ego/nervous.anm", 1.5f, Stance::Stand, Stance::Stand, Accent::Shake, 0, ""}))},
    {92, SAME(PetMotion({"ego/ignore.anm", 1.5f, Stance::Stand, Stance::Stand, Accent::HeadTurn, 0, ""}))},
    {93, SAME(PetMotion({"ego/tired.anm", 1.5f, Stance::Sit, Stance::Sit, Accent::HeadDown, 0, ""}))},
};

#undef SAME
#undef NONE

// Gives the pose of a stance, with zeros for the bones it does not bend. Shifts scale with the leg
// length so that one set of factors fits all breeds: sitting lowers the pelvis by 10.5 for legs of
// 30 and by 6.3 for legs of 18. Angles are relative to the parent, so turns about the same axis
// add up along a chain.
std::vector<BonePose> PetStance(Stance stance, const Proportions& p)
{
    std::vector<BonePose> pose(kPetBoneCount);
    // Sets the upper three joints of the leg that starts at first and leaves the toe at zero. It
    // assigns rather than adds, so a second call for the same leg replaces the first.
    auto legs = [&](int first, float hip, float knee, float ankle) {
        pose[static_cast<size_t>(first)].degrees.x = hip;
        pose[static_cast<size_t>(first + 1)].degrees.x = knee;
        pose[static_cast<size_t>(first + 2)].degrees.x = ankle;
    };
    switch (stance)
    {
    case Stance::Stand:
        break;
    case Stance::Sit:
        pose[kPelvis].shift.y = -p.legs * 0.35f;
        pose[kPelvis].degrees.x = -35;
        pose[kNeck1].degrees.x = 20;
        legs(kBackLeftHip, -50, 90, -40);
        legs(kBackRightHip, -50, 90, -40);
        // The shoulders undo the pelvis's tilt, which reaches them through the spine: -35 + 35 =
        // 0, so the front legs stay upright while the body leans. A change to the pelvis angle
        // needs the same change here.
        legs(kFrontLeftShoulder, 35, 0, 0);
        legs(kFrontRightShoulder, 35, 0, 0);
        break;
    case Stance::Lie:
        pose[kPelvis].shift.y = -p.legs * 0.8f;
        legs(kBackLeftHip, -80, 60, 0);
        legs(kBackRightHip, -80, 60, 0);
        legs(kFrontLeftShoulder, -80, 0, 0);
        legs(kFrontRightShoulder, -80, 0, 0);
        pose[kNeck1].degrees.x = 15;
        break;
    case Stance::Back:
        pose[kPelvis].shift.y = -p.legs * 0.5f;
        // The pelvis is the root, so this rolls the whole animal. Mix blends the plain degrees,
        // which fixes the direction of the roll: from Lie to Back the middle key stands at 85.
        pose[kPelvis].degrees.z = 170;
        legs(kBackLeftHip, -30, 40, 0);
        legs(kBackRightHip, -30, 40, 0);
        legs(kFrontLeftShoulder, 40, -40, 0);
        legs(kFrontRightShoulder, 40, -40, 0);
        break;
    case Stance::Beg:
        pose[kPelvis].shift.y = -p.legs * 0.35f;
        pose[kPelvis].degrees.x = -65;
        legs(kBackLeftHip, -20, 90, -60);
        legs(kBackRightHip, -20, 90, -60);
        legs(kFrontLeftShoulder, -60, 70, 0);
        legs(kFrontRightShoulder, -60, 70, 0);
        pose[kNeck1].degrees.x = 45;
        break;
    case Stance::Crouch:
        pose[kPelvis].shift.y = -p.legs * 0.25f;
        // The three angles cancel out, -30 + 50 - 20 = 0, so the feet keep their bind angle while
        // the legs fold. The pelvis is not tilted in this stance, so nothing else turns them.
        legs(kBackLeftHip, -30, 50, -20);
        legs(kBackRightHip, -30, 50, -20);
        legs(kFrontLeftShoulder, -30, 50, -20);
        legs(kFrontRightShoulder, -30, 50, -20);
        pose[kNeck1].degrees.x = 25;
        break;
    case Stance::Jump:
        // Unlike the other stances, this one raises the pelvis: by 18 for legs of 30. Front and
        // hind legs stretch in opposite directions.
        pose[kPelvis].shift.y = p.legs * 0.6f;
        pose[kPelvis].degrees.x = -10;
        legs(kBackLeftHip, 40, 0, 0);
        legs(kBackRightHip, 40, 0, 0);
        legs(kFrontLeftShoulder, -50, 0, 0);
        legs(kFrontRightShoulder, -50, 0, 0);
        break;
    }
    return pose;
}

// Adds to a pose that is already blended, hence += and -= throughout. BuildPetAnimation passes a
// wave of 0, 1, 0, -1, 0 over its five keys: accents that use the wave itself swing once to either
// side, and those that use its absolute value make the same movement twice.
void AddPetAccent(std::vector<BonePose>& pose, Accent accent, float wave, const Proportions& p)
{
    switch (accent)
    {
    case Accent::None:
        break;
    case Accent::Wag:
        // The tail bones are a chain, so their turns add up: at the wave's peak the base stands at
        // 25 degrees and the tip at 5 * 25 = 125 from the pelvis.
        for (int i = kTail1; i < kPetBoneCount; ++i)
            pose[static_cast<size_t>(i)].degrees.y += 25 * wave;
        break;
    case Accent::Jaw:
        pose[kJaw].degrees.x += 25 * std::fabs(wave);
        break;
    case Accent::Breathe:
        // The chest hangs on spine2 and therefore rises twice as far. With a girth of 15 spine2
        // moves by 0.6 and the chest by 1.2, taking the neck and the front legs along.
        pose[kSpine2].shift.y += p.girth * 0.04f * wave;
        pose[kChest].shift.y += p.girth * 0.04f * wave;
        break;
    case Accent::Walk:
        // Diagonal legs swing together and the other pair the opposite way, as in a trot. Turning
        // just the top joint moves the whole leg.
        for (int leg : {kBackLeftHip, kFrontRightShoulder})
            pose[static_cast<size_t>(leg)].degrees.x += 30 * wave;
        for (int leg : {kBackRightHip, kFrontLeftShoulder})
            pose[static_cast<size_t>(leg)].degrees.x -= 30 * wave;
        break;
    case Accent::HeadTurn:
        pose[kNeck2].degrees.y += 30 * wave;
        break;
    case Accent::HeadDown:
        // The 15 is there even when the wave is 0, so the head hangs from the first key on and
        // dips to 55 degrees at the peaks, on top of the stance's own neck angle.
        pose[kNeck1].degrees.x += 40 * std::fabs(wave) + 15;
        break;
    case Accent::Paw:
        pose[kFrontLeftShoulder].degrees.x -= 70 * std::fabs(wave);
        break;
    case Accent::Lean:
        // Shifting the root moves the whole body back; a length of 36 gives 3.6 units at the
        // peaks.
        pose[kPelvis].shift.z -= p.length * 0.1f * std::fabs(wave);
        pose[kNeck1].degrees.x -= 15 * std::fabs(wave);
        break;
    case Accent::Shake:
        pose[kHead].degrees.z += 25 * wave;
        // The ears turn on top of the head's own 25 degrees, which makes them flap further than
        // the head: 45 at the peak.
        pose[kEarLeft].degrees.z += 20 * wave;
        pose[kEarRight].degrees.z += 20 * wave;
        break;
    }
}

// Straight blend of two poses, a at f = 0 and b at f = 1. Degrees are mixed axis by axis without
// wrapping at 360, so a turn goes the way the numbers run.
BonePose Mix(const BonePose& a, const BonePose& b, float f)
{
    BonePose out;
    out.degrees = RwV3dAdd(RwV3dScale(a.degrees, 1 - f), RwV3dScale(b.degrees, f));
    out.shift = RwV3dAdd(RwV3dScale(a.shift, 1 - f), RwV3dScale(b.shift, f));
    return out;
}

// Five keys a motion: the stance eases from start to end while the accent
// runs a full wave, so a looping motion ends where it began.
constexpr int kKeys = 5;

// Turns a table row into keyframes: blends the two stances for each key, adds the accent and hands
// the poses to BuildAnimation. bones must come from PetSkeleton, since the poses are sized and
// indexed by PetBone. The caller has to destroy the result; Writer::Animation does so after
// writing.
RtAnimAnimation* BuildPetAnimation(const std::vector<Bone>& bones, const PetMotion& motion, const Proportions& p)
{
    const std::vector<BonePose> from = PetStance(motion.from, p);
    const std::vector<BonePose> to = PetStance(motion.to, p);
    std::vector<KeyPose> keys;
    for (int k = 0; k < kKeys; ++k)
    {
        // Runs over 0, 0.25, 0.5, 0.75 and 1, so the last key falls on the motion's full length.
        // The quarter steps also hit the peaks of the sine; with three keys the wave would be 0 at
        // each of them and the accent would vanish.
        const float f = static_cast<float>(k) / (kKeys - 1);
        // Smoothstep, which starts and stops gently: the keys get 0, 0.156, 0.5, 0.844 and 1.
        const float ease = f * f * (3 - 2 * f);
        KeyPose key{motion.seconds * f, std::vector<BonePose>(kPetBoneCount)};
        for (size_t b = 0; b < key.bones.size(); ++b)
            key.bones[b] = Mix(from[b], to[b], ease);
        // Has to come after the blend, because the loop above assigns each bone and would wipe out
        // an accent added earlier.
        AddPetAccent(key.bones, motion.accent, std::sin(2 * kPi * f), p);
        keys.push_back(std::move(key));
    }
    return BuildAnimation(bones, keys, motion.seconds);
}

// The locator's one bone moves forward (+z) by the distance over the length.
RtAnimAnimation* BuildLocatorAnimation(float seconds, float distance)
{
    // The offset is zero, so the keys hold the bare distance travelled. The list has one bone, and
    // each key below therefore one pose.
    const std::vector<Bone> bone = {{"locator_root", -1, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}};
    std::vector<KeyPose> keys;
    for (int k = 0; k < kKeys; ++k)
    {
        const float f = static_cast<float>(k) / (kKeys - 1);
        KeyPose key{seconds * f, std::vector<BonePose>(1)};
        // Linear and without easing, so the speed is constant and does not dip where a looping run
        // starts over. For 60 units in 0.6 s the keys are 0, 15, 30, 45 and 60.
        key.bones[0].shift.z = distance * f;
        keys.push_back(std::move(key));
    }
    return BuildAnimation(bone, keys, seconds);
}

// One avatar animation. The suffix is joined to the character's name for the file; the locator
// belongs to both characters and is written once.
struct AvatarMotion
{
    const char* suffix;   // after "dorvik_" or "lumsa_"
    float seconds;
    float stride;         // leg swing amplitude in degrees, 0 standing
    bool easeIn;          // the stride grows from 0
    bool easeOut;         // the stride shrinks to 0
    const char* locator;  // "" for none
    float travel;
};

// The avatar table's four ids in order.
const AvatarMotion kAvatarAnimations[] = {
    {"stand.anm", 2.0f, 0, false, false, "", 0},
    {"start_walk.anm", 0.5f, 30, true, false, "start_walk_pl.anm", 25},
    {"walk.anm", 1.0f, 30, false, false, "walk_pl.anm", 100},
    {"stop_walk.anm", 0.5f, 30, false, true, "stop_walk_pl.anm", 25},
};

// Makes a walk, its start or stop, or the standing idle from the same five keys. Thighs and upper
// arms do the moving; knees and elbows stay straight.
RtAnimAnimation* BuildAvatarAnimation(const std::vector<Bone>& bones, const AvatarMotion& motion)
{
    std::vector<KeyPose> keys;
    for (int k = 0; k < kKeys; ++k)
    {
        const float f = static_cast<float>(k) / (kKeys - 1);
        // The easing works on the amplitude and not on the wave. With a stride of 30 the start of
        // a walk peaks at 7.5 and then 22.5 degrees, and the stop at 22.5 and then 7.5. The wave
        // is 0 at both ends in each case, so the legs meet the walk's own first and last key.
        float amplitude = motion.stride;
        if (motion.easeIn)
            amplitude *= f;
        if (motion.easeOut)
            amplitude *= 1 - f;
        const float wave = std::sin(2 * kPi * f);
        KeyPose key{motion.seconds * f, std::vector<BonePose>(kAvatarBoneCount)};
        // The thighs swing against each other, and each arm against the leg of its own side at 0.8
        // of the angle: 24 degrees for a stride of 30.
        key.bones[kLeftThigh].degrees.x = -amplitude * wave;
        key.bones[kRightThigh].degrees.x = amplitude * wave;
        key.bones[kLeftClavicle + 1].degrees.x = amplitude * 0.8f * wave;
        key.bones[kRightClavicle + 1].degrees.x = -amplitude * 0.8f * wave;
        if (motion.stride == 0)
        {
            // Standing: a slow sway and a look round.
            key.bones[kWaist].degrees.z = 2 * wave;
            key.bones[kAvatarHead].degrees.y = 10 * wave;
        }
        else
        {
            // The absolute value lifts the body twice a cycle, once for each step. The height does
            // not follow the eased amplitude, so start and stop bob by the same 1.5 units.
            key.bones[kHips].shift.y = 1.5f * std::fabs(wave);
        }
        keys.push_back(std::move(key));
    }
    return BuildAnimation(bones, keys, motion.seconds);
}

// ---- textures ----------------------------------------------------------

using Painter = std::function<RwRGBA(float u, float v)>;

// Fills a square picture by asking the painter for the colour of each pixel and writes it as a
// TGA. The image is released whether or not the write succeeds, and a failure is reported here as
// well as returned.
bool WritePicture(const std::string& path, const Painter& paint)
{
    std::error_code error;
    // The overload with an error code does not throw. The code is not looked at: a folder that
    // could not be made shows up as a failed write below.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    RwImage* image = RwImageCreate(kSkinSize, kSkinSize, 32);
    RwImageAllocatePixels(image);
    for (int y = 0; y < kSkinSize; ++y)
        for (int x = 0; x < kSkinSize; ++x)
        {
            // Samples at pixel centres, so u and v run from about 0.004 to 0.996 and do not reach
            // 0 or 1. Row 0 is v near 0, the top of the body.
            const RwRGBA c = paint((x + 0.5f) / kSkinSize, (y + 0.5f) / kSkinSize);
            // Rows are stepped by the image's own stride, which need not be four bytes times the
            // width.
            RwUInt8* p = image->cpPixels + y * image->stride + x * 4;
            p[0] = c.red;
            p[1] = c.green;
            p[2] = c.blue;
            // Written as opaque whatever the painter returns; its alpha is dropped.
            p[3] = 255;
        }
    const bool ok = ImageWriteTGA(image, path.c_str()) != nullptr;
    RwImageDestroy(image);
    if (!ok)
        std::fprintf(stderr, "pw_modelgen: cannot write %s\n", path.c_str());
    return ok;
}

// Decides for one point of the side view whether it takes the marking or the base colour. u runs
// from tail to nose and v from the back down to the feet, so a saddle is a small v in the middle
// of u.
RwRGBA PaintBreed(const Breed& breed, float u, float v)
{
    const std::string pattern = breed.pattern;
    // Stays false for "plain", which has no branch below.
    bool marked = false;
    // The spots lie on a 9 by 9 grid, with a disc of 0.3 of a cell's width in the cells where
    // column * 7 + row * 3 divides by 5. Cell (1, 1) gives 10 and has one, cell (1, 0) gives 7 and
    // has none. The floors are small whole numbers, so comparing the remainder with 0 is exact.
    // Stripes repeat 14 times along u, each filling 0.3 of its period.
    if (pattern == "belly")
        marked = v > 0.45f || u > 0.93f;
    else if (pattern == "spots")
        marked = std::fmod(std::floor(u * 9) * 7 + std::floor(v * 9) * 3, 5.0f) == 0 &&
                 std::hypot(std::fmod(u * 9, 1.0f) - 0.5f, std::fmod(v * 9, 1.0f) - 0.5f) < 0.3f;
    else if (pattern == "saddle")
        marked = v < 0.3f && u > 0.2f && u < 0.75f;
    else if (pattern == "points")
        marked = u > 0.85f || u < 0.15f || v > 0.8f;
    else if (pattern == "stripes")
        marked = std::fmod(u * 14, 1.0f) < 0.3f && v < 0.7f;
    return marked ? breed.marking : breed.colour;
}

// The skin's regions for the masks: the coat covers the body above the legs,
// the shoes the feet.
bool InCoat(float u, float v)
{
    // All four limits are strict and leave out both ends of the body and the legs. It shapes
    // mask_coats.tga alone; the coat pictures themselves are painted beyond it.
    return u > 0.2f && u < 0.8f && v > 0.15f && v < 0.6f;
}

// Used for the shoe mask and for the shoe colour in the coat pictures, so the two agree. u is
// taken but left unnamed to keep the signature of the region tests alike.
bool InShoes(float, float v)
{
    return v > 0.9f;
}

// White inside a region and black outside, with no steps between.
RwRGBA Mask(bool on)
{
    return on ? RwRGBA{255, 255, 255, 255} : RwRGBA{0, 0, 0, 255};
}

// An outfit picture: one colour for the coat, which is banded with white, and one for the shoes.
struct Coat
{
    const char* file;
    RwRGBA coat;
    RwRGBA shoes;
};

const Coat kCoats[] = {
    {"coat_gemstones_sportshoes.tga", {120, 40, 160, 255}, {240, 240, 250, 255}},
    {"coat_sheriff_slippers.tga", {170, 120, 60, 255}, {90, 60, 30, 255}},
    {"coat_rainbow_slippers.tga", {230, 80, 80, 255}, {250, 200, 60, 255}},
    {"coat_pirate_slippers.tga", {30, 30, 30, 255}, {200, 30, 30, 255}},
    {"coat_hiphop_slippers.tga", {40, 160, 220, 255}, {240, 240, 60, 255}},
};

// Avatar texture regions, front view: hair on top, clothes on the body.
bool InHair(float, float v)
{
    // Between this limit and the 0.22 where the cloth starts lies a band that belongs to neither
    // region and is painted in the skin colour: the face.
    return v < 0.12f;
}

// Does not overlap InHair, so the order in which painters test the two makes no difference. Below
// 0.9 the skin colour returns.
bool InCloth(float, float v)
{
    return v > 0.22f && v < 0.9f;
}

// A recoloured body picture. It is painted with the same region tests as the base body and its
// masks, so the edges coincide.
struct AvatarVariant
{
    const char* file;
    RwRGBA hair;
    RwRGBA cloth;
};

const RwRGBA kBrown = {110, 70, 40, 255};
const RwRGBA kRed = {190, 60, 40, 255};
const RwRGBA kBlond = {235, 205, 110, 255};

const AvatarVariant kAvatarVariants[] = {
    {"boy_body1_brown.tga", kBrown, kBrown},
    {"boy_body2_red.tga", kRed, kRed},
    {"boy_body3_blond.tga", kBlond, kBlond},
    {"girl_body1_brown.tga", kBrown, kBrown},
    {"girl_body2_red.tga", kRed, kRed},
    {"girl_body3_blond.tga", kBlond, kBlond},
};

// ---- props -------------------------------------------------------------

struct PropRow
{
    const char* file;
    // Half extents, so {9, 3, 9} is a box 18 wide, 6 high and 18 deep.
    RwV3d half;
    RwRGBA colour;
};

// Written once for dogs and once for cats, with the same sizes in both folders.
const PropRow kPetProps[] = {
    {"prop_grass_skirt.dff", {9, 3, 9}, {90, 170, 60, 255}},
    {"prop_collar_basic.dff", {5, 1.5f, 5}, {170, 40, 40, 255}},
    {"prop_collar_dogtag.dff", {5, 1.5f, 5}, {60, 60, 170, 255}},
    {"prop_collar_bell.dff", {5, 1.5f, 5}, {210, 180, 40, 255}},
    {"prop_collar_butterfly.dff", {5, 1.5f, 5}, {200, 90, 200, 255}},
    {"prop_collar_flowers.dff", {5, 1.5f, 5}, {240, 140, 170, 255}},
    {"prop_collar_hearts.dff", {5, 1.5f, 5}, {220, 40, 90, 255}},
    {"prop_neck_green.dff", {5.5f, 3, 5.5f}, {50, 160, 60, 255}},
    {"prop_neck_violet.dff", {5.5f, 3, 5.5f}, {130, 60, 170, 255}},
    {"prop_neck_pink.dff", {5.5f, 3, 5.5f}, {240, 140, 190, 255}},
    {"prop_neck_pirate.dff", {5.5f, 3, 5.5f}, {30, 30, 30, 255}},
    {"prop_neck_sheriff.dff", {5.5f, 3, 5.5f}, {170, 120, 60, 255}},
    {"prop_neck_hiphop.dff", {5.5f, 3, 5.5f}, {40, 160, 220, 255}},
    {"prop_hat_pirate.dff", {6, 3, 5}, {30, 30, 30, 255}},
    {"prop_hat_sheriff.dff", {7, 3, 6}, {170, 120, 60, 255}},
    {"prop_hat_baseball.dff", {5, 2.5f, 6}, {40, 90, 200, 255}},
    {"prop_glases_starvane.dff", {5, 1.5f, 1}, {240, 200, 40, 255}},
    {"prop_glases_duskpair.dff", {5, 1.5f, 1}, {40, 40, 40, 255}},
    {"prop_glases_sport.dff", {5, 1.5f, 1}, {220, 60, 40, 255}},
    {"prop_nose.dff", {1.5f, 1.5f, 1.5f}, {220, 30, 30, 255}},
    {"prop_bow_pink.dff", {3, 2, 1}, {240, 140, 190, 255}},
    {"prop_bow_violet.dff", {3, 2, 1}, {130, 60, 170, 255}},
    {"prop_bow_gold.dff", {3, 2, 1}, {220, 180, 40, 255}},
};

// The half height also sets the hat's position, because WriteAccessories raises the box by it.
const PropRow kHats[] = {
    {"hat_green.dff", {11, 4, 11}, {50, 160, 60, 255}},
    {"hat_red.dff", {11, 4, 11}, {200, 50, 40, 255}},
    {"hat_blue.dff", {11, 4, 11}, {40, 90, 200, 255}},
};

// ---- writing -----------------------------------------------------------

class Writer
{
public:
    // Collects the outcome of the whole run. A failed file does not stop the ones after it: it is
    // left out of the written list and turns Ok() false for good.
    explicit Writer(std::filesystem::path root) : m_root(std::move(root)) {}

    // relative must not start with a slash, since joining an absolute path would drop the root.
    std::string Path(const std::string& relative) const { return (m_root / relative).string(); }
    // The files written, relative to the data folder, in writing order.
    const std::vector<std::string>& Written() const { return m_written; }
    bool Ok() const { return m_ok; }

    // Takes ownership: the clump is destroyed here after writing, so callers pass a freshly built
    // one and do not use it again. A null clump counts as a file that failed.
    void Clump(RpClump* clump, const std::string& relative)
    {
        Note(clump != nullptr && WriteClump(clump, Path(relative)), relative);
        if (clump != nullptr)
            RpClumpDestroy(clump);
    }
    // Takes ownership in the same way as Clump, and a null animation is likewise a failure.
    void Animation(RtAnimAnimation* animation, const std::string& relative)
    {
        Note(animation != nullptr && WriteAnimation(animation, Path(relative)), relative);
        if (animation != nullptr)
            RtAnimAnimationDestroy(animation);
    }
    void Picture(const std::string& relative, const Painter& paint)
    {
        Note(WritePicture(Path(relative), paint), relative);
    }

private:
    void Note(bool ok, const std::string& relative)
    {
        // ok arrives already evaluated, so the write has been tried whatever m_ok says. Moving the
        // write into this expression would skip the files after the first failure.
        m_ok = m_ok && ok;
        if (ok)
            m_written.push_back(relative);
    }

    std::filesystem::path m_root;
    std::vector<std::string> m_written;
    bool m_ok = true;
};

// Writes a model and a skin for each breed, then one set of animations and a locator model for
// each species. The same names occur in both species' folders, which keeps sit.anm for dogs apart
// from sit.anm for cats.
void WritePets(Writer& out)
{
    for (const Breed& breed : kBreeds)
    {
        const std::string folder = breed.cat ? "pc/3d/cats/" : "pc/3d/dogs/";
        const std::vector<Bone> bones = PetSkeleton(breed.body);
        // The material is white, and the breed's colours reach the model through the skin painted
        // below. The clump gets the skin's name without the extension, which is added for the
        // picture alone.
        out.Clump(BuildSkinnedClump(breed.model, bones, breed.skin, {255, 255, 255, 255}, false),
                  folder + "objects/" + breed.model + ".dff");
        out.Picture(folder + "textures/" + breed.skin + ".tga",
                    [&breed](float u, float v) { return PaintBreed(breed, u, v); });
    }
    // One set of animations a species, made on the species' first breed.
    for (bool cat : {false, true})
    {
        const std::string objects = cat ? "pc/3d/cats/objects/" : "pc/3d/dogs/objects/";
        // Keys hold bind offsets plus shifts, so the measures of this row go into the animations
        // the whole species shares. Changing the first dog or the first cat changes them for its
        // kin.
        const Proportions& body = kBreeds[cat ? 4 : 0].body;
        const std::vector<Bone> bones = PetSkeleton(body);
        for (const PetAnimationRow& row : kPetAnimations)
        {
            const PetMotion& motion = cat ? row.cat : row.dog;
            if (motion.file[0] == '\0')
                continue;
            out.Animation(BuildPetAnimation(bones, motion, body), objects + motion.file);
            // The locator gets the same length as the motion, so the two run in step. Rows that
            // name the same locator must agree in seconds and travel, as run.anm and run_t.anm do
            // with 0.6 s and 60 units for run_pl.anm.
            if (motion.locator[0] != '\0')
                out.Animation(BuildLocatorAnimation(motion.seconds, motion.travel), objects + motion.locator);
        }
        out.Clump(BuildLocatorClump(), objects + "player_locator.dff");
    }
}

// Writes the outfit pictures with their two masks, the pet props for both species and the hats for
// both characters. None of it depends on a skeleton.
void WriteAccessories(Writer& out)
{
    const std::string textures = "pc/3d/accessories/textures/";
    for (const Coat& coat : kCoats)
        out.Picture(textures + coat.file, [&coat](float u, float v) {
            // Shoes win over the coat. The rest is diagonal bands that change where (u + v) * 8
            // passes a whole number: u = 0.5, v = 0.3 gives 6.4, remainder 0.4, the coat's colour;
            // u = 0.6, v = 0.3 gives 7.2, remainder 1.2, white.
            return InShoes(u, v) ? coat.shoes : (std::fmod(u * 8 + v * 8, 2.0f) < 1 ? coat.coat
                                                                                     : RwRGBA{255, 255, 255, 255});
        });
    out.Picture(textures + "mask_coats.tga", [](float u, float v) { return Mask(InCoat(u, v)); });
    out.Picture(textures + "mask_shoes.tga", [](float u, float v) { return Mask(InShoes(u, v)); });
    for (const char* species : {"dogs", "cats"})
        for (const PropRow& prop : kPetProps)
            out.Clump(BuildBoxClump(prop.file, {0, 0, 0}, prop.half, prop.colour, nullptr),
                      std::string("pc/3d/accessories/objects/") + species + "/" + prop.file);
    // Hats are raised by their half height so that the box stands on its origin: a half height of
    // 4 spans y from 0 to 8. The pet props above are centred on theirs.
    for (const char* character : {"dorvik", "lumsa"})
        for (const PropRow& hat : kHats)
            out.Clump(BuildBoxClump(hat.file, {0, hat.half.y, 0}, hat.half, hat.colour, nullptr),
                      std::string("pc/3d/accessories/objects/avatar/") + character + "/" + hat.file);
}

// Writes model, body picture, masks and animations for each character, then what both share: the
// colour variants, the locator animations and the locator model.
void WriteAvatars(Writer& out)
{
    const std::string objects = "pc/3d/avatar/objects/";
    const std::string textures = "pc/3d/avatar/textures/";
    const RwRGBA skin = {235, 195, 160, 255};
    const RwRGBA shirt = {90, 110, 140, 255};
    const RwRGBA hair = {60, 40, 30, 255};
    struct Character
    {
        const char* name;
        const char* prefix;
        bool girl;
    };
    for (const Character& c : {Character{"dorvik", "boy", false}, Character{"lumsa", "girl", true}})
    {
        // Built per character, and the animations with it: the shoulder width differs, and the
        // keys contain the bind offsets.
        const std::vector<Bone> bones = AvatarSkeleton(c.girl);
        // Serves as the material's texture name and as the stem of the body and mask files, so the
        // model and its pictures cannot drift apart in name.
        const std::string body = std::string(c.prefix) + "_body";
        out.Clump(BuildSkinnedClump(c.name, bones, body.c_str(), {255, 255, 255, 255}, true),
                  objects + c.name + ".dff");
        // Capturing by reference is enough here, since WritePicture has finished with the painter
        // before Picture returns.
        out.Picture(textures + body + ".tga", [&](float u, float v) {
            return InHair(u, v) ? hair : InCloth(u, v) ? shirt : skin;
        });
        out.Picture(textures + body + "_mask_cloth.tga", [](float u, float v) { return Mask(InCloth(u, v)); });
        // The hair mask's double extension is its real name.
        out.Picture(textures + body + "_mask_hair.tga.tga", [](float u, float v) { return Mask(InHair(u, v)); });
        for (const AvatarMotion& motion : kAvatarAnimations)
            out.Animation(BuildAvatarAnimation(bones, motion), objects + c.name + "_" + motion.suffix);
    }
    for (const AvatarVariant& variant : kAvatarVariants)
        out.Picture(textures + variant.file, [&](float u, float v) {
            return InHair(u, v) ? variant.hair : InCloth(u, v) ? variant.cloth : skin;
        });
    // Outside the character loop because a locator depends on seconds and travel and not on a
    // skeleton. The standing motion has none and is passed over.
    for (const AvatarMotion& motion : kAvatarAnimations)
        if (motion.locator[0] != '\0')
            out.Animation(BuildLocatorAnimation(motion.seconds, motion.travel), objects + motion.locator);
    out.Clump(BuildLocatorClump(), objects + "player_locator.dff");
}
}

// Returns 2 for wrong arguments, 1 if a file or the stamp could not be written and 0 otherwise.
// The order of the three writing calls sets the order of the paths in the stamp and has no other
// effect.
int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3)
    {
        std::fprintf(stderr, "usage: pw_modelgen <game data folder> [stamp]\n");
        return 2;
    }
    Writer out(argv[1]);
    WritePets(out);
    WriteAccessories(out);
    WriteAvatars(out);
    // Leaves before the stamp is opened, so a failed run keeps the list of an earlier one instead
    // of replacing it with an incomplete one.
    if (!out.Ok())
        return 1;
    if (argc == 3)
    {
        std::ofstream stamp(argv[2]);
        for (const std::string& file : out.Written())
            stamp << file << '\n';
        // Closed before the test, because text still in the buffer is written out at this point
        // and a full disk may show up only now.
        stamp.close();
        if (!stamp)
        {
            std::fprintf(stderr, "pw_modelgen: cannot write the list of files to %s\n", argv[2]);
            return 1;
        }
    }
    return 0;
}
