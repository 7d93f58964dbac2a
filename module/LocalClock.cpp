/*
 * Takes the time in one GetLocalTime call, so its fields agree.
 */
#include "LocalClock.h"

#include <windows.h>

LocalTime localTimeNow()
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    return {now.wYear,   now.wMonth,  now.wDay,         now.wHour,
            now.wMinute, now.wSecond, now.wMilliseconds};
}
