// Compiles nothing itself: its target makes the precompiled header that every
// test program uses (cmake/Purrwoof.cmake, pw_test_headers_once).
