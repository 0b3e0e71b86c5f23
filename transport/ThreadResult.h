/*
 * Result codes with fixed numeric values; the values are not consecutive.
 */
#pragma once

enum ThreadResult {
    ThreadResult_Ok = 1,
    ThreadResult_Failed = 2,
    ThreadResult_NotRunning = 6,
};
