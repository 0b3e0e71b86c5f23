#pragma once
// kx40t-update --list: every connected KX40T, one line each.

#include <cstdio>

// Prints the KX40Ts the registered driver finds to out; problems go to err. Returns the exit
// code: 0 when at least one was found, 2 when none (or no driver).
int printDeviceListing(std::FILE* out, std::FILE* err);
