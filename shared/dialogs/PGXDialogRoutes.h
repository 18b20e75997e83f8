// The route table of a project dialog's observer: every widget change goes through one table
// row (widget, message, how it treats the pending widget and the text guard, whether the pending
// edits are committed first and the control states refreshed last, the action). Both plug-ins'
// observers dispatch through RunDialogRoute; each has its own table.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "host/HostTypes.h"
#include "host/Widgets.h"

namespace pgx {

// The messages the route tables name.
namespace route {
inline constexpr uint32 kPress = host::kTrueStateMessage;                         // 0x768
inline constexpr uint32 kTreeSel = host::kListSelectionChangedMessage;            // 0x76B
inline constexpr uint32 kTreeSelUser = host::kListSelectionChangedByUserMessage;  // 0x76C
inline constexpr uint32 kChoice = host::kPopupChangeStateMessage;                 // 0x775
inline constexpr uint32 kTextChange = host::kTextChangeStateMessage;              // 0x78D
inline constexpr uint32 kTextOther = 0x78C;  // a text box's other change (it lost the focus)
}  // namespace route

// How a route treats the pending widget (a text box whose value was just refused).
enum class RoutePending {
    kKeep,           // leave it as it is
    kClear,          // clear it, then act
    kHandBackFirst,  // while set: give it the selection back and do nothing else
    kHandBackOther,  // take it; when it was another box, give that box the selection back
};

// How a text route guards against the change its own handler causes.
enum class RouteTextGuard { kNone, kUnlessGuarded, kAlways };

template <class Observer>
struct DialogRoute {
    using Action = void (Observer::*)();
    uint32 widget;
    uint32 message;  // 0: any message
    RoutePending pending;
    RouteTextGuard guard;
    bool commitFirst;     // commit the pending edits first
    bool stopOnRejected;  // ... and do nothing when one of them is refused
    bool refreshLast;     // end with the control states refreshed
    Action action;        // nullptr: nothing
    const char* name;
};

// The first row for the widget and message; nullptr when none.
template <class Route>
const Route* FindDialogRoute(const std::vector<Route>& routes, uint32 widget, uint32 message) {
    for (const Route& r : routes)
        if (r.widget == widget && (r.message == 0 || r.message == message)) return &r;
    return nullptr;
}

// The observer's state and steps that a route uses.
struct DialogRouteContext {
    DialogRouteContext(uint32& pending, int16& guard) : pendingWidget(pending), textGuard(guard) {}
    uint32& pendingWidget;
    int16& textGuard;
    // The box a kHandBackOther route owns itself (not handed back).
    uint32 ownBox = 0;
    std::function<void(uint32 widget)> handBack;  // give the widget the panel's selection
    std::function<bool()> commit;                 // false when an edit was refused
    std::function<void()> refresh;
    std::function<void(const std::string&)> trace;
};

// Runs one route: the pending widget, the text guard, the commit, the action, the refresh.
template <class Observer>
void RunDialogRoute(Observer& observer, const DialogRoute<Observer>& route, DialogRouteContext& c) {
    auto trace = [&](const std::string& what) {
        if (c.trace) c.trace(what);
    };
    trace(std::string("route ") + route.name);
    switch (route.pending) {
        case RoutePending::kKeep: break;
        case RoutePending::kClear: c.pendingWidget = 0; break;
        case RoutePending::kHandBackFirst:
            if (c.pendingWidget != 0) {
                const uint32 pending = std::exchange(c.pendingWidget, 0);
                if (c.handBack) c.handBack(pending);
                return;
            }
            break;
        case RoutePending::kHandBackOther: {
            const uint32 pending = std::exchange(c.pendingWidget, 0);
            if (pending != 0 && pending != c.ownBox && c.handBack) c.handBack(pending);
            break;
        }
    }
    if (route.guard == RouteTextGuard::kUnlessGuarded && c.textGuard) return;
    const int16 oldGuard = c.textGuard;
    if (route.guard != RouteTextGuard::kNone) c.textGuard = 1;
    if (route.commitFirst && c.commit) {
        const bool committed = c.commit();
        if (!committed && route.stopOnRejected) {
            c.textGuard = oldGuard;
            return;
        }
    }
    if (route.action) {
        trace(std::string("handle ") + route.name);
        (observer.*route.action)();
    }
    if (route.refreshLast && c.refresh) c.refresh();
    c.textGuard = oldGuard;
}

}  // namespace pgx
