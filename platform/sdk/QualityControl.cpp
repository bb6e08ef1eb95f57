/*
 * Counts and logs each of the two static calls; the totals are process-wide and are never reset,
 * so a caller compares readings taken before and after.
 */
#include "platform/sdk/QualityControl.h"

#include "platform/core/World.h"

#include <atomic>

namespace sky::sdk {

namespace {
std::atomic<int> g_create{0};
std::atomic<int> g_start{0};
}  // namespace

void QualityControl::create() {
    ++g_create;
    GetConsole().Log("QualityControl: create");
}

void QualityControl::start() {
    ++g_start;
    GetConsole().Log("QualityControl: start");
}

int QualityControl::createCalls() { return g_create.load(); }
int QualityControl::startCalls() { return g_start.load(); }

}  // namespace sky::sdk
