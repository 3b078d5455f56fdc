#pragma once

// A rotation, stored w first; the default is the identity.
struct Quaternion
{
    float w = 1.0f;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    Quaternion() = default;
    Quaternion(float wValue, float xValue, float yValue, float zValue) : w(wValue), x(xValue), y(yValue), z(zValue) {}
};
