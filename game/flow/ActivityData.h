#pragma once
// One row of the mission table: the level index that selects a mission, and the mission.
#include "platform/core/Object.h"
#include "platform/reflect/FieldTraits.h"

namespace skyline {

class Activity;

struct ActivityData {
    int Index = 0;
    sky::Ref<Activity> activity;

    static void Reflect(sky::RecordBuilder<ActivityData>& r) {
        r.Field("Index", &ActivityData::Index).Field("activity", &ActivityData::activity);
    }
};

}  // namespace skyline
