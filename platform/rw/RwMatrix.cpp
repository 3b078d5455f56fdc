/*
 * Vector arithmetic and the building, combining and inverting of affine matrices whose rows are
 * the images of the basis vectors. Rotate, translate, scale and transform each prepare a matrix
 * and hand it to Combine, which replaces the target or multiplies on the chosen side through
 * Product. The flags word travels with the values as a record of what is known about them, so code
 * that changes a matrix must set, clear or recompute it; RwMatrixUpdate and RwMatrixOptimize serve
 * for changes made by hand.
 */
#include "platform/rw/RwMatrix.h"

#include <cmath>
#include <cstring>

const RwMatrix kRwIdentityMatrix{{1, 0, 0}, rwMATRIXTYPEORTHONORMAL | rwMATRIXINTERNALIDENTITY,
                                 {0, 1, 0}, 0,
                                 {0, 0, 1}, 0,
                                 {0, 0, 0}, 0};

namespace
{
constexpr RwReal kDegreesToRadians = 3.14159265358979f / 180.0f;

// Uses the 3x3 part alone, so directions are unaffected by pos; TransformPoint adds it.
RwV3d TransformVector(const RwV3d& v, const RwMatrix& m)
{
    return {v.x * m.right.x + v.y * m.up.x + v.z * m.at.x, v.x * m.right.y + v.y * m.up.y + v.z * m.at.y,
            v.x * m.right.z + v.y * m.up.z + v.z * m.at.z};
}

RwV3d TransformPoint(const RwV3d& v, const RwMatrix& m)
{
    RwV3d r = TransformVector(v, m);
    return {r.x + m.pos.x, r.y + m.pos.y, r.z + m.pos.z};
}

RwMatrix Identity()
{
    return kRwIdentityMatrix;
}

// Sends each row of a through b, so a acts first. The position goes through as a point because it
// must pick up b's translation too. The result is built apart from the operands, which lets
// callers assign it over either one.
RwMatrix Product(const RwMatrix& a, const RwMatrix& b)
{
    RwMatrix r{};
    r.right = TransformVector(a.right, b);
    r.up = TransformVector(a.up, b);
    r.at = TransformVector(a.at, b);
    r.pos = TransformPoint(a.pos, b);
    // Orthonormal times orthonormal stays orthonormal; anything else is unknown.
    r.flags = (a.flags & b.flags) & rwMATRIXTYPEORTHONORMAL;
    if ((a.flags & rwMATRIXINTERNALIDENTITY) && (b.flags & rwMATRIXINTERNALIDENTITY))
        r.flags |= rwMATRIXINTERNALIDENTITY;
    return r;
}

// Pre-concatenation makes t act before the matrix, post-concatenation after it. For a matrix
// scaling by 2, a translation of (1,0,0) ends up as pos (2,0,0) when put before and (1,0,0) when
// put after. A combine value outside the three leaves the matrix unchanged.
void Combine(RwMatrix* matrix, const RwMatrix& t, RwOpCombineType combine)
{
    switch (combine)
    {
    case rwCOMBINEREPLACE:
        *matrix = t;
        break;
    case rwCOMBINEPRECONCAT:
        *matrix = Product(t, *matrix);
        break;
    case rwCOMBINEPOSTCONCAT:
        *matrix = Product(*matrix, t);
        break;
    }
}
}

