#pragma once

// Windows virtual-key codes: the engine indexes its key sets by them, so the
// data and the game rules keep the key numbers they were written with.
namespace platform::vk
{
constexpr int kBack = 0x08;
constexpr int kTab = 0x09;
constexpr int kReturn = 0x0D;
constexpr int kShift = 0x10;
constexpr int kControl = 0x11;
constexpr int kMenu = 0x12;
constexpr int kPause = 0x13;
constexpr int kCapital = 0x14;
constexpr int kEscape = 0x1B;
constexpr int kSpace = 0x20;
constexpr int kPrior = 0x21;
constexpr int kNext = 0x22;
constexpr int kEnd = 0x23;
constexpr int kHome = 0x24;
constexpr int kLeft = 0x25;
constexpr int kUp = 0x26;
constexpr int kRight = 0x27;
constexpr int kDown = 0x28;
constexpr int kInsert = 0x2D;
constexpr int kDelete = 0x2E;
constexpr int k0 = 0x30; // '0'..'9' are 0x30..0x39
constexpr int kA = 0x41; // 'A'..'Z' are 0x41..0x5A
constexpr int kNumpad0 = 0x60; // numeric keypad 0..9 are 0x60..0x69
constexpr int kMultiply = 0x6A;
constexpr int kAdd = 0x6B;
constexpr int kSubtract = 0x6D;
constexpr int kDecimal = 0x6E;
constexpr int kDivide = 0x6F;
constexpr int kF1 = 0x70; // F1..F12 are 0x70..0x7B
constexpr int kF12 = 0x7B;
constexpr int kLeftShift = 0xA0;
constexpr int kRightShift = 0xA1;
constexpr int kLeftControl = 0xA2;
constexpr int kRightControl = 0xA3;
// Keys named by their place on a German keyboard (US names in brackets).
constexpr int kOem1 = 0xBA; // U umlaut (the '[' key)
constexpr int kOemPlus = 0xBB;
constexpr int kOemComma = 0xBC;
constexpr int kOemMinus = 0xBD;
constexpr int kOemPeriod = 0xBE;
constexpr int kOem2 = 0xBF;
constexpr int kOem3 = 0xC0; // O umlaut (the ';' key)
constexpr int kOem4 = 0xDB; // sharp s (the '-' key)
constexpr int kOem5 = 0xDC;
constexpr int kOem6 = 0xDD;
constexpr int kOem7 = 0xDE; // A umlaut (the apostrophe key)
constexpr int kOem102 = 0xE2;

constexpr int Letter(char upper) { return kA + (upper - 'A'); }
constexpr int Digit(int digit) { return k0 + digit; }
constexpr int Function(int number) { return kF1 + number - 1; }
}
