/*
 * Carries rotations and positions between the engine's math types and the renderer's matrices.
 * Reading goes through a 3x3 matrix and drops the translation; writing goes through an axis and an
 * angle. The frame functions then mark the frame changed, so that matrices derived from it are
 * recomputed.
 */
#include "graphics/RenderWareMath.h"

#include "core/MathUtil.h"
#include "platform/rw/RwFrame.h"
#include "platform/rw/RwMatrix.h"

#include <cstring>

Matrix3 Matrix3FromRwMatrix(const RwMatrix* matrix)
{
    Matrix3 m;
    m.SetColumn(0, matrix->right.x, matrix->right.y, matrix->right.z);
    m.SetColumn(1, matrix->up.x, matrix->up.y, matrix->up.z);
    m.SetColumn(2, matrix->at.x, matrix->at.y, matrix->at.z);
    return m;
}

Quaternion QuaternionFromRwMatrix(const RwMatrix* matrix)
{
    return QuaternionFromMatrix(Matrix3FromRwMatrix(matrix));
}

void SetRwMatrixTransform(RwMatrix* matrix, const Vector3& position, const Quaternion& rotation)
{
    float angle = 0.0f;
    Vector3 axis;
    QuaternionToAxisAngle(rotation, angle, axis);
    RwV3d rwAxis = {axis.x, axis.y, axis.z};
    RwV3dNormalize(&rwAxis, &rwAxis);
    // The kit takes degrees, so an angle of pi/2 arrives as 90. Translating after the rotation
    // keeps position itself unrotated.
    RwMatrixRotate(matrix, &rwAxis, angle * 180.0f / kPi, rwCOMBINEREPLACE);
    const RwV3d translation = {position.x, position.y, position.z};
    RwMatrixTranslate(matrix, &translation, rwCOMBINEPOSTCONCAT);
}

void SetRwFrameTransform(const Vector3& position, const Quaternion& rotation, RwFrame* frame)
{
    SetRwMatrixTransform(RwFrameGetMatrix(frame), position, rotation);
    RwFrameUpdateObjects(frame);
}

void CopyRwFrameMatrix(RwFrame* target, const RwFrame* source)
{
    std::memcpy(RwFrameGetMatrix(target), &source->modelling, sizeof(RwMatrix));
    RwFrameUpdateObjects(target);
}
