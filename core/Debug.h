#pragma once

// The engine's trace functions: printf-style, each message formatted into an
// 8192-character buffer and written to the debugger output (stderr), the log
// file "exe\pc\log.txt" and the developer Messages window.
#define PW_PRINTF_FORMAT(fmt, args) __attribute__((format(printf, fmt, args)))

void DebugPrintf(const char* format, ...) PW_PRINTF_FORMAT(1, 2);
void DebugError(const char* format, ...) PW_PRINTF_FORMAT(1, 2);
void DebugWarning(const char* format, ...) PW_PRINTF_FORMAT(1, 2);
[[noreturn]] void DebugFatal(const char* format, ...) PW_PRINTF_FORMAT(1, 2);
void DebugAlert(const char* format, ...) PW_PRINTF_FORMAT(1, 2);
void DebugHudPrintf(const char* format, ...) PW_PRINTF_FORMAT(1, 2);
