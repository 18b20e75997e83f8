/*
 * Keeps one process-wide PGXWallArtRoad that callers can swap in and read. Usage events go through
 * its event function, or to the plug-in's analytics manager when no event function is set and
 * analytics are enabled.
 */
#include "wallart/products/PGXWallArtRoad.h"

#include <jansson.h>

#include "shared/events/PGXAnalyticsEventsMgr.h"
#include "wallart/foundation/PGXFileUtils.h"

namespace {

PGXWallArtRoad& Road() {
    static PGXWallArtRoad road;
    return road;
}

}  // namespace

// The swap leaves the old services in the parameter, which is returned, so a caller such as a test
// can put them back afterwards.
PGXWallArtRoad PGXSetWallArtRoad(PGXWallArtRoad road) {
    std::swap(Road(), road);
    return road;
}

const PGXWallArtRoad& PGXGetWallArtRoad() { return Road(); }

void PGXSendWallArtEvent(const std::string& name, const PGXEventFields& fields) {
    if (Road().event) {
        Road().event(name, fields);
        return;
    }
    if (!PGXFileUtils::GetDoAnalyticsFlag()) return;
    PGXAnalyticsEventsMgr* mgr = PGXFileUtils::GetEventMgr();
    if (!mgr) return;
    json_t* object = json_object();
    // Each field becomes a JSON string of its exact length, so embedded zero bytes survive, and
    // json_object_set_new hands each value to the object.
    for (const auto& [key, value] : fields) json_object_set_new(object, key.c_str(), json_stringn(value.data(), value.size()));
    mgr->AddEvent(name, object);
}
