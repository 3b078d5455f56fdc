#pragma once

#include "core/Matrix3.h"
#include "core/Quaternion.h"
#include "core/Vector3.h"

struct RwFrame;
struct RwMatrix;

// Conversions between the engine's math types and the renderer kit's
// matrices and frames.

// Column 0 = right, column 1 = up, column 2 = at.
Matrix3 Matrix3FromRwMatrix(const RwMatrix* matrix);
Quaternion QuaternionFromRwMatrix(const RwMatrix* matrix);
// Replaces the matrix with the rotation, then moves it to position.
void SetRwMatrixTransform(RwMatrix* matrix, const Vector3& position, const Quaternion& rotation);
// The same on the frame's modelling matrix; the frame is marked changed.
void SetRwFrameTransform(const Vector3& position, const Quaternion& rotation, RwFrame* frame);
// Copies source's modelling matrix into target and marks target changed.
void CopyRwFrameMatrix(RwFrame* target, const RwFrame* source);
