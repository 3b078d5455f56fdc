#pragma once

#include <cstdint>

// Small services the handheld game code is written against: angles in
// degrees, clamps and ranges, powers of two, the fixed-point spline, the
// continued checksum and the platform's messages.

float FmodDeg(float deg);
float CosDeg(float deg);
float SinDeg(float deg);
float TanDeg(float deg);
float Atan2Deg(float y, float x);
// The shortest angular distance 0..180 from a to b; increasing tells whether
// b lies ahead of a by that distance.
float AngleDiff(float a, float b, bool* increasing);
float AngleDistance(float a, float b);

float FmodF(float a, float b);
float TanRad(float radians);
float SqrtF(float value);

// lo below lo, hi above hi (hi also when lo > hi and v is not below lo).
int Clamp(int v, int lo, int hi);
float ClampFloat(float v, float lo, float hi);
// lo <= v <= hi.
bool InRange(int v, int lo, int hi);

// 0 for 0, otherwise the smallest power of two >= n (0 when none fits).
unsigned RoundUpPowerOfTwo(unsigned n);
// True for 0 and for powers of two.
bool IsPowerOfTwo(unsigned n);

// The uniform Catmull-Rom value between p1 (t = 0) and p2 (t = 1 << shift),
// t having `shift` fraction bits. The shifts after every product are part of
// the answer: a floating-point spline differs in the low bits.
int CatmullRom(int t, int p0, int p1, int p2, int p3, int shift);
void CatmullRom2D(int out[2], int t, int x0, int y0, int x1, int y1, int x2, int y2, int x3, int y3, int shift);

// CRC-16/X-25 (reflected 0x1021, start 0xFFFF, final complement) continued
// from an earlier answer; initial 0 gives the plain checksum, and feeding the
// bytes in pieces gives the same answer as feeding them at once.
uint16_t Crc16(uint16_t initial, int length, const uint8_t* data);

// The handheld's card messages 1..3, "" for any other code.
const char* GetCardErrorText(int code);
// Logs the text; with halt set the program ends there (logged as an error,
// shown in a message box, exit code 1).
void HaltGameMessage(const char* text, bool halt);