RwV3d RwV3dAdd(const RwV3d& a, const RwV3d& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

RwV3d RwV3dSub(const RwV3d& a, const RwV3d& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

RwV3d RwV3dScale(const RwV3d& a, RwReal s)
{
    return {a.x * s, a.y * s, a.z * s};
}

RwReal RwV3dDotProduct(const RwV3d& a, const RwV3d& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

RwV3d RwV3dCrossProduct(const RwV3d& a, const RwV3d& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

RwReal RwV3dLength(const RwV3d& a)
{
    return std::sqrt(RwV3dDotProduct(a, a));
}

// Returns the length before scaling. A zero vector is copied unscaled and gives 0, which
// RwMatrixRotate uses to detect a missing axis. The length is taken before out is written, so out
// may be in.
RwReal RwV3dNormalize(RwV3d* out, const RwV3d* in)
{
    const RwReal length = RwV3dLength(*in);
    if (length > 0.0f)
        *out = RwV3dScale(*in, 1.0f / length);
    else
        *out = *in;
    return length;
}

RwMatrix* RwMatrixSetIdentity(RwMatrix* matrix)
{
    // Whole 16-byte rows from the stored identity: frames and skeletons copy
    // a matrix just set, and a copy that loads rows stored as narrower words
    // waits for those stores to retire.
    const RwMatrix* identity = &kRwIdentityMatrix;
    asm("" : "+r"(identity)); // keep the row copies: built from immediates they would be narrower stores again
    std::memcpy(matrix, identity, sizeof(RwMatrix));
    return matrix;
}

bool RwMatrixIsIdentity(const RwMatrix* m, RwReal tolerance)
{
    const RwMatrix id = Identity();
    const RwReal* a = &m->right.x;
    const RwReal* b = &id.right.x;
    // Rows are four words apart; the fourth word holds flags or padding and is not compared.
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 3; ++col)
            if (std::fabs(a[row * 4 + col] - b[row * 4 + col]) > tolerance)
                return false;
    return true;
}

RwMatrix* RwMatrixMultiply(RwMatrix* dst, const RwMatrix* a, const RwMatrix* b)
{
    *dst = Product(*a, *b);
    return dst;
}

RwMatrix* RwMatrixRotate(RwMatrix* matrix, const RwV3d* axis, RwReal angleDegrees, RwOpCombineType combine)
{
    RwV3d a;
    // A zero axis has no direction, so the x axis stands in for it.
    if (RwV3dNormalize(&a, axis) == 0.0f)
        a = {1, 0, 0};
    const RwReal angle = angleDegrees * kDegreesToRadians;
    const RwReal c = std::cos(angle);
    const RwReal s = std::sin(angle);
    const RwReal t = 1.0f - c;
    // Rodrigues' formula; each row is the image of one basis vector.
    RwMatrix r = Identity();
    // For 90 degrees about z, c is 0 and s is 1: right becomes (0,1,0) and up becomes (-1,0,0).
    r.right = {t * a.x * a.x + c, t * a.x * a.y + s * a.z, t * a.x * a.z - s * a.y};
    r.up = {t * a.x * a.y - s * a.z, t * a.y * a.y + c, t * a.y * a.z + s * a.x};
    r.at = {t * a.x * a.z + s * a.y, t * a.y * a.z - s * a.x, t * a.z * a.z + c};
    // Overwrites the identity flag inherited from Identity(), which would otherwise survive a
    // replace. It is dropped even for an angle of 0.
    r.flags = rwMATRIXTYPEORTHONORMAL;
    Combine(matrix, r, combine);
    return matrix;
}

RwMatrix* RwMatrixTranslate(RwMatrix* matrix, const RwV3d* translation, RwOpCombineType combine)
{
    RwMatrix t = Identity();
    t.pos = *translation;
    // Moving leaves the rotation part orthonormal, but the matrix can no longer be marked as
    // identity.
    t.flags = rwMATRIXTYPEORTHONORMAL;
    Combine(matrix, t, combine);
    return matrix;
}

RwMatrix* RwMatrixScale(RwMatrix* matrix, const RwV3d* scale, RwOpCombineType combine)
{
    RwMatrix s = Identity();
    s.right.x = scale->x;
    s.up.y = scale->y;
    s.at.z = scale->z;
    // With no flags here, the product carries none either, even when the scale is 1 on each axis.
    s.flags = 0;
    Combine(matrix, s, combine);
    return matrix;
}

RwMatrix* RwMatrixTransform(RwMatrix* matrix, const RwMatrix* transform, RwOpCombineType combine)
{
    // The copy allows transform to be matrix itself; either concatenation then squares it.
    const RwMatrix t = *transform;
    Combine(matrix, t, combine);
    return matrix;
}

RwMatrix* RwMatrixInvert(RwMatrix* dst, const RwMatrix* src)
{
    // Works from a copy so that dst may be src.
    const RwMatrix m = *src;
    // Rows r, u, a form the 3x3 part M; inverse of M is adj(M)/det.
    const RwV3d c0 = RwV3dCrossProduct(m.up, m.at);
    const RwV3d c1 = RwV3dCrossProduct(m.at, m.right);
    const RwV3d c2 = RwV3dCrossProduct(m.right, m.up);
    const RwReal det = RwV3dDotProduct(m.right, c0);
    // The limit applies to the determinant, which falls with the cube of a uniform scale: a scale
    // of 1e-7 gives 1e-21 and counts as singular.
    if (std::fabs(det) < 1e-20f)
        return nullptr;
    const RwReal inv = 1.0f / det;
    RwMatrix r{};
    // Columns of the inverse are c0, c1, c2 (scaled).
    r.right = {c0.x * inv, c1.x * inv, c2.x * inv};
    r.up = {c0.y * inv, c1.y * inv, c2.y * inv};
    r.at = {c0.z * inv, c1.z * inv, c2.z * inv};
    // The inverse must undo the translation after the 3x3 part, hence the negated pos sent through
    // the inverted rows. Scale 2 with pos (4,0,0) inverts to scale 0.5 with pos (-2,0,0).
    const RwV3d p = TransformVector(m.pos, r);
    r.pos = {-p.x, -p.y, -p.z};
    r.flags = m.flags;
    *dst = r;
    return dst;
}

RwMatrix* RwMatrixUpdate(RwMatrix* matrix)
{
    matrix->flags &= ~(rwMATRIXTYPEORTHONORMAL | rwMATRIXINTERNALIDENTITY);
    return matrix;
}

RwMatrix* RwMatrixOptimize(RwMatrix* m, RwReal tolerance)
{
    RwUInt32 flags = 0;
    // Squared lengths are compared with 1, so the tolerance is about twice as strict for lengths:
    // 1.001 is off by 0.002 here.
    const RwReal rr = RwV3dDotProduct(m->right, m->right);
    const RwReal uu = RwV3dDotProduct(m->up, m->up);
    const RwReal aa = RwV3dDotProduct(m->at, m->at);
    const bool orthogonal = std::fabs(RwV3dDotProduct(m->right, m->up)) <= tolerance &&
                            std::fabs(RwV3dDotProduct(m->up, m->at)) <= tolerance &&
                            std::fabs(RwV3dDotProduct(m->at, m->right)) <= tolerance;
    if (orthogonal)
    {
        flags |= rwMATRIXTYPEORTHOGONAL;
        if (std::fabs(rr - 1) <= tolerance && std::fabs(uu - 1) <= tolerance && std::fabs(aa - 1) <= tolerance)
            flags |= rwMATRIXTYPENORMAL;
    }
    if (RwMatrixIsIdentity(m, tolerance))
        flags |= rwMATRIXINTERNALIDENTITY;
    // Replaces the whole word, so earlier flags do not survive.
    m->flags = flags;
    return m;
}

RwV3d* RwV3dTransformPoint(RwV3d* out, const RwV3d* in, const RwMatrix* matrix)
{
    *out = TransformPoint(*in, *matrix);
    return out;
}

RwV3d* RwV3dTransformPoints(RwV3d* out, const RwV3d* in, RwInt32 count, const RwMatrix* matrix)
{
    // Each point is computed before it is stored, so out may equal in; an out that starts part-way
    // into in would overwrite points still to be read. A count of zero or less does nothing.
    for (RwInt32 i = 0; i < count; ++i)
        out[i] = TransformPoint(in[i], *matrix);
    return out;
}

RwV3d* RwV3dTransformVector(RwV3d* out, const RwV3d* in, const RwMatrix* matrix)
{
    *out = TransformVector(*in, *matrix);
    return out;
}
